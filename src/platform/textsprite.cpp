#include "textsprite.h"

#include <cassert>

#include "graphics.h"

Textsprite::Textsprite() = default;

Textsprite::~Textsprite() = default;

void Textsprite::SetText(const std::string& newText) {
    assert(this);
    text = newText;
}

void Textsprite::SetPosition(int newX, int newY) {
    assert(this);
    x = newX;
    y = newY;
}

void Textsprite::SetAnchor(int newAnchor) {
    assert(this);
    anchor = newAnchor;
}

void Textsprite::Show() {
    assert(this);
    visible = true;
}

void Textsprite::Hide() {
    assert(this);
    visible = false;
}

void Textsprite::Draw(SDL_Surface* pDestination) {
    assert(this);
    if (visible) {
        // Outlined: the payment rises over the light counter top, where the
        // gold alone would hardly show.
        drawOutlinedText(pDestination, text.c_str(), x, y, RED, GREEN, BLUE);
    }
}
