#include "machinetimebased.h"

#include <cassert>
#include <cstdio>
#include <string>

#include "product.h"
#include "progressbar.h"
#include "sprite.h"
#include "trace.h"

namespace {

struct TimeBasedImages {
    MachineType type;  // and the type after it, which looks the same
    std::string machine;
    std::string highlight;
    int barOffsetX;  // the progress bar's centre from the machine's, across
};

// Row = machine type / 2.
const TimeBasedImages timeBasedImageNames[] = {
    {MACHINE_TYPE_CONE, "assets/osd/machine_1_0.bmp", "assets/osd/machine_1_highlight.bmp", +10},
    {MACHINE_TYPE_SCOOP, "assets/osd/machine_2_0.bmp", "assets/osd/machine_2_highlight.bmp", -10},
};
const int TIME_BASED_KINDS = sizeof(timeBasedImageNames) / sizeof(timeBasedImageNames[0]);

// The bar sits above the machine's centre, the product stands just below the bar.
const int BAR_OFFSET_Y = -16;
const int PRODUCT_BELOW_BAR = 10;

const TimeBasedImages* imagesOf(int machineType) {
    if (machineType < 0 || machineType / 2 >= TIME_BASED_KINDS) {
        return nullptr;
    }
    const TimeBasedImages* images = &timeBasedImageNames[machineType / 2];
    assert(images->type == machineType / 2 * 2);
    return images;
}

}  // namespace

MachineTimeBased::MachineTimeBased(SDL_Surface* pScreen, int machineType, int x, int y)
    : Machine(pScreen, x, y, ACTOR_MACHINE_TIME_BASED, machineType) {
    const TimeBasedImages* images = imagesOf(machineType);
    int barX = x;
    if (images) {
        pSprite = new Sprite(images->machine, ANCHOR_CENTER, x, y);
        pHighlightSprite = new Sprite(images->highlight, ANCHOR_CENTER, x, y);
        barX = x + images->barOffsetX;
    } else {
        // The engine never builds one; it still works, only without a picture.
        Trace::Line("ERROR: non existing time based machine!!!");
    }
    pProgressbar = new Progressbar(barX, y + BAR_OFFSET_Y, pScreen);
    for (Sprite*& shape : pShapes) {
        shape = new Sprite();
        shape->SetAnchor(ANCHOR_BOTTOM_CENTER);
        shape->Hide();
    }
}

MachineTimeBased::~MachineTimeBased() {
    delete pProduct;
    delete pProgressbar;
    for (Sprite* shape : pShapes) {
        delete shape;
    }
}

void MachineTimeBased::update() {
    assert(this);
    if (!busy) {
        return;
    }
    pProgressbar->Update();
    if (pProgressbar->IsDone()) {
        busy = false;
        assert(this->pProduct);
        Trace::Line("machinetimebased.update, going to set product shapes...");
        pProduct->SetShapes(pShapes, pProgressbar->GetX(),
                            pProgressbar->GetY() + PRODUCT_BELOW_BAR);
    }
}

void MachineTimeBased::show() {
    Machine::show();
    pProgressbar->Draw();
    for (Sprite* shape : pShapes) {
        shape->Draw(pScreen);
    }
}

bool MachineTimeBased::canProcessProduct(const Product* product) {
    assert(this);
    Trace::Line("in MachineTimeBased::canProcessProduct..");
    return anyOptionFits(product);
}

bool MachineTimeBased::IsBusy() const {
    assert(this);
    return busy;
}

bool MachineTimeBased::IsEmpty() const {
    assert(this);
    return pProduct == nullptr;
}

void MachineTimeBased::GiveProduct(Product* product) {
    assert(this);
    Trace::Line("machineTimeBased GiveProduct...");
    // Taking a second product would lose the one already inside.
    if (busy || pProduct) {
        return;
    }
    if (!canProcessProduct(product)) {
        return;
    }
    pProduct = product;
    Trace::Line("given product to machine");
    if (pProduct) {
        // The cone brought to a scoop machine stays in view while it works.
        pProduct->SetShapes(pShapes, pProgressbar->GetX(),
                            pProgressbar->GetY() + PRODUCT_BELOW_BAR);
    }
}

void MachineTimeBased::startProcessProduct(enIngredientType type) {
    assert(this);
    Trace::Line("MachineTimeBased startProcessProduct...");
    pProgressbar->Start(processInterval);
    busy = true;
    if (!pProduct) {
        pProduct = new Product();
    }
    // In the product at once; its picture appears when the bar is full.
    pProduct->AddIngredient(type);
}

void MachineTimeBased::startProcessTwoIngredients(enIngredientType last, enIngredientType first) {
    assert(this);
    assert(this->pProduct);
    pProgressbar->Start(processInterval);
    busy = true;
    pProduct->AddIngredient(first);
    pProduct->AddIngredient(last);
}

Product* MachineTimeBased::GetProduct() {
    assert(this);
    Trace::Line("MachineTimeBased::GetProduct()");
    // A product still being worked on stays in the machine, which needs it when the bar fills.
    if (busy) {
        return nullptr;
    }
    Product* result = pProduct;
    pProduct = nullptr;
    for (Sprite* shape : pShapes) {
        shape->Hide();
    }
    pProgressbar->Hide();
    return result;
}

const char* MachineTimeBased::ImagePath(int machineType, bool highlight) {
    const TimeBasedImages* images = imagesOf(machineType);
    if (!images) {
        return nullptr;
    }
    return highlight ? images->highlight.c_str() : images->machine.c_str();
}
