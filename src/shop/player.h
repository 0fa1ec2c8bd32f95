// The figure behind the counter: it steps to the spot of the place being
// served, faces left or right and carries at most one product in its hands.
#ifndef DUSKLICK_PLAYER_H
#define DUSKLICK_PLAYER_H

#include "SDL.h"
#include "actor.h"
#include "product.h"
#include "sprite.h"

enum PlayerFacing {
    FACING_LEFT = 0,
    FACING_RIGHT = 1,
};

// The player stands on no place, so the action dispatch never switches on its kind.
const ActorType PLAYER_ACTOR_TYPE = ACTOR_PLAYER;

// One picture per facing, empty-handed and holding.
const int PLAYER_IMAGE_COUNT = 4;

class Player : public Actor {
  public:
    // The player starts with the left-facing empty-handed picture whatever
    // the facing; the first Update puts the right one.
    Player(SDL_Surface* pScreen, int x, int y, int facing);

    void show() override;
    // Frees the pictures and the product still in the player's hands.
    ~Player() override;

    // Steps to the spot at once and turns; the held product follows.
    void Move(int x, int y, int facing);
    // Once per frame: the picture follows the facing and the hands.
    void Update();
    // The player takes ownership of pProduct. A product still held is
    // dropped and freed: nobody else holds it any more.
    void GiveProduct(Product* pProduct);
    // Hands the held product to the caller, who owns it from then on; null
    // when the hands are empty.
    Product* TakeProduct();
    // Lays the held product out again after an ingredient was added to it.
    void UpdateShapes();

    // The product in the player's hands, or null; still owned by the player.
    Product* GetProduct() const { return pProduct; }
    int GetFacing() const { return facing; }
    // The picture the player shows now.
    Sprite* GetSprite() const { return pSprite; }
    // One of the six pictures of the held product, bottom first.
    Sprite* GetShape(int i) const;

    // The picture file for a facing, empty-handed or holding.
    static const char* ImagePath(int facing, bool holding);

    // The held product's cone stands this far left of and above the feet.
    static constexpr int PRODUCT_OFFSET_X = -22;
    static constexpr int PRODUCT_OFFSET_Y = -40;

  protected:
    Sprite* pSprite;  // one of pPictures, the one for the facing and the hands
    Sprite* pShapes[PRODUCT_SPRITES];
    float x;  // the feet, always a whole number of pixels
    float y;
    int facing;
    Product* pProduct;

    // Each picture is loaded once, when the player is made, and all four
    // follow the feet; choosing a picture never touches the disk again.
    Sprite* pPictures[PLAYER_IMAGE_COUNT];

  private:
    void SelectPicture();
    void LayOutProduct();
};

#endif
