#include "input.h"

namespace {

// What each joystick button does when pressed; releases do nothing, so a held
// button never repeats. Buttons past the table do nothing either.
struct ButtonRow {
    Uint8 button;
    GameKey key;
    InputAction action;
};

constexpr ButtonRow buttonTable[] = {
    {0, GAMEKEY_NONE, INPUT_ACTION_NONE},
    {1, GAMEKEY_MENU, INPUT_ACTION_NONE},    // pause / back
    {2, GAMEKEY_SELECT, INPUT_ACTION_NONE},  // the "B" of the on-screen texts
    {3, GAMEKEY_NONE, INPUT_ACTION_NONE},
    {4, GAMEKEY_NONE, INPUT_ACTION_VOLUME_DOWN},
    {5, GAMEKEY_NONE, INPUT_ACTION_VOLUME_UP},
    {6, GAMEKEY_MENU, INPUT_ACTION_NONE},  // pause / back
};

}  // namespace

Input::Input() = default;

Input::~Input() = default;

void Input::BeginFrame() {
    key = GAMEKEY_NONE;
    touchReleased = false;
}

InputAction Input::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            touchX = event.motion.x;
            touchY = event.motion.y;
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Only the primary button is a finger: wheel notches arrive as
            // buttons 4 and 5 and must not start a level or pass the credits.
            // The press position is not used, the last motion is.
            if (event.button.button == SDL_BUTTON_LEFT) {
                touchDown = true;
            }
            break;
        case SDL_MOUSEBUTTONUP:
            // A release without a press (one that began before start-up) is no touch.
            if (event.button.button == SDL_BUTTON_LEFT && touchDown) {
                touchDown = false;
                touchReleased = true;
            }
            break;
        case SDL_JOYBUTTONDOWN:
            for (const ButtonRow& row : buttonTable) {
                if (row.button == event.jbutton.button) {
                    if (row.key != GAMEKEY_NONE) {
                        key = row.key;
                    }
                    return row.action;
                }
            }
            break;
        case SDL_QUIT:
            return INPUT_ACTION_QUIT;
        default:
            break;
    }
    return INPUT_ACTION_NONE;
}

void Input::HandleAxis(Sint16 value, Sint16& latch, GameKey negativeKey, GameKey positiveKey) {
    if (value > AXIS_FIRE) {
        // Fires once per push; a latch on the far side counts as re-armed,
        // so a throw from one side to the other fires at once.
        if (latch <= AXIS_REARM) {
            key = positiveKey;
            latch = value;
        }
    } else if (value < -AXIS_FIRE) {
        if (latch >= -AXIS_REARM) {
            key = negativeKey;
            latch = value;
        }
    } else if (value >= -AXIS_REARM && value <= AXIS_REARM) {
        latch = value;
    }
    // In the band between re-arm and fire the latch holds, which keeps a
    // stick eased back part-way from firing again.
}

void Input::HandleAxes(Sint16 axisX, Sint16 axisY) {
    // Horizontal first, so the vertical key wins a diagonal.
    HandleAxis(axisX, axisLatchX, GAMEKEY_LEFT, GAMEKEY_RIGHT);
    HandleAxis(axisY, axisLatchY, GAMEKEY_UP, GAMEKEY_DOWN);
}
