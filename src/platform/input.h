// Turns the SDL event queue and the stick of joystick 0 into one logical key
// per frame and a touch state. SDL stays outside: events, axis readings and
// the frame boundaries are handed in, so every rule can be tested without a device.
#ifndef DUSKLICK_INPUT_H
#define DUSKLICK_INPUT_H

#include <string>
#include <vector>

#include "SDL.h"

// The one logical key of a frame. 6..9 are never produced.
enum GameKey {
    GAMEKEY_NONE = 0,
    GAMEKEY_UP = 1,
    GAMEKEY_DOWN = 2,
    GAMEKEY_LEFT = 3,
    GAMEKEY_RIGHT = 4,
    GAMEKEY_MENU = 5,
    GAMEKEY_SELECT = 10,
};

// What an event asks of the shell beyond the key and the touch state; acted on at once.
enum InputAction {
    INPUT_ACTION_NONE = 0,
    INPUT_ACTION_VOLUME_DOWN,
    INPUT_ACTION_VOLUME_UP,
    INPUT_ACTION_QUIT,
    INPUT_ACTION_FOCUS_LOST,  // the window was iconified or lost the input focus
    INPUT_ACTION_FULLSCREEN,  // F11 or Alt+Enter: fullscreen on or off
};

// What the player used last, so that prompts name it and a mouse player sees
// a pointer. The pad until anything else is used: a pad player sees the game
// as it always was.
enum InputDevice {
    INPUT_DEVICE_PAD = 0,
    INPUT_DEVICE_KEYBOARD = 1,
    INPUT_DEVICE_MOUSE = 2,
    INPUT_DEVICE_TOUCH = 3,
    INPUT_DEVICE_COUNT = 4,
};

// Which joystick buttons and axes do what. The defaults are the handheld's;
// a pad's may be set in the settings file.
struct Controls {
    static constexpr int MAX_BUTTONS = 32;
    static constexpr int NO_BUTTON = -1;
    int select[2] = {2, 2};  // the "B" of the on-screen texts
    int menu[2] = {1, 6};
    int volumeDown = 4;
    int volumeUp = 5;
    int axisX = 0;
    int axisY = 1;
    // A d-pad that reports buttons rather than a hat.
    int up = NO_BUTTON;
    int down = NO_BUTTON;
    int left = NO_BUTTON;
    int right = NO_BUTTON;

    // A pad handed over as an SDL2 game controller numbers its buttons A, B,
    // X, Y, Back, Guide, Start, the sticks' presses, the shoulders, then the
    // d-pad: A and B select, Start and Back open the menu, the shoulders set
    // the volume.
    static Controls InControllerOrder();
};

// What a key of the keyboard gives a desktop or browser player: a game key,
// or an action the shell takes at once (the volume). Like a pad's button, a
// key acts when it goes down; a held key does not repeat, as a held stick
// does not. F11, and Alt+Enter, toggle fullscreen.
struct KeyBinding {
    SDLKey key;
    GameKey gameKey;
    InputAction action;
};
extern const KeyBinding keyboardKeys[];
extern const int KEYBOARD_KEY_COUNT;

// The keyboard as the player set it up: the table above, with any game key
// or volume action given keys of the player's choice in place of its own.
class KeyMap {
  public:
    // Switches fullscreen whatever the player binds, as Alt+Enter does.
    static constexpr SDLKey FULLSCREEN_KEY = SDLK_F11;

    KeyMap();
    // From now on exactly keys give gameKey (or action), no longer its
    // defaults; FULLSCREEN_KEY among them keeps its own meaning.
    void Bind(GameKey gameKey, InputAction action, const std::vector<SDLKey>& keys);
    // What key gives, or null.
    const KeyBinding* Find(long key) const;
    // The key a name in the settings file stands for ("up", "return", "a",
    // "f11", "kp_plus", ...); SDLK_UNKNOWN for a name the game does not know.
    static SDLKey FromName(const std::string& name);

  private:
    std::vector<KeyBinding> bindings;
};

// How a joystick gives one key: a button pressed, or the stick pushed all the
// way one side. A key no joystick gives is neither.
struct JoystickPush {
    int button = Controls::NO_BUTTON;
    Sint16 axisX = 0;
    Sint16 axisY = 0;
};

// Where the game's 320 x 240 picture lies in a larger window (a whole
// factor, or a size between whole factors that it is filled to, and an
// offset), so that a pointer position maps to a game pixel.
struct View {
    int factor = 1;
    int offsetX = 0;
    int offsetY = 0;
    // The picture's size when it is filled (FillMap), 0 when the factor says it.
    int fillWidth = 0;
    int fillHeight = 0;
    bool Identity() const {
        return factor == 1 && fillWidth == 0 && fillHeight == 0 && offsetX == 0 && offsetY == 0;
    }
    int PictureWidth() const;
    int PictureHeight() const;
    // The game pixel under window position (wx, wy), the one the middle of
    // that window pixel shows most of; false outside the picture.
    bool ToGame(int wx, int wy, int* x, int* y) const;
};

class Input {
  public:
    // A push fires past this magnitude...
    static constexpr Sint16 AXIS_FIRE = 27096;
    // ...and the axis is re-armed once it comes back within this one.
    static constexpr Sint16 AXIS_REARM = 18903;
    // How much one press of a volume button changes the volume.
    static constexpr int VOLUME_STEP = 20;
    // A mouse left still this many frames (three seconds) is put down: its
    // pointer hides until it moves or clicks again.
    static constexpr int MOUSE_IDLE_FRAMES = 75;
    // SDL2 gives the mouse events it makes of a finger the mouse number
    // SDL_TOUCH_MOUSEID, which the compatibility library hands on cut to
    // SDL 1.2's eight bits; the classic library numbers every mouse 0.
    static constexpr Uint8 SDL2_TOUCH_MOUSE = 0xff;
    // A new window (fullscreen on or off) brings motions of its own: the
    // pointer found under it, the classic library's move to the middle of a
    // fullscreen one. Those of the frame it opens in and of this many after
    // it move the pointer's place, never the device in use.
    static constexpr int WINDOW_SETTLE_FRAMES = 2;
    // An Enter this many frames after an Alt went down, with no other key
    // between, is still Alt+Enter: a window changing under a held Alt can
    // make the library give it up before the Enter comes.
    static constexpr int ALT_CHORD_FRAMES = 12;

    Input();
    virtual ~Input();

    // The other way round from reading: the push that gives key with these
    // controls, for whatever plays the game through its joystick events.
    static JoystickPush PushFor(GameKey key, const Controls& controls = Controls());

    void SetControls(const Controls& controls);
    void SetKeys(const KeyMap& newKeys) { keys = newKeys; }
    const Controls& GetControls() const { return controls; }
    // A scaled or centred picture: pointer positions are mapped back to the
    // game, and presses outside the picture do nothing.
    void SetView(const View& newView) { view = newView; }

    // Forgets the last frame's key and release.
    void BeginFrame();
    // The event pass, one event at a time, in queue order.
    InputAction HandleEvent(const SDL_Event& event);
    // The stick pass, after the events: axis 0 (horizontal), axis 1 (vertical).
    void HandleAxes(Sint16 axisX, Sint16 axisY);
    // A screen may turn the frame into another key (a touch release on a button).
    void SetKey(GameKey newKey) { key = newKey; }

    // A touch screen in a browser page: the page says a finger came, so the
    // motion and press that it sends for it next are a finger's.
    void NoteTouch();
    // A device whose pointer is only ever a finger (the settings' "pointer
    // touch"): every press and move is a finger's.
    void SetTouchOnly(bool on) { touchOnly = on; }
    // The window was opened anew (WINDOW_SETTLE_FRAMES).
    void NoteWindowChange() { windowSettling = WINDOW_SETTLE_FRAMES + 1; }
    // The device used last, this frame's events included. SDL reports a
    // touch screen as a mouse, so a press or move is a finger's only on
    // evidence: the page's word (NoteTouch), SDL2's number for a finger's
    // events (SDL2_TOUCH_MOUSE), or SetTouchOnly. Otherwise it is the
    // mouse's, resting or not.
    InputDevice Device() const { return device; }
    // The mouse moved with no button held or was clicked this frame, and is
    // still the device in use at its end: its pointer shows.
    bool PointerUsed() const {
        return (hoverThisFrame || clickThisFrame) && device == INPUT_DEVICE_MOUSE;
    }

    GameKey Key() const { return key; }
    int TouchX() const { return touchX; }
    int TouchY() const { return touchY; }
    bool TouchDown() const { return touchDown; }
    bool TouchReleased() const { return touchReleased; }

  private:
    void HandleAxis(Sint16 value, Sint16& latch, GameKey negativeKey, GameKey positiveKey);
    void HandleHat(Uint8 value);
    void HandleButton(Uint8 button, InputAction* action);
    void HandleKey(const SDL_keysym& keysym, InputAction* action);
    // Whether a press or move of the mouse number which is a finger's.
    bool FingerSays(Uint8 which) const {
        return touchOnly || touchNoted || which == SDL2_TOUCH_MOUSE;
    }

    Controls controls;
    KeyMap keys;
    View view;
    bool pointerInside = true;
    Uint8 hatLast = SDL_HAT_CENTERED;
    GameKey key = GAMEKEY_NONE;
    int touchX = -1;
    int touchY = -1;
    bool touchDown = false;
    bool touchReleased = false;
    Sint16 axisLatchX = 0;
    Sint16 axisLatchY = 0;
    InputDevice device = INPUT_DEVICE_PAD;
    bool hoverThisFrame = false;
    bool clickThisFrame = false;
    bool touchNoted = false;
    bool touchOnly = false;
    // Frames, this one included, whose motions are still the new window's.
    int windowSettling = 0;
    // An Alt was the last key down, and how many frames ago (capped).
    bool altLast = false;
    int framesSinceAlt = ALT_CHORD_FRAMES + 1;
};

#endif
