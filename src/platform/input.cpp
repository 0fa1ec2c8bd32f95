#include "input.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "screensize.h"

int View::PictureWidth() const {
    return fillWidth > 0 ? fillWidth : SCREEN_WIDTH * factor;
}

int View::PictureHeight() const {
    return fillHeight > 0 ? fillHeight : SCREEN_HEIGHT * factor;
}

bool View::ToGame(int wx, int wy, int* x, int* y) const {
    const int gx = wx - offsetX;
    const int gy = wy - offsetY;
    const int width = PictureWidth();
    const int height = PictureHeight();
    if (gx < 0 || gy < 0 || gx >= width || gy >= height) {
        return false;
    }
    // The middle of the window pixel, as the fill places it; for a whole
    // factor this is the block the pixel lies in.
    *x = (2 * gx + 1) * SCREEN_WIDTH / (2 * width);
    *y = (2 * gy + 1) * SCREEN_HEIGHT / (2 * height);
    return true;
}

Controls Controls::InControllerOrder() {
    enum ControllerButton {
        BUTTON_A,
        BUTTON_B,
        BUTTON_X,
        BUTTON_Y,
        BUTTON_BACK,
        BUTTON_GUIDE,
        BUTTON_START,
        BUTTON_LEFT_STICK,
        BUTTON_RIGHT_STICK,
        BUTTON_LEFT_SHOULDER,
        BUTTON_RIGHT_SHOULDER,
        BUTTON_DPAD_UP,
        BUTTON_DPAD_DOWN,
        BUTTON_DPAD_LEFT,
        BUTTON_DPAD_RIGHT,
    };
    Controls controls;
    // B first: it is the button the on-screen texts name.
    controls.select[0] = BUTTON_B;
    controls.select[1] = BUTTON_A;
    controls.menu[0] = BUTTON_START;
    controls.menu[1] = BUTTON_BACK;
    controls.volumeDown = BUTTON_LEFT_SHOULDER;
    controls.volumeUp = BUTTON_RIGHT_SHOULDER;
    controls.axisX = 0;
    controls.axisY = 1;
    controls.up = BUTTON_DPAD_UP;
    controls.down = BUTTON_DPAD_DOWN;
    controls.left = BUTTON_DPAD_LEFT;
    controls.right = BUTTON_DPAD_RIGHT;
    return controls;
}

// Arrows or WASD move; Enter, Space or Z select; Esc, P or Backspace is the
// menu button; + and - (on the keypad too, and = where + needs Shift) set the
// volume.
// clang-format off
const KeyBinding keyboardKeys[] = {
    {SDLK_UP,        GAMEKEY_UP,     INPUT_ACTION_NONE},
    {SDLK_w,         GAMEKEY_UP,     INPUT_ACTION_NONE},
    {SDLK_DOWN,      GAMEKEY_DOWN,   INPUT_ACTION_NONE},
    {SDLK_s,         GAMEKEY_DOWN,   INPUT_ACTION_NONE},
    {SDLK_LEFT,      GAMEKEY_LEFT,   INPUT_ACTION_NONE},
    {SDLK_a,         GAMEKEY_LEFT,   INPUT_ACTION_NONE},
    {SDLK_RIGHT,     GAMEKEY_RIGHT,  INPUT_ACTION_NONE},
    {SDLK_d,         GAMEKEY_RIGHT,  INPUT_ACTION_NONE},
    {SDLK_RETURN,    GAMEKEY_SELECT, INPUT_ACTION_NONE},
    {SDLK_KP_ENTER,  GAMEKEY_SELECT, INPUT_ACTION_NONE},
    {SDLK_SPACE,     GAMEKEY_SELECT, INPUT_ACTION_NONE},
    {SDLK_z,         GAMEKEY_SELECT, INPUT_ACTION_NONE},
    {SDLK_ESCAPE,    GAMEKEY_MENU,   INPUT_ACTION_NONE},
    {SDLK_p,         GAMEKEY_MENU,   INPUT_ACTION_NONE},
    {SDLK_BACKSPACE, GAMEKEY_MENU,   INPUT_ACTION_NONE},
    {SDLK_PLUS,      GAMEKEY_NONE,   INPUT_ACTION_VOLUME_UP},
    {SDLK_EQUALS,    GAMEKEY_NONE,   INPUT_ACTION_VOLUME_UP},
    {SDLK_KP_PLUS,   GAMEKEY_NONE,   INPUT_ACTION_VOLUME_UP},
    {SDLK_MINUS,     GAMEKEY_NONE,   INPUT_ACTION_VOLUME_DOWN},
    {SDLK_KP_MINUS,  GAMEKEY_NONE,   INPUT_ACTION_VOLUME_DOWN},
    {SDLK_F11,       GAMEKEY_NONE,   INPUT_ACTION_FULLSCREEN},
};
// clang-format on
const int KEYBOARD_KEY_COUNT = sizeof keyboardKeys / sizeof keyboardKeys[0];

KeyMap::KeyMap() : bindings(keyboardKeys, keyboardKeys + KEYBOARD_KEY_COUNT) {}

void KeyMap::Bind(GameKey gameKey, InputAction action, const std::vector<SDLKey>& wanted) {
    std::vector<SDLKey> keys;
    for (SDLKey key : wanted) {
        if (key != FULLSCREEN_KEY) {
            keys.push_back(key);
        }
    }
    std::vector<KeyBinding> kept;
    for (const KeyBinding& binding : bindings) {
        const bool sameMeaning = binding.gameKey == gameKey && binding.action == action;
        bool taken = false;
        for (SDLKey key : keys) {
            taken = taken || binding.key == key;
        }
        // A key now given to another meaning leaves its old one.
        if (!sameMeaning && !taken) {
            kept.push_back(binding);
        }
    }
    for (SDLKey key : keys) {
        kept.push_back(KeyBinding{key, gameKey, action});
    }
    bindings = kept;
}

const KeyBinding* KeyMap::Find(long key) const {
    for (const KeyBinding& binding : bindings) {
        if (static_cast<long>(binding.key) == key) {
            return &binding;
        }
    }
    return nullptr;
}

SDLKey KeyMap::FromName(const std::string& name) {
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        return static_cast<SDLKey>(SDLK_a + (name[0] - 'a'));
    }
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        return static_cast<SDLKey>(SDLK_0 + (name[0] - '0'));
    }
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        const std::string digits = name.substr(1);
        if (digits.find_first_not_of("0123456789") == std::string::npos && digits[0] != '0') {
            const int number = std::stoi(digits);
            if (number >= 1 && number <= 15) {
                return static_cast<SDLKey>(SDLK_F1 + number - 1);
            }
        }
        return SDLK_UNKNOWN;
    }
    struct Named {
        const char* name;
        SDLKey key;
    };
    // clang-format off
    static const Named named[] = {
        {"up", SDLK_UP}, {"down", SDLK_DOWN}, {"left", SDLK_LEFT}, {"right", SDLK_RIGHT},
        {"return", SDLK_RETURN}, {"enter", SDLK_KP_ENTER}, {"space", SDLK_SPACE},
        {"escape", SDLK_ESCAPE}, {"backspace", SDLK_BACKSPACE}, {"tab", SDLK_TAB},
        {"plus", SDLK_PLUS}, {"minus", SDLK_MINUS}, {"equals", SDLK_EQUALS},
        {"kp_plus", SDLK_KP_PLUS}, {"kp_minus", SDLK_KP_MINUS},
        {"insert", SDLK_INSERT}, {"delete", SDLK_DELETE}, {"home", SDLK_HOME}, {"end", SDLK_END},
        {"pageup", SDLK_PAGEUP}, {"pagedown", SDLK_PAGEDOWN},
    };
    // clang-format on
    for (const Named& row : named) {
        if (name == row.name) {
            return row.key;
        }
    }
    return SDLK_UNKNOWN;
}

Input::Input() = default;

JoystickPush Input::PushFor(GameKey key, const Controls& controls) {
    // The stick's full travel: up and left are its negative ends.
    const Sint16 fullNegative = -32768;
    const Sint16 fullPositive = 32767;
    JoystickPush push;
    switch (key) {
        case GAMEKEY_SELECT:
            push.button = controls.select[0];
            break;
        case GAMEKEY_MENU:
            push.button = controls.menu[0];
            break;
        case GAMEKEY_UP:
            push.axisY = fullNegative;
            break;
        case GAMEKEY_DOWN:
            push.axisY = fullPositive;
            break;
        case GAMEKEY_LEFT:
            push.axisX = fullNegative;
            break;
        case GAMEKEY_RIGHT:
            push.axisX = fullPositive;
            break;
        default:
            break;
    }
    return push;
}

Input::~Input() = default;

void Input::SetControls(const Controls& newControls) {
    controls = newControls;
}

void Input::HandleButton(Uint8 button, InputAction* action) {
    device = INPUT_DEVICE_PAD;
    // Releases do nothing, so a held button never repeats; buttons given no
    // meaning do nothing either.
    if (button == controls.select[0] || button == controls.select[1]) {
        key = GAMEKEY_SELECT;
    } else if (button == controls.up) {
        key = GAMEKEY_UP;
    } else if (button == controls.down) {
        key = GAMEKEY_DOWN;
    } else if (button == controls.left) {
        key = GAMEKEY_LEFT;
    } else if (button == controls.right) {
        key = GAMEKEY_RIGHT;
    } else if (button == controls.menu[0] || button == controls.menu[1]) {
        key = GAMEKEY_MENU;
    } else if (button == controls.volumeDown) {
        *action = INPUT_ACTION_VOLUME_DOWN;
    } else if (button == controls.volumeUp) {
        *action = INPUT_ACTION_VOLUME_UP;
    }
}

namespace {

// A field's value as an integer, without loading it as its enum type where
// it is one (SDL 1.2's; the browser's SDL declares plain integers).
template <class T>
long RawValue(const T& field) {
    if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw;
        std::memcpy(&raw, &field, sizeof raw);
        return static_cast<long>(raw);
    } else {
        return static_cast<long>(field);
    }
}

}  // namespace

void Input::HandleKey(const SDL_keysym& keysym, InputAction* action) {
    // The key and its modifiers are read as the integers they are: an event
    // may carry any value there (a newer library's key, a garbled event),
    // which the enum types cannot hold.
    const long sym = RawValue(keysym.sym);
    const long mod = RawValue(keysym.mod);
    device = INPUT_DEVICE_KEYBOARD;
    if (sym == SDLK_LALT || sym == SDLK_RALT) {
        altLast = true;
        framesSinceAlt = 0;
        return;
    }
    // Alt+Enter is the desktop's fullscreen chord, never a choice in the
    // game, also when the library lost the Alt (ALT_CHORD_FRAMES).
    const bool chord = (mod & KMOD_ALT) || (altLast && framesSinceAlt <= ALT_CHORD_FRAMES);
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && chord) {
        *action = INPUT_ACTION_FULLSCREEN;
        return;
    }
    altLast = false;
    if (const KeyBinding* binding = keys.Find(sym)) {
        if (binding->gameKey != GAMEKEY_NONE) {
            key = binding->gameKey;
        }
        *action = binding->action;
    }
}

void Input::HandleHat(Uint8 value) {
    // A d-pad moves like the stick: one step per push, a held direction does
    // not repeat, and in a diagonal the vertical direction wins.
    const Uint8 pushed = value & ~hatLast;
    hatLast = value;
    if (pushed) {
        device = INPUT_DEVICE_PAD;
    }
    if (pushed & SDL_HAT_LEFT) {
        key = GAMEKEY_LEFT;
    }
    if (pushed & SDL_HAT_RIGHT) {
        key = GAMEKEY_RIGHT;
    }
    if (pushed & SDL_HAT_UP) {
        key = GAMEKEY_UP;
    }
    if (pushed & SDL_HAT_DOWN) {
        key = GAMEKEY_DOWN;
    }
}

void Input::BeginFrame() {
    hoverThisFrame = false;
    clickThisFrame = false;
    windowSettling = std::max(0, windowSettling - 1);
    framesSinceAlt = std::min(framesSinceAlt + 1, ALT_CHORD_FRAMES + 1);
    key = GAMEKEY_NONE;
    touchReleased = false;
}

void Input::NoteTouch() {
    touchNoted = true;
    device = INPUT_DEVICE_TOUCH;
}

InputAction Input::HandleEvent(const SDL_Event& event) {
    InputAction action = INPUT_ACTION_NONE;
    switch (event.type) {
        case SDL_MOUSEMOTION:
            // A finger is down while it moves, or about to come down; a
            // mouse may hover.
            if (!touchDown && !(event.motion.state & SDL_BUTTON(SDL_BUTTON_LEFT)) &&
                !FingerSays(event.motion.which) && windowSettling == 0) {
                hoverThisFrame = true;
                device = INPUT_DEVICE_MOUSE;
            }
            if (view.Identity()) {
                touchX = event.motion.x;
                touchY = event.motion.y;
            } else {
                // Off the picture (a border, or past its edge) the finger keeps
                // its last place on it, and a press there does nothing.
                int x = 0;
                int y = 0;
                pointerInside = view.ToGame(event.motion.x, event.motion.y, &x, &y);
                if (pointerInside) {
                    touchX = x;
                    touchY = y;
                }
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Only the primary button is a finger: wheel notches arrive as
            // buttons 4 and 5 and must not start a level or pass the credits.
            // The press position is not used, the last motion is.
            if (event.button.button == SDL_BUTTON_LEFT) {
                // A desktop's mouse, rested or not, unless something says
                // a finger.
                device = FingerSays(event.button.which) ? INPUT_DEVICE_TOUCH : INPUT_DEVICE_MOUSE;
                clickThisFrame = device == INPUT_DEVICE_MOUSE;
                touchNoted = false;
                if (!view.Identity()) {
                    int x = 0;
                    int y = 0;
                    pointerInside = view.ToGame(event.button.x, event.button.y, &x, &y);
                }
                if (pointerInside) {
                    touchDown = true;
                }
            } else if (event.button.button == SDL_BUTTON_RIGHT) {
                // A desktop player's way to pause and back out, without a pad.
                key = GAMEKEY_MENU;
                device = FingerSays(event.button.which) ? INPUT_DEVICE_TOUCH : INPUT_DEVICE_MOUSE;
                clickThisFrame = device == INPUT_DEVICE_MOUSE;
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
            HandleButton(event.jbutton.button, &action);
            break;
        case SDL_KEYDOWN:
            HandleKey(event.key.keysym, &action);
            break;
        case SDL_JOYHATMOTION:
            if (event.jhat.hat == 0) {
                HandleHat(event.jhat.value);
            }
            break;
        case SDL_ACTIVEEVENT:
            // The mouse merely leaving the window is not a reason to pause.
            if (event.active.gain == 0 &&
                (event.active.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)) != 0) {
                action = INPUT_ACTION_FOCUS_LOST;
            }
            break;
        case SDL_QUIT:
            return INPUT_ACTION_QUIT;
        default:
            break;
    }
    return action;
}

void Input::HandleAxis(Sint16 value, Sint16& latch, GameKey negativeKey, GameKey positiveKey) {
    if (value > AXIS_FIRE) {
        // Fires once per push; a latch on the far side counts as re-armed,
        // so a throw from one side to the other fires at once.
        if (latch <= AXIS_REARM) {
            key = positiveKey;
            device = INPUT_DEVICE_PAD;
            latch = value;
        }
    } else if (value < -AXIS_FIRE) {
        if (latch >= -AXIS_REARM) {
            key = negativeKey;
            device = INPUT_DEVICE_PAD;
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
