/*
 * Maps a cover, topping or extra machine to its two pictures and answers whether its offered types
 * fit a product. The constructor and ImagePath share one lookup, imagesOf, so both treat the same
 * machine types as existing. No product or progress is stored here, which is why update has
 * nothing to advance.
 */
#include "machineinstant.h"

#include <cassert>
#include <cstdio>
#include <string>

#include "sprite.h"
#include "trace.h"

namespace {

struct InstantImages {
    // Read only by the assert in imagesOf, which uses it to catch rows that have drifted from the
    // enum order.
    MachineType type;
    std::string machine;
    std::string highlight;
};

// Row i describes machine type FIRST_INSTANT_TYPE + i.
const InstantImages instantImageNames[] = {
    {MACHINE_TYPE_COVER, "assets/osd/machine_3_0.bmp", "assets/osd/machine_3_highlight.bmp"},
    {MACHINE_TYPE_TOPPING, "assets/osd/machine_4_0.bmp", "assets/osd/machine_4_highlight.bmp"},
    {MACHINE_TYPE_EXTRA, "assets/osd/machine5.bmp", "assets/osd/machine5_highlight.bmp"},
};
const int FIRST_INSTANT_TYPE = MACHINE_TYPE_COVER;
const int INSTANT_KINDS = sizeof(instantImageNames) / sizeof(instantImageNames[0]);

const InstantImages* imagesOf(int machineType) {
    // With the cover type at 4, the extra type 6 gives row 2, while type 3 gives -1 and is turned
    // away below.
    const int row = machineType - FIRST_INSTANT_TYPE;
    if (row < 0 || row >= INSTANT_KINDS) {
        return nullptr;
    }
    assert(instantImageNames[row].type == machineType);
    return &instantImageNames[row];
}

}  // namespace

MachineInstant::MachineInstant(SDL_Surface* pScreen, int machineType, int x, int y)
    : Machine(pScreen, x, y, ACTOR_MACHINE_INSTANT, machineType),
      addsAtOnce(machineType == MACHINE_TYPE_EXTRA) {
    const InstantImages* images = imagesOf(machineType);
    if (!images) {
        Trace::Line("ERROR: non existing instant machine!!!");
        return;
    }
    pSprite = new Sprite(images->machine, ANCHOR_CENTER, x, y);
    pHighlightSprite = new Sprite(images->highlight, ANCHOR_CENTER, x, y);
}

// The pictures go with the Machine part.
MachineInstant::~MachineInstant() = default;

void MachineInstant::update() {
    assert(this);
}

bool MachineInstant::canProcessProduct(const Product* product) {
    assert(this);
    Trace::Line("checking if machine instant can process product...");
    Trace::Format("numIngr = %d\n", static_cast<int>(options.size()));
    return anyOptionFits(product);
}

const char* MachineInstant::ImagePath(int machineType, bool highlight) {
    const InstantImages* images = imagesOf(machineType);
    if (!images) {
        return nullptr;
    }
    // The returned pointer stays valid because the strings belong to a constant table that lives
    // as long as the program.
    return highlight ? images->highlight.c_str() : images->machine.c_str();
}
