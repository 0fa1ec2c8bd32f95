/*
 * Draws the bin at a fixed place and, while the highlight flag is set, a second picture over it.
 * Highlighting and dehighlighting only flip the flag, so the change is seen at the next show.
 * There is nothing to advance between frames.
 */
#include "trashcan.h"

#include <cassert>
#include <string>

#include "sprite.h"

namespace {

const std::string binImage = "assets/osd/machine6.bmp";
const std::string binHighlightImage = "assets/osd/machine6_highlight.bmp";

}  // namespace

Trashcan::Trashcan(SDL_Surface* pScreen, int x, int y)
    : Actor(pScreen, x, y, ACTOR_TRASHCAN),
      pSprite(new Sprite(binImage, ANCHOR_CENTER, x, y)),
      pHighlightSprite(new Sprite(binHighlightImage, ANCHOR_CENTER, x, y)) {}

Trashcan::~Trashcan() {
    delete pSprite;
    delete pHighlightSprite;
}

void Trashcan::update() {
    assert(this);
}

void Trashcan::show() {
    assert(this);
    pSprite->Draw(pScreen);
    // Both sprites stay visible; the flag alone decides whether the highlight is drawn.
    if (highlighted) {
        pHighlightSprite->Draw(pScreen);
    }
}

void Trashcan::highlight() {
    assert(this);
    highlighted = true;
}

void Trashcan::dehighlight() {
    assert(this);
    highlighted = false;
}

const char* Trashcan::ImagePath(bool highlight) {
    // Both strings live until the program ends, so the returned pointer stays valid.
    return highlight ? binHighlightImage.c_str() : binImage.c_str();
}
