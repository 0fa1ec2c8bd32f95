// Drives Input with random frames of random SDL events and stick readings and
// holds it to a small model of the rules: what each event does, when the stick
// fires, the touch state the screens read, and which device the player is
// taken to be using.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "input.h"

namespace {

// The step is the loop index in LLVMFuzzerTestOneInput, counted from 0, so a report points at the
// operation after which the two sides disagreed. The abort is what makes libFuzzer keep the input
// as a crash.
void Check(bool ok, const char* what, int step) {
    if (!ok) {
        std::fprintf(stderr, "input_fuzz: step %d: %s\n", step, what);
        std::abort();
    }
}

// Takes an int rather than a GameKey so that a value outside the enumerators can be passed in and
// refused.
bool IsGameKey(int key) {
    switch (key) {
        case GAMEKEY_NONE:
        case GAMEKEY_UP:
        case GAMEKEY_DOWN:
        case GAMEKEY_LEFT:
        case GAMEKEY_RIGHT:
        case GAMEKEY_MENU:
        case GAMEKEY_SELECT:
            return true;
        default:
            return false;
    }
}

// One stick axis as a player feels it: a push fires when it passes the fire
// threshold, and the same side cannot fire again until the stick has come back
// into the re-arm band. Pushing to the other side is a new push.
struct AxisModel {
    // The side that fired last and has not been re-armed. It outlives the frame, since a stick may
    // be held over for many of them.
    enum Held { HELD_NONE, HELD_NEGATIVE, HELD_POSITIVE };
    Held held = HELD_NONE;

    // The key this reading fires, or GAMEKEY_NONE.
    GameKey Read(Sint16 value, GameKey negativeKey, GameKey positiveKey) {
        // The threshold itself does not fire: AXIS_FIRE gives no key, AXIS_FIRE + 1 does.
        if (value > Input::AXIS_FIRE) {
            if (held == HELD_POSITIVE) {
                return GAMEKEY_NONE;
            }
            // Overwrites HELD_NEGATIVE too, so a stick thrown from one side straight to the other
            // fires without a reading in the re-arm band.
            held = HELD_POSITIVE;
            return positiveKey;
        }
        if (value < -Input::AXIS_FIRE) {
            if (held == HELD_NEGATIVE) {
                return GAMEKEY_NONE;
            }
            held = HELD_NEGATIVE;
            return negativeKey;
        }
        // Both ends of the band count as inside. Between the band and the fire threshold nothing
        // changes: AXIS_FIRE + 1, AXIS_REARM + 1, AXIS_FIRE + 1 fires once, but with AXIS_REARM as
        // the middle reading it fires twice.
        if (value >= -Input::AXIS_REARM && value <= Input::AXIS_REARM) {
            held = HELD_NONE;
        }
        return GAMEKEY_NONE;
    }
};

// The expected state of an Input, changed by the same calls in the same order. The key, the
// release, the hover and the click last one frame; the held touch, its position, the hat, the axes
// and the device carry over.
struct InputModel {
    GameKey key = GAMEKEY_NONE;
    int touchX = -1;
    int touchY = -1;
    bool touchDown = false;
    bool touchReleased = false;
    Uint8 hat = SDL_HAT_CENTERED;
    AxisModel axisX;
    AxisModel axisY;
    // The device in use: what moved or pressed last. A motion without a
    // held button is a hovering mouse, a left or right press a mouse's
    // click, unless a finger is in evidence: announced by the page, SDL2's
    // number for a finger's events, or a touch-only device; then it is a
    // finger's. Motions in the frames after a new window are its own.
    InputDevice device = INPUT_DEVICE_PAD;
    bool hover = false;
    bool click = false;
    bool fingerAnnounced = false;
    bool touchOnly = false;
    int windowFrames = 0;  // frames, this one included, the new window's motions last
    // Alt+Enter: an Alt the last key down, this many frames ago.
    bool altLast = false;
    // Read only while altLast is set, and setting that resets this to 0, so the starting value
    // never decides anything.
    int framesSinceAlt = 1000;

    // Must run once per frame, before its events: it drops what belonged to the last frame and
    // moves both frame counters on.
    void BeginFrame() {
        key = GAMEKEY_NONE;
        touchReleased = false;
        hover = false;
        click = false;
        if (windowFrames > 0) {
            --windowFrames;
        }
        ++framesSinceAlt;
    }

    // The announcement stays in force across frames until a left press uses it up; a motion or a
    // right press leaves it standing.
    void NoteTouch() {
        fingerAnnounced = true;
        device = INPUT_DEVICE_TOUCH;
    }

    // The extra one pays for the current frame, as BeginFrame counts down before a frame's events
    // arrive. With a settle time of 2 the count runs 3, 2, 1, 0: motions are ignored for the rest
    // of this frame and for the next two.
    void NoteWindowChange() { windowFrames = Input::WINDOW_SETTLE_FRAMES + 1; }

    bool Finger(Uint8 which) const {
        return touchOnly || fingerAnnounced || which == Input::SDL2_TOUCH_MOUSE;
    }

    // A hover or click stops counting when another device takes over later in the same frame, for
    // example when a key goes down after the mouse moved.
    bool PointerUsed() const { return (hover || click) && device == INPUT_DEVICE_MOUSE; }

    // Applies one event to the model and returns the action Input::HandleEvent has to return for
    // it. Volume, full screen, focus and quit are reported only through the return value and leave
    // the key alone.
    InputAction Event(const SDL_Event& event) {
        switch (event.type) {
            case SDL_MOUSEMOTION:
                if (!touchDown && !(event.motion.state & SDL_BUTTON(SDL_BUTTON_LEFT)) &&
                    !Finger(event.motion.which) && windowFrames == 0) {
                    hover = true;
                    device = INPUT_DEVICE_MOUSE;
                }
                // The position follows a motion even when it is no hover: during a drag, from a
                // finger, or while a new window settles.
                touchX = event.motion.x;
                touchY = event.motion.y;
                return INPUT_ACTION_NONE;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT) {
                    touchDown = true;
                    // Finger has to be asked before the announcement is cleared below, or the very
                    // press that was announced would be taken for a mouse click.
                    device = Finger(event.button.which) ? INPUT_DEVICE_TOUCH : INPUT_DEVICE_MOUSE;
                    // Assigned, not accumulated: a finger's press takes back a mouse click made
                    // earlier in the same frame.
                    click = device == INPUT_DEVICE_MOUSE;
                    fingerAnnounced = false;
                } else if (event.button.button == SDL_BUTTON_RIGHT) {
                    key = GAMEKEY_MENU;
                    device = Finger(event.button.which) ? INPUT_DEVICE_TOUCH : INPUT_DEVICE_MOUSE;
                    click = device == INPUT_DEVICE_MOUSE;
                }
                return INPUT_ACTION_NONE;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT) {
                    // A release needs a press before it, and once seen it lasts for the frame.
                    // Down, up, up: the first up sets it, and the second finds touchDown false but
                    // keeps it.
                    touchReleased = touchReleased || touchDown;
                    touchDown = false;
                }
                return INPUT_ACTION_NONE;
            case SDL_JOYBUTTONDOWN:
                // Comes before the button is looked at, so a button without a function still makes
                // the pad the device in use.
                device = INPUT_DEVICE_PAD;
                switch (event.jbutton.button) {
                    case 1:
                    case 6:
                        key = GAMEKEY_MENU;
                        return INPUT_ACTION_NONE;
                    case 2:
                        key = GAMEKEY_SELECT;
                        return INPUT_ACTION_NONE;
                    case 4:
                        return INPUT_ACTION_VOLUME_DOWN;
                    case 5:
                        return INPUT_ACTION_VOLUME_UP;
                    default:
                        return INPUT_ACTION_NONE;
                }
            case SDL_JOYHATMOTION: {
                // Hats other than the first change neither the stored position nor the device.
                if (event.jhat.hat != 0) {
                    return INPUT_ACTION_NONE;
                }
                // Each direction fires when it joins the hat's position.
                const Uint8 before = hat;
                hat = event.jhat.value;
                // Only bits that were not set before count, so letting the hat go does not claim
                // the device. The value is a raw byte here, and a bit outside the four directions
                // claims the device without giving a key.
                if (hat & ~before) {
                    device = INPUT_DEVICE_PAD;
                }
                // The order decides when two directions join at once, because the later one
                // overwrites the key. Centred to left and up together gives GAMEKEY_UP; left to
                // left and up also gives GAMEKEY_UP, as left was already there.
                const GameKey order[] = {GAMEKEY_LEFT, GAMEKEY_RIGHT, GAMEKEY_UP, GAMEKEY_DOWN};
                const Uint8 bits[] = {SDL_HAT_LEFT, SDL_HAT_RIGHT, SDL_HAT_UP, SDL_HAT_DOWN};
                for (int i = 0; i < 4; ++i) {
                    if ((hat & bits[i]) && !(before & bits[i])) {
                        key = order[i];
                    }
                }
                return INPUT_ACTION_NONE;
            }
            case SDL_KEYDOWN: {
                int sym = 0;
                int mod = 0;
                // The event's bytes are random, so these enum fields can hold numbers that are no
                // enumerator. Copying the bytes into an int avoids reading such a value through
                // the enum type.
                std::memcpy(&sym, &event.key.keysym.sym, sizeof sym);
                std::memcpy(&mod, &event.key.keysym.mod, sizeof mod);
                device = INPUT_DEVICE_KEYBOARD;
                if (sym == SDLK_LALT || sym == SDLK_RALT) {
                    altLast = true;
                    framesSinceAlt = 0;
                    return INPUT_ACTION_NONE;
                }
                // Either the event's own modifier or a recent Alt makes the chord. The return
                // comes before altLast is cleared, so a second Enter still inside the window asks
                // for full screen again.
                if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) &&
                    ((mod & KMOD_ALT) || (altLast && framesSinceAlt <= Input::ALT_CHORD_FRAMES))) {
                    return INPUT_ACTION_FULLSCREEN;
                }
                // Any other key down ends the chord, so Alt, then A, then Enter is a plain select.
                // An Enter that comes too long after Alt lands here as well.
                altLast = false;
                switch (sym) {
                    case SDLK_UP:
                    case SDLK_w:
                        key = GAMEKEY_UP;
                        return INPUT_ACTION_NONE;
                    case SDLK_DOWN:
                    case SDLK_s:
                        key = GAMEKEY_DOWN;
                        return INPUT_ACTION_NONE;
                    case SDLK_LEFT:
                    case SDLK_a:
                        key = GAMEKEY_LEFT;
                        return INPUT_ACTION_NONE;
                    case SDLK_RIGHT:
                    case SDLK_d:
                        key = GAMEKEY_RIGHT;
                        return INPUT_ACTION_NONE;
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                    case SDLK_SPACE:
                    case SDLK_z:
                        key = GAMEKEY_SELECT;
                        return INPUT_ACTION_NONE;
                    case SDLK_ESCAPE:
                    case SDLK_p:
                    case SDLK_BACKSPACE:
                        key = GAMEKEY_MENU;
                        return INPUT_ACTION_NONE;
                    case SDLK_PLUS:
                    case SDLK_EQUALS:
                    case SDLK_KP_PLUS:
                        return INPUT_ACTION_VOLUME_UP;
                    case SDLK_MINUS:
                    case SDLK_KP_MINUS:
                        return INPUT_ACTION_VOLUME_DOWN;
                    case SDLK_F11:
                        return INPUT_ACTION_FULLSCREEN;
                    default:
                        return INPUT_ACTION_NONE;
                }
            }
            case SDL_ACTIVEEVENT:
                // Only a loss of input focus or of the active state counts; losing just the mouse
                // focus gives no action.
                return event.active.gain == 0 &&
                               (event.active.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE))
                           ? INPUT_ACTION_FOCUS_LOST
                           : INPUT_ACTION_NONE;
            case SDL_QUIT:
                return INPUT_ACTION_QUIT;
            default:
                return INPUT_ACTION_NONE;
        }
    }

    // Both axes are read even when the first one fires, since each reading also updates what is
    // held. If both fire in one call the vertical key wins, and the horizontal push is spent: it
    // needs re-arming before it can fire again.
    void Axes(Sint16 x, Sint16 y) {
        const GameKey fromX = axisX.Read(x, GAMEKEY_LEFT, GAMEKEY_RIGHT);
        const GameKey fromY = axisY.Read(y, GAMEKEY_UP, GAMEKEY_DOWN);
        if (fromX != GAMEKEY_NONE) {
            key = fromX;
            device = INPUT_DEVICE_PAD;
        }
        if (fromY != GAMEKEY_NONE) {
            key = fromY;
            device = INPUT_DEVICE_PAD;
        }
    }
};

// Readings at and around both thresholds on both sides, where a slip of one
// would show, plus the ends of the range.
constexpr Sint16 edgeReadings[] = {
    0,
    1,
    -1,
    Input::AXIS_REARM,
    Input::AXIS_REARM + 1,
    -Input::AXIS_REARM,
    -Input::AXIS_REARM - 1,
    Input::AXIS_FIRE,
    Input::AXIS_FIRE + 1,
    -Input::AXIS_FIRE,
    -Input::AXIS_FIRE - 1,
    23000,
    -23000,
    32767,
    -32767,
    -32768,
};

// About half the readings come from the edge table, as random 16-bit values would seldom land
// exactly on a threshold.
Sint16 Reading(FuzzedDataProvider& provider) {
    if (provider.ConsumeBool()) {
        return provider.PickValueInArray(edgeReadings);
    }
    return provider.ConsumeIntegral<Sint16>();
}

// The types the game looks at and their neighbours;
// any other type byte comes straight from the input.
constexpr Uint8 likelyTypes[] = {
    SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP,
    SDL_QUIT,        SDL_KEYDOWN,         SDL_KEYUP,         SDL_JOYAXISMOTION, SDL_JOYHATMOTION,
    SDL_ACTIVEEVENT,
};

SDL_Event RandomEvent(FuzzedDataProvider& provider) {
    SDL_Event event;
    // ConsumeBytes returns fewer bytes than asked for when the input runs short; the zeros stand
    // in for the rest, so the event never holds indeterminate memory.
    std::memset(&event, 0, sizeof event);
    // Every field of every member random, whatever the type says.
    const std::vector<uint8_t> bytes = provider.ConsumeBytes<uint8_t>(sizeof event);
    if (!bytes.empty()) {
        std::memcpy(&event, bytes.data(), bytes.size());
    }
    // Set after the copy, which would otherwise overwrite the chosen type.
    event.type = provider.ConsumeBool() ? provider.PickValueInArray(likelyTypes)
                                        : provider.ConsumeIntegral<Uint8>();
    return event;
}

constexpr GameKey screenKeys[] = {GAMEKEY_NONE,  GAMEKEY_UP,   GAMEKEY_DOWN,  GAMEKEY_LEFT,
                                  GAMEKEY_RIGHT, GAMEKEY_MENU, GAMEKEY_SELECT};

// The operations one input byte can choose between. They are numbered from 0 without gaps, and
// STEP__LAST has to stay equal to the last one, or the draw in the main loop would miss a step.
enum Step {
    STEP_FRAME,
    STEP_EVENT,
    STEP_AXES,
    STEP_SET_KEY,
    STEP_NOTE_TOUCH,
    STEP_TOUCH_ONLY,
    STEP_WINDOW_CHANGE,
    STEP__LAST = STEP_WINDOW_CHANGE
};

}  // namespace

// Each run starts from a fresh Input and a fresh model, so a failing input replays by itself.
// Every step is applied to both sides and the visible state is compared right after it, which ties
// a difference to the step that caused it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    Input* pInput = new Input();
    InputModel model;
    // A second record of the last motion, kept apart from the model, so that a mistake in the
    // model's own position handling shows up too.
    bool moved = false;
    int lastX = -1;
    int lastY = -1;

    // Choosing a step uses up at least one byte, so the loop ends with the input at the latest.
    for (int step = 0; step < 10000 && provider.remaining_bytes() > 0; ++step) {
        bool released = false;
        switch (static_cast<Step>(provider.ConsumeIntegralInRange<int>(0, STEP__LAST))) {
            case STEP_FRAME:
                pInput->BeginFrame();
                model.BeginFrame();
                break;
            case STEP_EVENT: {
                const SDL_Event event = RandomEvent(provider);
                const InputAction action = pInput->HandleEvent(event);
                Check(action == model.Event(event), "the event asked for another action", step);
                if (event.type == SDL_MOUSEMOTION) {
                    moved = true;
                    lastX = event.motion.x;
                    lastY = event.motion.y;
                }
                // Only the primary button lifts a finger.
                released =
                    event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT;
                break;
            }
            case STEP_AXES: {
                const Sint16 x = Reading(provider);
                // Drawn in a statement of its own: as two arguments of one call the readings could
                // be taken in either order, and the same input could mean different things under
                // different compilers.
                const Sint16 y = Reading(provider);
                pInput->HandleAxes(x, y);
                model.Axes(x, y);
                break;
            }
            case STEP_SET_KEY: {
                const GameKey key = provider.PickValueInArray(screenKeys);
                pInput->SetKey(key);
                // A key set by a screen is not a press, so the device in use stays as it was.
                model.key = key;
                break;
            }
            case STEP_NOTE_TOUCH:
                pInput->NoteTouch();
                model.NoteTouch();
                break;
            case STEP_TOUCH_ONLY: {
                const bool on = provider.ConsumeBool();
                pInput->SetTouchOnly(on);
                model.touchOnly = on;
                break;
            }
            case STEP_WINDOW_CHANGE:
                pInput->NoteWindowChange();
                model.NoteWindowChange();
                break;
        }

        // Runs before the comparison with the model so that a value that is no key at all gets its
        // own message.
        Check(IsGameKey(pInput->Key()), "a key outside the GameKey values", step);
        Check(pInput->Key() == model.key,
              "the key differs (a held stick fired again, or an event was misread)", step);
        Check(!released || !pInput->TouchDown(), "a touch is still held after a release", step);
        Check(pInput->TouchDown() == model.touchDown, "the held state differs", step);
        Check(pInput->TouchReleased() == model.touchReleased, "the release differs", step);
        Check(pInput->TouchX() == (moved ? lastX : -1) && pInput->TouchY() == (moved ? lastY : -1),
              "the touch position is not the last motion's", step);
        Check(pInput->TouchX() == model.touchX && pInput->TouchY() == model.touchY,
              "the touch position differs", step);
        Check(pInput->Device() == model.device, "the device in use differs", step);
        Check(pInput->PointerUsed() == model.PointerUsed(), "the pointer's use differs", step);
    }
    delete pInput;
    return 0;
}
