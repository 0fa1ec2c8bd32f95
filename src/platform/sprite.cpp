/*
 * Holds one counted reference to a cached picture and blits it at a corner worked out from
 * position and anchor. Loading swaps the reference, the destructor gives it back, and the setters
 * only change what the next Draw uses.
 */
#include "sprite.h"

#include <cassert>

#include "graphics.h"
#include "picturecache.h"

Sprite::Sprite() = default;

Sprite::Sprite(const std::string& path, int anchor, int x, int y) : anchor(anchor), x(x), y(y) {
    LoadImage(path);
}

Sprite::~Sprite() {
    // Drops this sprite's reference only; SDL frees the pixels when the last holder lets go.
    if (pSurface) {
        SDL_FreeSurface(pSurface);
    }
}

void Sprite::LoadImage(const std::string& path) {
    assert(this);
    if (pSurface) {
        SDL_FreeSurface(pSurface);
        pSurface = nullptr;
    }
    pSurface = PictureCache::Acquire(path);
}

void Sprite::SetPosition(int newX, int newY) {
    assert(this);
    x = newX;
    y = newY;
}

void Sprite::SetAnchor(int newAnchor) {
    assert(this);
    anchor = newAnchor;
}

void Sprite::Show() {
    assert(this);
    visible = true;
}

void Sprite::Hide() {
    assert(this);
    visible = false;
}

void Sprite::Draw(SDL_Surface* pDestination) {
    assert(this);
    if (!visible || !pSurface || !pDestination) {
        return;
    }
    const int w = pSurface->w;
    const int h = pSurface->h;
    int left = x;
    int top = y;
    // Halves round down: a picture 33 wide centred at x 100 starts at 84.
    switch (anchor) {
        case ANCHOR_CENTER:
            left = x - w / 2;
            top = y - h / 2;
            break;
        case ANCHOR_MIDDLE_LEFT:
            top = y - h / 2;
            break;
        case ANCHOR_BOTTOM_CENTER:
            left = x - w / 2;
            // y is the row just below the picture: height 20 at y 200 covers rows 180 to 199.
            top = y - h;
            break;
        default:  // ANCHOR_TOP_LEFT and any unknown anchor
            break;
    }
    blitPicture(pSurface, pDestination, left, top);
}
