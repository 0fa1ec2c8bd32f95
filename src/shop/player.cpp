/*
 * Draws the player and keeps the carried product's sprites in step with the feet. Whatever changes
 * the facing or the hands ends in SelectPicture, and whatever moves or alters the product ends in
 * LayOutProduct, which hands the work to Product::SetShapes. Both read the current fields, so a
 * caller must store new values before calling them.
 */
#include "player.h"

#include <cassert>
#include <cstdio>

#include "screensize.h"
#include "tablerows.h"
#include "trace.h"

namespace {

struct PlayerImage {
    int facing;
    bool holding;
    const char* path;
};

// Row = facing * 2 + (1 while a product is held).
constexpr PlayerImage playerImageNames[PLAYER_IMAGE_COUNT] = {
    {FACING_LEFT, false, "assets/osd/player_left.bmp"},
    {FACING_LEFT, true, "assets/osd/player_left_holding.bmp"},
    {FACING_RIGHT, false, "assets/osd/player_right.bmp"},
    {FACING_RIGHT, true, "assets/osd/player_right_holding.bmp"},
};

// Facing right (1) while holding gives 1 * 2 + 1 = 3, the last row.
constexpr int imageIndex(int facing, bool holding) {
    return facing * 2 + (holding ? 1 : 0);
}

// Checked while compiling: a row out of place stops the build instead of showing the wrong
// picture.
static_assert(RowsInOrder(playerImageNames,
                          [](const PlayerImage& row) {
                              return imageIndex(row.facing, row.holding);
                          }),
              "player picture rows must follow facing * 2 + holding");

}  // namespace

Player::Player(SDL_Surface* pScreen, int x, int y, int facing)
    : Actor(pScreen, x, y, PLAYER_ACTOR_TYPE),
      pSprite(nullptr),
      x(static_cast<float>(x)),
      y(static_cast<float>(y)),
      facing(facing),
      pProduct(nullptr) {
    // The facing picks a row of the picture table.
    assert(facing == FACING_LEFT || facing == FACING_RIGHT);
    for (int i = 0; i < PLAYER_IMAGE_COUNT; ++i) {
        pPictures[i] = new Sprite(playerImageNames[i].path, ANCHOR_BOTTOM_CENTER, x, y);
    }
    pSprite = pPictures[imageIndex(FACING_LEFT, false)];
    for (Sprite*& shape : pShapes) {
        shape = new Sprite();
        shape->SetAnchor(ANCHOR_BOTTOM_CENTER);
        shape->Hide();
    }
}

Player::~Player() {
    // pSprite is not deleted on its own, since it only points at one of these pictures.
    for (Sprite* picture : pPictures) {
        delete picture;
    }
    for (Sprite* shape : pShapes) {
        delete shape;
    }
    delete pProduct;
}

void Player::Move(int x, int y, int facing) {
    assert(this);
    assert(x > 0 && x < SCREEN_WIDTH);
    assert(y > 0 && y < SCREEN_HEIGHT);
    assert(facing == FACING_LEFT || facing == FACING_RIGHT);
    // All four pictures move, not just the visible one, so SelectPicture can switch between them
    // without setting a position.
    for (Sprite* picture : pPictures) {
        picture->SetPosition(x, y);
    }
    this->x = static_cast<float>(x);
    this->y = static_cast<float>(y);
    // Kept in step so that the player's position reads the same through an Actor pointer.
    Actor::x = x;
    Actor::y = y;
    this->facing = facing;
    if (pProduct) {
        LayOutProduct();
    }
    SelectPicture();
}

void Player::Update() {
    assert(this);
    SelectPicture();
}

void Player::GiveProduct(Product* pProduct) {
    assert(this);
    assert(pProduct);
    // The hands are the only holder of what they carry, so a product they
    // drop for the new one has to go here or it is lost for good.
    if (this->pProduct && this->pProduct != pProduct) {
        // Giving back the very product already held skips this delete, which would otherwise free
        // the object stored on the next line.
        delete this->pProduct;
    }
    this->pProduct = pProduct;
    Trace::Format("number of ingredients in players product after giveProduct: %d\n",
                  static_cast<int>(pProduct->GetList().size()));
    // Showing all six must come before LayOutProduct, which hides those the product does not use;
    // the other way round, unused sprites would reappear.
    for (Sprite* shape : pShapes) {
        shape->Show();
    }
    SelectPicture();
    LayOutProduct();
}

Product* Player::TakeProduct() {
    assert(this);
    Product* result = pProduct;
    pProduct = nullptr;
    // Runs after pProduct is cleared, because the choice of the empty-handed picture depends on
    // that null.
    SelectPicture();
    for (Sprite* shape : pShapes) {
        shape->Hide();
    }
    return result;
}

void Player::UpdateShapes() {
    assert(this);
    if (pProduct) {
        LayOutProduct();
    }
}

void Player::show() {
    assert(this);
    pSprite->Draw(pScreen);
    for (Sprite* shape : pShapes) {
        shape->Draw(pScreen);
    }
}

Sprite* Player::GetShape(int i) const {
    assert(i >= 0 && i < PRODUCT_SPRITES);
    return pShapes[i];
}

const char* Player::ImagePath(int facing, bool holding) {
    assert(facing == FACING_LEFT || facing == FACING_RIGHT);
    return playerImageNames[imageIndex(facing, holding)].path;
}

void Player::SelectPicture() {
    pSprite = pPictures[imageIndex(facing, pProduct != nullptr)];
}

// Needs a held product, so callers check or assert it first. Feet at (100, 150) put the cone's
// bottom centre at (78, 110).
void Player::LayOutProduct() {
    pProduct->SetShapes(pShapes, static_cast<int>(x) + PRODUCT_OFFSET_X,
                        static_cast<int>(y) + PRODUCT_OFFSET_Y);
}
