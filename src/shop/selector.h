// The ingredient chooser shown in the middle of the shop floor when a machine
// offers several ingredients: a background whose arrow marks the highlighted
// direction, up to four ingredient icons around its centre, and the product
// being worked on, stacked just below the centre.
//
// There is one selector for the whole run. It only shows a product: whoever
// hands it one with SetProduct takes it back with GetProduct.
#ifndef DUSKLICK_SELECTOR_H
#define DUSKLICK_SELECTOR_H

#include <vector>

#include "SDL.h"
#include "ingredient.h"
#include "product.h"

class Sprite;

// The option slots, each with its icon's place around the centre.
enum SelectorSlot {
    SELECTOR_SLOT_LEFT = 0,
    SELECTOR_SLOT_RIGHT = 1,
    SELECTOR_SLOT_UP = 2,
    SELECTOR_SLOT_DOWN = 3,
    SELECTOR_SLOT_COUNT = 4,
};

// The highlighted arrow of the background picture.
enum SelectorDirection {
    SELECTOR_DIRECTION_NONE = 0,
    SELECTOR_DIRECTION_UP = 1,
    SELECTOR_DIRECTION_DOWN = 2,
    SELECTOR_DIRECTION_LEFT = 3,
    SELECTOR_DIRECTION_RIGHT = 4,
    SELECTOR_DIRECTION_COUNT = 5,
};

class Selector {
  public:
    static constexpr int CENTER_X = 160;
    static constexpr int CENTER_Y = 145;
    // The bottom centre of the product's cone.
    static constexpr int PRODUCT_X = 160;
    static constexpr int PRODUCT_Y = 157;

    // Loads the background pictures; everything starts hidden.
    explicit Selector(SDL_Surface* pScreen);
    virtual ~Selector();
    Selector(const Selector&) = delete;
    Selector& operator=(const Selector&) = delete;

    // Shows the background; icons and product show as they are filled in.
    void Show();
    void Hide();
    // Two options go left and right, a third up, a fourth down. A single
    // option leaves nothing to choose, so it shows no icon at all.
    void SetOptions(std::vector<enIngredientType> options);
    // Holds and lays out a product (null: none). Nothing may be held yet.
    void SetProduct(Product* pProduct);
    // Hands the held product back (null when none) and stops showing it.
    Product* GetProduct();
    // The held product, left where it is; null when none.
    const Product* PeekProduct() const { return pProduct; }
    // Shows the held product with type on top; the held product stays as it is.
    void PreviewIngredient(enIngredientType type);
    // 0 none, 1 up, 2 down, 3 left, 4 right; the picture follows at the next Update.
    void SetDirection(int direction);
    int GetDirection() const;
    // Puts up the background picture of the current direction.
    void Update();
    void Draw();

    static const char* BackgroundPath(int direction);
    static int SlotX(int slot);
    static int SlotY(int slot);

    enIngredientType GetOption(int slot) const;
    int GetX() const { return x; }
    int GetY() const { return y; }
    // The held product without handing it back.
    const Product* HeldProduct() const { return pProduct; }
    // The background sprite that is drawn now.
    Sprite* GetBackgroundSprite() const { return pBackgroundSprite; }
    Sprite* GetOptionSprite(int slot) const;
    Sprite* GetProductSprite(int index) const;

  private:
    Product* pProduct = nullptr;  // not owned
    enIngredientType optionSlots[SELECTOR_SLOT_COUNT];
    int x;
    int y;
    int direction = SELECTOR_DIRECTION_NONE;
    // One of the cached backgrounds below: the one Update chose last.
    Sprite* pBackgroundSprite = nullptr;
    // One sprite per direction's picture, loaded once and all at the centre,
    // so that changing the arrow never touches the disk during play.
    Sprite* pBackgroundSprites[SELECTOR_DIRECTION_COUNT];
    Sprite* pOptionSprites[SELECTOR_SLOT_COUNT];
    Sprite* pProductSprites[PRODUCT_SPRITES];
    SDL_Surface* pScreen;  // not owned
};

#endif
