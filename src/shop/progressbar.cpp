/*
 * Runs a nine-picture timer on one sprite, timed purely by counting calls. Start resets the count
 * and shows the sprite, Update counts down and loads the next picture when the count runs out, and
 * Draw paints whatever picture was loaded last. The done flag goes up in the same update that
 * loads the full picture and stays up until the next Start.
 */
#include "progressbar.h"

#include <cassert>
#include <string>

#include "sprite.h"

namespace {

const int LAST_IMAGE = PROGRESSBAR_IMAGES - 1;

// Row = how far the work has got.
const std::string timerImages[PROGRESSBAR_IMAGES] = {
    /* picture 0, empty */ "assets/osd/timer0.bmp",
    /* picture 1        */ "assets/osd/timer1.bmp",
    /* picture 2        */ "assets/osd/timer2.bmp",
    /* picture 3        */ "assets/osd/timer3.bmp",
    /* picture 4        */ "assets/osd/timer4.bmp",
    /* picture 5        */ "assets/osd/timer5.bmp",
    /* picture 6        */ "assets/osd/timer6.bmp",
    /* picture 7        */ "assets/osd/timer7.bmp",
    /* picture 8, full  */ "assets/osd/timer8.bmp",
};

}  // namespace

Progressbar::Progressbar(int x, int y, SDL_Surface* pScreen)
    : x(x), y(y), pScreen(pScreen), pSprite(new Sprite()) {
    pSprite->SetAnchor(ANCHOR_CENTER);
    pSprite->SetPosition(x, y);
    pSprite->LoadImage(timerImages[0]);
    pSprite->Hide();
}

Progressbar::~Progressbar() {
    delete pSprite;
}

void Progressbar::Start(int newInterval) {
    assert(this);
    interval = newInterval;
    done = false;
    // Zero makes the very next update show the empty picture.
    countdown = 0;
    imageIndex = 0;
    pSprite->Show();
}

// With an interval of 10, update 1 loads picture 0, update 11 picture 1 and update 81 picture 8,
// which also sets done. Later steps only reload picture 8.
void Progressbar::Update() {
    assert(this);
    countdown -= 1;
    if (countdown > 0) {
        return;
    }
    pSprite->LoadImage(timerImages[imageIndex]);
    // The index stops at the last row, so it never runs past timerImages.
    if (imageIndex < LAST_IMAGE) {
        ++imageIndex;
    } else {
        done = true;
    }
    countdown = interval;
}

bool Progressbar::IsDone() const {
    assert(this);
    return done;
}

void Progressbar::Hide() {
    assert(this);
    pSprite->Hide();
}

void Progressbar::Draw() {
    assert(this);
    pSprite->Draw(pScreen);
}

int Progressbar::GetX() const {
    assert(this);
    return x;
}

int Progressbar::GetY() const {
    assert(this);
    return y;
}

bool Progressbar::IsVisible() const {
    assert(this);
    return pSprite->IsVisible();
}

const char* Progressbar::ImagePath(int index) {
    assert(index >= 0 && index < PROGRESSBAR_IMAGES);
    return timerImages[index].c_str();
}
