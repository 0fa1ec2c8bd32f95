/*
 * Draws the ingredient chooser from three groups of sprites: one background per direction, one
 * icon per slot and a stack for the product. The setters fill these groups and Draw paints them in
 * that order, later ones on top. A new direction is only remembered until Update swaps in its
 * background. A product is borrowed between SetProduct and GetProduct, and a preview needs one to
 * be held, since it is built from a copy of it.
 */
#include "selector.h"

#include <cassert>
#include <cstdio>

#include "sprite.h"
#include "tablerows.h"
#include "trace.h"

namespace {

struct BackgroundPicture {
    SelectorDirection direction;
    const char* path;
};

// Row i must describe direction i; the static_assert below holds the table to it.
constexpr BackgroundPicture backgroundPictures[SELECTOR_DIRECTION_COUNT] = {
    {SELECTOR_DIRECTION_NONE, "assets/osd/selector.bmp"},
    {SELECTOR_DIRECTION_UP, "assets/osd/selector_up.bmp"},
    {SELECTOR_DIRECTION_DOWN, "assets/osd/selector_down.bmp"},
    {SELECTOR_DIRECTION_LEFT, "assets/osd/selector_left.bmp"},
    {SELECTOR_DIRECTION_RIGHT, "assets/osd/selector_right.bmp"},
};

struct SlotPlace {
    SelectorSlot slot;
    int x;
    int y;
};

// The centre of each option's icon, 21 pixels from the selector's centre.
constexpr SlotPlace slotPlaces[SELECTOR_SLOT_COUNT] = {
    {SELECTOR_SLOT_LEFT, 139, 145},
    {SELECTOR_SLOT_RIGHT, 181, 145},
    {SELECTOR_SLOT_UP, 160, 124},
    {SELECTOR_SLOT_DOWN, 160, 166},
};

// Lookups use the enum value as the row number, so a row out of order would pair a direction with
// another one's picture. The member pointer tells the check which column holds the key.
static_assert(RowsInOrder(backgroundPictures, &BackgroundPicture::direction),
              "background rows must follow the directions");
static_assert(RowsInOrder(slotPlaces, &SlotPlace::slot), "slot rows must follow the slots");

}  // namespace

Selector::Selector(SDL_Surface* pScreen)
    : x(CENTER_X), y(CENTER_Y), direction(SELECTOR_DIRECTION_NONE), pScreen(pScreen) {
    for (enIngredientType& slot : optionSlots) {
        slot = NO_INGREDIENT;
    }
    for (int i = 0; i < SELECTOR_DIRECTION_COUNT; ++i) {
        pBackgroundSprites[i] = new Sprite(backgroundPictures[i].path, ANCHOR_CENTER, x, y);
        pBackgroundSprites[i]->Hide();
    }
    // Gives Draw a background to paint even before the first Update.
    pBackgroundSprite = pBackgroundSprites[SELECTOR_DIRECTION_NONE];
    for (int i = 0; i < SELECTOR_SLOT_COUNT; ++i) {
        pOptionSprites[i] = new Sprite();
        pOptionSprites[i]->SetAnchor(ANCHOR_CENTER);
        pOptionSprites[i]->Hide();
        pOptionSprites[i]->SetPosition(slotPlaces[i].x, slotPlaces[i].y);
    }
    // Anchored at the bottom centre because PRODUCT_X and PRODUCT_Y give the foot of the cone.
    for (Sprite*& pSprite : pProductSprites) {
        pSprite = new Sprite();
        pSprite->SetAnchor(ANCHOR_BOTTOM_CENTER);
    }
}

// Frees the sprites only. A product still held is left alone, as it belongs to whoever handed it
// in.
Selector::~Selector() {
    for (Sprite* pSprite : pBackgroundSprites) {
        delete pSprite;
    }
    for (Sprite* pSprite : pOptionSprites) {
        delete pSprite;
    }
    for (Sprite* pSprite : pProductSprites) {
        delete pSprite;
    }
}

void Selector::Show() {
    assert(this);
    // Every cached background shares one visibility, so the arrow can change
    // while the selector is open or closed without showing or hiding it.
    for (Sprite* pSprite : pBackgroundSprites) {
        pSprite->Show();
    }
}

void Selector::Hide() {
    assert(this);
    for (Sprite* pSprite : pBackgroundSprites) {
        pSprite->Hide();
    }
    for (Sprite* pSprite : pOptionSprites) {
        pSprite->Hide();
    }
    for (Sprite* pSprite : pProductSprites) {
        pSprite->Hide();
    }
}

void Selector::SetOptions(std::vector<enIngredientType> options) {
    assert(this);
    // No machine offers more than four; a fifth would have no slot to go to.
    assert(options.size() <= SELECTOR_SLOT_COUNT);
    // All four slots are emptied first, so going from four options to two leaves nothing behind in
    // the upper and lower slots.
    for (int i = 0; i < SELECTOR_SLOT_COUNT; ++i) {
        optionSlots[i] = NO_INGREDIENT;
        pOptionSprites[i]->Hide();
    }
    // With a single option GetOption still answers NO_INGREDIENT for each slot, not that option.
    if (options.size() == 1) {
        return;
    }
    Trace::Line("populating Selector options...");
    const std::string* images = GetIngredientImages(false);
    for (size_t i = 0; i < options.size(); ++i) {
        // The enum value picks the picture row. Cast to unsigned, a negative value becomes huge
        // and fails the same assert.
        const unsigned int index = static_cast<unsigned int>(options[i]);
        assert(index < INGREDIENT_TABLE_SIZE);
        optionSlots[i] = options[i];
        pOptionSprites[i]->LoadImage(images[index]);
        pOptionSprites[i]->Show();
    }
}

// Passing null is allowed while nothing is held, and then lays out nothing.
void Selector::SetProduct(Product* pProduct) {
    assert(this);
    assert(!this->pProduct);
    this->pProduct = pProduct;
    if (pProduct) {
        pProduct->SetShapes(pProductSprites, PRODUCT_X, PRODUCT_Y);
    }
}

Product* Selector::GetProduct() {
    assert(this);
    // The member is cleared before returning, which lets the next SetProduct pass its assert.
    Product* pHeld = pProduct;
    pProduct = nullptr;
    for (Sprite* pSprite : pProductSprites) {
        pSprite->Hide();
    }
    return pHeld;
}

void Selector::PreviewIngredient(enIngredientType type) {
    assert(this);
    assert(this->pProduct);
    // A copy of the held product takes the extra ingredient, so the preview
    // never changes what the player will get back if they walk away.
    Product preview(*pProduct);
    preview.AddIngredient(type);
    // Each preview starts from the held product, so calling this for one ingredient after another
    // does not pile them up.
    preview.SetShapes(pProductSprites, PRODUCT_X, PRODUCT_Y);
}

void Selector::SetDirection(int direction) {
    assert(this);
    this->direction = direction;
}

int Selector::GetDirection() const {
    assert(this);
    return direction;
}

void Selector::Update() {
    assert(this);
    // A direction outside 0 to 4 is stored by SetDirection but leaves the last valid picture up.
    if (direction >= 0 && direction < SELECTOR_DIRECTION_COUNT) {
        pBackgroundSprite = pBackgroundSprites[direction];
    }
}

void Selector::Draw() {
    assert(this);
    // Only the chosen background is drawn, though Show made all five visible.
    pBackgroundSprite->Draw(pScreen);
    for (Sprite* pSprite : pOptionSprites) {
        pSprite->Draw(pScreen);
    }
    for (Sprite* pSprite : pProductSprites) {
        pSprite->Draw(pScreen);
    }
}

const char* Selector::BackgroundPath(int direction) {
    assert(direction >= 0 && direction < SELECTOR_DIRECTION_COUNT);
    return backgroundPictures[direction].path;
}

int Selector::SlotX(int slot) {
    assert(slot >= 0 && slot < SELECTOR_SLOT_COUNT);
    return slotPlaces[slot].x;
}

int Selector::SlotY(int slot) {
    assert(slot >= 0 && slot < SELECTOR_SLOT_COUNT);
    return slotPlaces[slot].y;
}

enIngredientType Selector::GetOption(int slot) const {
    assert(this);
    assert(slot >= 0 && slot < SELECTOR_SLOT_COUNT);
    return optionSlots[slot];
}

Sprite* Selector::GetOptionSprite(int slot) const {
    assert(this);
    assert(slot >= 0 && slot < SELECTOR_SLOT_COUNT);
    return pOptionSprites[slot];
}

Sprite* Selector::GetProductSprite(int index) const {
    assert(this);
    assert(index >= 0 && index < PRODUCT_SPRITES);
    return pProductSprites[index];
}
