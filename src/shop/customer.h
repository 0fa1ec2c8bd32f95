// A guest at the counter: walks in, shows its order in a speech bubble once
// asked, loses patience through three moods, pays when served what it
// ordered, and walks away.
#ifndef DUSKLICK_CUSTOMER_H
#define DUSKLICK_CUSTOMER_H

#include "SDL.h"
#include "actor.h"
#include "framepacer.h"
#include "leveldata.h"
#include "product.h"
#include "sprite.h"

class Soundplayer;

enum CustomerMood {
    MOOD_HAPPY = 0,
    MOOD_NORMAL = 1,
    MOOD_ANGRY = 2,
    MOOD__COUNT = 3,
};

enum CustomerState {
    CUSTOMER_WALKING_IN = 0,           // arriving; patience does not run
    CUSTOMER_WAITING_TO_ORDER = 1,     // arrived, order not yet taken; patience runs
    CUSTOMER_WAITING_FOR_PRODUCT = 2,  // order taken and shown; patience runs
    CUSTOMER_TURNING_AWAY = 3,         // served, or out of patience; until the next update
    CUSTOMER_WALKING_AWAY = 4,         // leaving is set
};

const int CUSTOMER_TYPE_COUNT = 5;
const int BUBBLE_SIDE_COUNT = 4;

class Customer : public Actor {
  public:
    static constexpr int FRAMES_PER_SECOND = FramePacer::FRAMES_PER_SECOND;
    static constexpr int WALK_START = 45;  // walking in from here to 0 takes 12 frames
    static constexpr int WALK_STEP = 4;
    static constexpr int BUBBLE_RAISE = 40;  // the bubble stands this far above the feet
    static constexpr int ICONS_RAISE = 56;   // the order's icons are centred this far up

    // patience: seconds of each of the three moods; patienceCount is always 3.
    Customer(CustomerType customerType, SDL_Surface* pScreen, Soundplayer* pSoundplayer, int x,
             int y, int patience, int patienceCount);

    void update() override;
    void show() override;
    void highlight() override;
    void dehighlight() override;
    // Frees the pictures and the order.
    ~Customer() override;

    // Draws the order and shows it; accepted only before it has been taken.
    void TakeOrder(Leveldata* pLeveldata);
    bool HasOrdered() const;
    // Compares the offered product with the order. On a match *pPayment gets
    // the price and *pTips 1 for the extra on top, else 0; on a mismatch
    // *pPayment is -1 and *pTips is left alone. The product stays with the caller.
    void GiveProduct(Product* pProduct, int* pPayment, int* pTips);

    int GetCustomerType() const { return customerType; }
    int GetMood() const { return mood; }
    int GetState() const { return state; }
    int GetPatience(int stage) const;
    int GetPatienceLeft() const { return patienceLeft; }
    int GetWalkCounter() const { return walkCounter; }
    int GetBubbleSide() const { return bubbleSide; }
    // The order, or null before it is taken; still owned by the customer.
    const Product* GetOrder() const { return pOrder; }
    // The picture for the current mood.
    Sprite* GetSprite() const { return pSprite; }
    Sprite* GetBubbleSprite() const { return pBubbleSprite; }
    Sprite* GetHighlightSprite() const { return pHighlightSprite; }
    // One of the six icons of the order in the bubble.
    Sprite* GetShape(int i) const;

    static const char* ImagePath(int customerType, int mood);
    static const char* HighlightImagePath(int customerType);
    static const char* BubbleImagePath(int bubbleSide);
    // Where the bubble of a customer standing at x sits: 0 to 3.
    static int BubbleSideFor(int x);
    // How far the bubble and the icons stand to the side of the customer.
    static int BubbleOffset(int bubbleSide);

    // The sound player this customer plays its sounds through.
    Soundplayer* GetSoundplayer() const { return pSoundplayer; }

  protected:
    int customerType;
    int mood;
    int state;
    int patience[MOOD__COUNT];  // frames of the happy, normal and angry stage
    int patienceLeft;           // frames left in the current stage
    Sprite* pSprite;            // one of pMoodSprites, the one for the mood
    Sprite* pBubbleSprite;
    Sprite* pHighlightSprite;  // drawn behind the customer
    int walkCounter;
    int bubbleSide;
    bool ordered;
    Sprite* pShapes[PRODUCT_SPRITES];
    Product* pOrder;

    // Each mood's picture is loaded once, when the customer arrives; mood
    // changes only choose among them.
    Sprite* pMoodSprites[MOOD__COUNT];

  private:
    // Handed over by whoever let the customer in; not owned.
    Soundplayer* pSoundplayer;

    void SetMood(int newMood);
    void PlaySound(int id);
};

#endif
