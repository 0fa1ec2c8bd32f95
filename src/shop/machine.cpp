#include "machine.h"

#include <cassert>

void Machine::show() {
    assert(this);
    // A machine of an unknown type has no pictures to draw.
    if (pSprite) {
        pSprite->Draw(pScreen);
    }
    if (highlighted && pHighlightSprite) {
        pHighlightSprite->Draw(pScreen);
    }
}

void Machine::highlight() {
    assert(this);
    highlighted = true;
    if (pHighlightSprite) {
        pHighlightSprite->Show();
    }
}

void Machine::dehighlight() {
    assert(this);
    highlighted = false;
    if (pHighlightSprite) {
        pHighlightSprite->Hide();
    }
}
