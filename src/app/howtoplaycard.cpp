#include "howtoplaycard.h"

#include "graphics.h"
#include "popup.h"

constexpr int HowToPlayCard::lineY[LINE_COUNT];

namespace {

// Lines 0 to 4 are the same for everyone; the last two name the device.
// clang-format off
const char* const common[5] = {
    "How to Play",
    "Earn the goal before closing:",
    "1. take a customer's order,",
    "2. make it at the machines,",
    "3. and serve it to them.",
};
const char* const controls[INPUT_DEVICE_COUNT][2] = {
    {"Move with the stick, select with B", "Press B to start."},
    {"ARROW keys move, ENTER selects",     "Press ENTER to start."},
    {"Click customers and machines",       "Click to start."},
    {"Tap customers and machines",         "Tap to start."},
};
// clang-format on

}  // namespace

void HowToPlayCard::Show() {
    up = true;
}

void HowToPlayCard::Dismiss() {
    up = false;
}

const char* HowToPlayCard::Line(int line, InputDevice device) {
    if (line < 0 || line >= LINE_COUNT) {
        return "";
    }
    return line < 5 ? common[line] : controls[device][line - 5];
}

void HowToPlayCard::Draw(SDL_Surface* screen, InputDevice device) const {
    if (!up) {
        return;
    }
    // As the popups are: the level shows through the background's corners.
    Popup::DrawBackground(screen);
    for (int line = 0; line < LINE_COUNT; ++line) {
        const char* text = Line(line, device);
        const int x = 160 - textWidth(text) / 2;
        if (line == CONTROLS_LINE) {
            // The one line that changes with the device stands out in gold.
            drawText(screen, text, x, lineY[line], 255, 217, 4);
        } else {
            drawText(screen, text, x, lineY[line], Popup::RED, Popup::GREEN, Popup::BLUE);
        }
    }
}
