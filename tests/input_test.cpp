/*
 * Checks how Input turns SDL events and stick positions into one key per frame, an action per
 * event, a touch position and the device last used. Events are built by hand and passed straight
 * in, so the tests open neither a window nor a joystick. A frame runs in a fixed order:
 * BeginFrame, HandleEvent for what arrived, HandleAxes where the stick matters, then the getters.
 * What must outlast a frame, such as a pushed stick, a held touch or a recent Alt, is tested by
 * beginning several frames on one Input. Most behaviour is written as tables of input and expected
 * result, so a new rule usually means a new row.
 */
#include "input.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The state is derived from the type, so passing SDL_JOYBUTTONUP is enough to make a consistent
// release. The event comes from joystick number 0.
SDL_Event JoyButton(Uint8 button, Uint8 type = SDL_JOYBUTTONDOWN) {
    SDL_Event event = {};
    event.type = type;
    event.jbutton.type = type;
    event.jbutton.which = 0;
    event.jbutton.button = button;
    event.jbutton.state = type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

// The held-button state and the mouse number stay 0, so this is a plain mouse hovering. A test
// that needs a drag or a finger sets motion.state or motion.which on the result.
SDL_Event MouseMotion(Uint16 x, Uint16 y) {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// Made without coordinates on purpose of the caller: it always carries (7, 9), so a test that
// cares where the press itself lands must overwrite button.x and button.y, as the scaled view's
// test does.
SDL_Event MouseButton(Uint8 type, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event event = {};
    event.type = type;
    event.button.button = button;
    // A position different from the last motion: the game must not read it.
    event.button.x = 7;
    event.button.y = 9;
    return event;
}

// Everything but the type is zero. An SDL_ACTIVEEVENT made this way has gain 0 but names no kind
// of focus in its state, so it must not be reported as a lost focus.
SDL_Event OfType(Uint8 type) {
    SDL_Event event = {};
    event.type = type;
    return event;
}

// One frame with only the stick moving.
GameKey StickFrame(Input& input, Sint16 x, Sint16 y) {
    // Beginning the frame clears the key of the frame before, so the key returned is this frame's
    // alone. Whether an axis has already fired is remembered inside Input and carries over to the
    // next call.
    input.BeginFrame();
    input.HandleAxes(x, y);
    return input.Key();
}

// The two lists run side by side: keys[i] is what frames[i] must yield, given all the frames
// before it in the same case.
struct StickCase {
    const char* name;
    std::vector<std::pair<Sint16, Sint16>> frames;  // (axis 0, axis 1) per frame
    std::vector<GameKey> keys;                      // the key of each frame
};

// Holds no state of its own. The Input is created in the test body, so a stick left pushed at the
// end of one case can't affect the next.
class StickTest : public ::testing::TestWithParam<StickCase> {};

TEST_P(StickTest, FramesYieldKeys) {
    const StickCase& c = GetParam();
    // This has to be an ASSERT: the loop indexes keys by a position in frames, and going on with a
    // shorter list would read past its end.
    ASSERT_EQ(c.frames.size(), c.keys.size());
    Input input;
    for (size_t i = 0; i < c.frames.size(); ++i) {
        EXPECT_EQ(StickFrame(input, c.frames[i].first, c.frames[i].second), c.keys[i])
            << c.name << ", frame " << i;
    }
}

const GameKey N = GAMEKEY_NONE;
const GameKey U = GAMEKEY_UP;
const GameKey D = GAMEKEY_DOWN;
const GameKey L = GAMEKEY_LEFT;
const GameKey R = GAMEKEY_RIGHT;

// An axis fires once it passes 27096 in either direction, then stays silent until it is back
// within 18903. So 32767, 20000, 32767 gives one key, since 20000 is under the first limit but
// over the second, while 32767, 18903, 32767 gives two. Crossing straight to the opposite side
// fires without passing the centre. The rows also use -32768 on both axes, whose magnitude does
// not fit a Sint16.
INSTANTIATE_TEST_SUITE_P(
    Stick, StickTest,
    ::testing::Values(
        StickCase{
            "exactly at the threshold no key, one above fires", {{27096, 0}, {27097, 0}}, {N, R}},
        StickCase{"negative threshold mirrors", {{-27096, 0}, {-27097, 0}}, {N, L}},
        StickCase{"vertical axis: up is negative", {{0, -32768}, {0, 0}, {0, 32767}}, {U, N, D}},
        StickCase{"held right fires once",
                  {{32767, 0}, {32767, 0}, {30000, 0}, {32767, 0}},
                  {R, N, N, N}},
        StickCase{"eased back into the band does not re-arm",
                  {{32767, 0}, {20000, 0}, {32767, 0}},
                  {R, N, N}},
        StickCase{"back to exactly the re-arm value re-arms",
                  {{32767, 0}, {18903, 0}, {32767, 0}},
                  {R, N, R}},
        StickCase{"one step above the re-arm value keeps the latch",
                  {{32767, 0}, {18904, 0}, {32767, 0}},
                  {R, N, N}},
        StickCase{"thrown from full right to full left fires at once",
                  {{32767, 0}, {-32768, 0}, {32767, 0}},
                  {R, L, R}},
        StickCase{"diagonal up-right: the vertical key wins", {{32767, -32768}}, {U}},
        StickCase{
            "a latched axis does not hide the other one", {{32767, 0}, {32767, 32767}}, {R, D}},
        StickCase{"centred stick never fires", {{0, 0}, {-18903, 18903}, {0, 0}}, {N, N, N}}),
    [](const ::testing::TestParamInfo<StickCase>& info) {
        // GoogleTest does not accept spaces or punctuation in a test's name, so the index stands
        // in for the descriptive text: the first row is Case0. The text itself is printed when a
        // frame fails.
        return "Case" + std::to_string(info.index);
    });

// Each row fixes both results, so a volume button must also leave the key alone and a key's button
// must also report no action.
struct ButtonCase {
    Uint8 button;
    GameKey key;
    InputAction action;
};

// These are the bindings an Input has before SetControls is called. Buttons 1 and 6 both give the
// menu key. The unbound rows reach up to 255, the largest number a Uint8 can hold, so a button
// number may not be used as an index without a bound.
TEST(InputButtons, EachButtonDoesWhatItsRowSays) {
    const ButtonCase cases[] = {
        {0, N, INPUT_ACTION_NONE},
        {1, GAMEKEY_MENU, INPUT_ACTION_NONE},
        {2, GAMEKEY_SELECT, INPUT_ACTION_NONE},
        {3, N, INPUT_ACTION_NONE},
        {4, N, INPUT_ACTION_VOLUME_DOWN},
        {5, N, INPUT_ACTION_VOLUME_UP},
        {6, GAMEKEY_MENU, INPUT_ACTION_NONE},
        {7, N, INPUT_ACTION_NONE},
        {15, N, INPUT_ACTION_NONE},
        {255, N, INPUT_ACTION_NONE},
    };
    for (const ButtonCase& c : cases) {
        Input input;
        input.BeginFrame();
        // The cast matters for the message only: a Uint8 streams as a character, so button 4 would
        // print as a control code.
        EXPECT_EQ(input.HandleEvent(JoyButton(c.button)), c.action) << "button " << int(c.button);
        EXPECT_EQ(input.Key(), c.key) << "button " << int(c.button);
    }
}

// The releases are of things that do something when pressed: button 2 and Return select, and
// button 5 raises the volume. Taking a release for a press would therefore show up as a key or an
// action.
TEST(InputButtons, ReleasesAndOtherDevicesAreIgnored) {
    Input input;
    input.BeginFrame();
    SDL_Event key = OfType(SDL_KEYUP);
    key.key.keysym.sym = SDLK_RETURN;
    for (const SDL_Event& event :
         {JoyButton(2, SDL_JOYBUTTONUP), JoyButton(5, SDL_JOYBUTTONUP), key,
          OfType(SDL_JOYAXISMOTION), OfType(SDL_JOYHATMOTION), OfType(SDL_ACTIVEEVENT)}) {
        EXPECT_EQ(input.HandleEvent(event), INPUT_ACTION_NONE);
    }
    EXPECT_EQ(input.Key(), GAMEKEY_NONE);
    EXPECT_FALSE(input.TouchDown());
}

// Within a frame a later key replaces an earlier one. HandleAxes runs after the events, so a stick
// that fires has the last word, while one that yields no key leaves the button's key in place.
TEST(InputButtons, LastKeyOfTheFrameCountsAndTheStickOverridesButtons) {
    Input input;
    input.BeginFrame();
    input.HandleEvent(JoyButton(2));
    input.HandleEvent(JoyButton(1));
    EXPECT_EQ(input.Key(), GAMEKEY_MENU);
    input.HandleEvent(JoyButton(4));  // volume presses do not clear the key
    EXPECT_EQ(input.Key(), GAMEKEY_MENU);

    input.BeginFrame();
    input.HandleEvent(JoyButton(2));
    input.HandleAxes(32767, 0);
    EXPECT_EQ(input.Key(), GAMEKEY_RIGHT);

    // With the stick centred the button's key survives the stick pass.
    input.BeginFrame();
    input.HandleEvent(JoyButton(2));
    input.HandleAxes(0, 0);
    EXPECT_EQ(input.Key(), GAMEKEY_SELECT);
}

// Closing the window comes back only as HandleEvent's return value. A caller that looks at Key()
// alone would not notice it.
TEST(InputButtons, WindowCloseIsReported) {
    Input input;
    input.BeginFrame();
    EXPECT_EQ(input.HandleEvent(OfType(SDL_QUIT)), INPUT_ACTION_QUIT);
    EXPECT_EQ(input.Key(), GAMEKEY_NONE);
}

// A touch can complete with no known position. Input then reports -1 for both coordinates instead
// of the (7, 9) carried by the press, so whoever uses TouchReleased must be ready for a point
// outside the picture.
TEST(InputTouch, NoPositionBeforeTheFirstMotion) {
    Input input;
    input.BeginFrame();
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN));
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP));
    EXPECT_TRUE(input.TouchReleased());
    EXPECT_EQ(input.TouchX(), -1);
    EXPECT_EQ(input.TouchY(), -1);
}

// A release completes a touch only if its press was seen first. The motion before it gives a valid
// position, so the missing press is the one reason for nothing being reported.
TEST(InputTouch, ReleaseWithoutPressIsNotATouch) {
    Input input;
    input.BeginFrame();
    input.HandleEvent(MouseMotion(50, 60));
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP));
    EXPECT_FALSE(input.TouchReleased());
    EXPECT_FALSE(input.TouchDown());
}

// The touch follows the motions: pressed at (300, 200), dragged to (310, 230), and released there
// although the release event itself says (7, 9). TouchDown lasts from press to release across
// frames, whereas TouchReleased holds just for the frame in which the button went up.
TEST(InputTouch, PressHoldAndReleaseAcrossFrames) {
    Input input;
    input.BeginFrame();
    input.HandleEvent(MouseMotion(300, 200));
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN));
    EXPECT_TRUE(input.TouchDown());
    EXPECT_EQ(input.TouchX(), 300);
    EXPECT_EQ(input.TouchY(), 200);

    input.BeginFrame();  // held: still down, nothing released
    input.HandleEvent(MouseMotion(310, 230));
    EXPECT_TRUE(input.TouchDown());
    EXPECT_FALSE(input.TouchReleased());

    input.BeginFrame();
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP));
    EXPECT_FALSE(input.TouchDown());
    EXPECT_TRUE(input.TouchReleased());
    EXPECT_EQ(input.TouchX(), 310);
    EXPECT_EQ(input.TouchY(), 230);
    EXPECT_EQ(input.Key(), GAMEKEY_NONE);  // a touch is not a key by itself

    input.BeginFrame();  // the release lasts one frame; the position stays
    EXPECT_FALSE(input.TouchReleased());
    EXPECT_EQ(input.TouchX(), 310);
}

// A quick tap may begin and end between two frames. TouchDown is already false when the frame is
// looked at, so only TouchReleased tells that the tap happened.
TEST(InputTouch, PressAndReleaseInOneFrame) {
    Input input;
    input.BeginFrame();
    input.HandleEvent(MouseMotion(40, 120));
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN));
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP));
    EXPECT_TRUE(input.TouchReleased());
    EXPECT_FALSE(input.TouchDown());
}

// Only the primary button is a finger; the wheel's notches (buttons 4 and 5)
// and the other buttons neither press nor release a touch.
TEST(InputTouch, OnlyThePrimaryButtonTouches) {
    // SDL 1.2 reports a wheel notch as a press and release of button 4 or 5, which is why the
    // wheel arrives through the same events as a finger.
    for (Uint8 button :
         {SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT, SDL_BUTTON_WHEELUP, SDL_BUTTON_WHEELDOWN}) {
        Input input;
        input.BeginFrame();
        input.HandleEvent(MouseMotion(60, 120));
        input.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, button));
        EXPECT_FALSE(input.TouchDown()) << int(button);
        input.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, button));
        EXPECT_FALSE(input.TouchReleased()) << int(button);

        // A finger held while the wheel turns is still held, and lifts once.
        input.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN));
        // The other button's release has no press of its own here. It must not end the primary
        // button's touch, which would make a click out of a turn of the wheel during a drag.
        input.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, button));
        EXPECT_TRUE(input.TouchDown()) << int(button);
        EXPECT_FALSE(input.TouchReleased()) << int(button);
        input.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP));
        EXPECT_TRUE(input.TouchReleased()) << int(button);
    }
}

// The hat number defaults to the first one. The value is a set of direction bits, so
// SDL_HAT_RIGHTUP is SDL_HAT_RIGHT and SDL_HAT_UP together.
SDL_Event Hat(Uint8 value, Uint8 hat = 0) {
    SDL_Event event = {};
    event.type = SDL_JOYHATMOTION;
    event.jhat.hat = hat;
    event.jhat.value = value;
    return event;
}

// The d-pad moves like the stick: one key per push, none while held, the
// vertical direction winning a diagonal; only the first hat counts.
TEST(InputHat, OneStepPerPush) {
    struct Step {
        Uint8 value;
        Uint8 hat;
        GameKey key;
    };
    // The steps share one Input, so their order matters. Going from RIGHT to RIGHTUP adds just the
    // up bit and yields up; going on to UP adds no direction and yields nothing. The push on hat 1
    // must also leave no trace, or the same direction on hat 0 right after it would look held and
    // yield no key.
    const Step steps[] = {
        {SDL_HAT_RIGHT, 0, GAMEKEY_RIGHT},
        {SDL_HAT_RIGHT, 0, GAMEKEY_NONE},  // held (a repeated report)
        {SDL_HAT_CENTERED, 0, GAMEKEY_NONE},
        {SDL_HAT_RIGHT, 0, GAMEKEY_RIGHT},
        {SDL_HAT_RIGHTUP, 0, GAMEKEY_UP},  // up joins a held right
        {SDL_HAT_UP, 0, GAMEKEY_NONE},
        {SDL_HAT_CENTERED, 0, GAMEKEY_NONE},
        {SDL_HAT_LEFTDOWN, 0, GAMEKEY_DOWN},  // a diagonal at once: vertical wins
        {SDL_HAT_CENTERED, 0, GAMEKEY_NONE},
        {SDL_HAT_LEFT, 1, GAMEKEY_NONE},  // a second hat does nothing
        {SDL_HAT_LEFT, 0, GAMEKEY_LEFT},
    };
    Input input;
    int i = 0;
    for (const Step& step : steps) {
        input.BeginFrame();
        input.HandleEvent(Hat(step.value, step.hat));
        // The stick is read after the events, as in a full frame, and a centred stick must not
        // wipe out the key that the hat has just given.
        input.HandleAxes(0, 0);
        EXPECT_EQ(input.Key(), step.key) << "step " << i;
        ++i;
    }
}

// SetControls replaces the default bindings and does not add to them: button 2 selected and button
// 6 opened the menu before, and both do nothing now.
TEST(InputButtons, APadsOwnButtonsFromTheSettings) {
    Controls pad;  // a common pad: A 0, B 1, X 2, Y 3, LB 4, RB 5, Back 6, Start 7
    // Both select slots get the same button, so that no other button is left bound through the
    // second one.
    pad.select[0] = pad.select[1] = 0;
    pad.menu[0] = 7;
    pad.menu[1] = 1;
    pad.volumeDown = 4;
    pad.volumeUp = 5;
    Input input;
    input.SetControls(pad);
    struct Press {
        Uint8 button;
        GameKey key;
        InputAction action;
    };
    const Press presses[] = {
        {0, GAMEKEY_SELECT, INPUT_ACTION_NONE},    {1, GAMEKEY_MENU, INPUT_ACTION_NONE},
        {7, GAMEKEY_MENU, INPUT_ACTION_NONE},      {2, GAMEKEY_NONE, INPUT_ACTION_NONE},
        {6, GAMEKEY_NONE, INPUT_ACTION_NONE},      {4, GAMEKEY_NONE, INPUT_ACTION_VOLUME_DOWN},
        {5, GAMEKEY_NONE, INPUT_ACTION_VOLUME_UP},
    };
    for (const Press& press : presses) {
        input.BeginFrame();
        EXPECT_EQ(input.HandleEvent(JoyButton(press.button)), press.action) << int(press.button);
        EXPECT_EQ(input.Key(), press.key) << int(press.button);
    }
}

// In this order the d-pad arrives as buttons 11 to 14 and not as a hat, so these controls have to
// turn plain button presses into directions.
TEST(InputButtons, AGameControllersButtonsInSdl2sOrder) {
    Input input;
    input.SetControls(Controls::InControllerOrder());
    struct Press {
        Uint8 button;
        GameKey key;
        InputAction action;
    };
    const Press presses[] = {
        {0, GAMEKEY_SELECT, INPUT_ACTION_NONE},     {1, GAMEKEY_SELECT, INPUT_ACTION_NONE},
        {2, GAMEKEY_NONE, INPUT_ACTION_NONE},       {3, GAMEKEY_NONE, INPUT_ACTION_NONE},
        {4, GAMEKEY_MENU, INPUT_ACTION_NONE},       {5, GAMEKEY_NONE, INPUT_ACTION_NONE},
        {6, GAMEKEY_MENU, INPUT_ACTION_NONE},       {7, GAMEKEY_NONE, INPUT_ACTION_NONE},
        {8, GAMEKEY_NONE, INPUT_ACTION_NONE},       {9, GAMEKEY_NONE, INPUT_ACTION_VOLUME_DOWN},
        {10, GAMEKEY_NONE, INPUT_ACTION_VOLUME_UP}, {11, GAMEKEY_UP, INPUT_ACTION_NONE},
        {12, GAMEKEY_DOWN, INPUT_ACTION_NONE},      {13, GAMEKEY_LEFT, INPUT_ACTION_NONE},
        {14, GAMEKEY_RIGHT, INPUT_ACTION_NONE},     {15, GAMEKEY_NONE, INPUT_ACTION_NONE},
    };
    for (const Press& press : presses) {
        input.BeginFrame();
        EXPECT_EQ(input.HandleEvent(JoyButton(press.button)), press.action) << int(press.button);
        // A direction that came from a button must survive the reading of a centred stick, just as
        // the hat's does.
        input.HandleAxes(0, 0);
        EXPECT_EQ(input.Key(), press.key) << int(press.button);
    }
    // A d-pad button held down moves one step, as a held hat does.
    input.BeginFrame();
    // Holding is shown by sending nothing more: the press belongs to the first frame, and the
    // second frame begins without a new event and so without a key.
    input.HandleEvent(JoyButton(11));
    input.BeginFrame();
    input.HandleAxes(0, 0);
    EXPECT_EQ(input.Key(), GAMEKEY_NONE);
}

// PushFor is the inverse of the normal path: the push it names for a key, fed back through
// HandleEvent and HandleAxes, has to give that key under the same controls. Seven keys are tried
// under three sets of controls, GAMEKEY_NONE among them, whose push must produce no key at all.
TEST(InputButtons, EveryKeysPushReadsBackAsThatKey) {
    Controls pad;
    pad.select[0] = pad.select[1] = 0;
    pad.menu[0] = 7;
    for (const Controls& controls : {Controls(), pad, Controls::InControllerOrder()}) {
        for (GameKey key : {GAMEKEY_NONE, GAMEKEY_UP, GAMEKEY_DOWN, GAMEKEY_LEFT, GAMEKEY_RIGHT,
                            GAMEKEY_MENU, GAMEKEY_SELECT}) {
            // The controls passed here must be the ones given to SetControls below, because the
            // button that stands for a key differs between sets: select is button 2 by default but
            // 0 on the pad above.
            const JoystickPush push = Input::PushFor(key, controls);
            // A button or the stick, never both.
            EXPECT_TRUE(push.button == Controls::NO_BUTTON || (push.axisX == 0 && push.axisY == 0))
                << key;
            Input input;
            input.SetControls(controls);
            input.BeginFrame();
            // NO_BUTTON means that the push uses no button. It has to be filtered out before the
            // cast, which would otherwise turn it into the number of some button and press that.
            if (push.button != Controls::NO_BUTTON) {
                input.HandleEvent(JoyButton(static_cast<Uint8>(push.button)));
            }
            // For a button's push both axes are 0, so this call then changes nothing and both
            // kinds of push can take the same path.
            input.HandleAxes(push.axisX, push.axisY);
            EXPECT_EQ(input.Key(), key) << "select " << controls.select[0];
        }
    }
}

// A right click gives a key in place of a touch. The motion comes first so that a valid position
// exists, and the absence of a touch is due to the button alone.
TEST(InputTouch, TheRightButtonIsTheMenuButton) {
    Input input;
    input.BeginFrame();
    input.HandleEvent(MouseMotion(60, 120));
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT));
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT));
    EXPECT_EQ(input.Key(), GAMEKEY_MENU);
    EXPECT_FALSE(input.TouchReleased());
}

// In SDL 1.2 a gain of 0 means that what the state names was lost, and 1 that it was gained.
// Losing the input focus or being iconified is reported; the return of either is not, so a caller
// gets no action from Input when the window comes back.
TEST(InputWindow, LosingTheFocusOrIconifyingIsReported) {
    struct Active {
        Uint8 gain;
        Uint8 state;
        InputAction action;
    };
    const Active events[] = {
        {0, SDL_APPINPUTFOCUS, INPUT_ACTION_FOCUS_LOST},
        {0, SDL_APPACTIVE, INPUT_ACTION_FOCUS_LOST},  // iconified
        {0, SDL_APPMOUSEFOCUS, INPUT_ACTION_NONE},    // the mouse merely left
        {1, SDL_APPINPUTFOCUS | SDL_APPACTIVE, INPUT_ACTION_NONE},
    };
    for (const Active& active : events) {
        Input input;
        input.BeginFrame();
        SDL_Event event = {};
        event.type = SDL_ACTIVEEVENT;
        event.active.gain = active.gain;
        event.active.state = active.state;
        EXPECT_EQ(input.HandleEvent(event), active.action) << int(active.state);
    }
}

// In a scaled window a press on the border does nothing, and positions are
// game pixels.
TEST(InputTouch, AScaledViewMapsAndIgnoresTheBorders) {
    // The view acts as a scale of 4 with the picture starting at x 0 and y 32. Window point (240,
    // 512) becomes 240 / 4 = 60 and (512 - 32) / 4 = 120.
    Input input;
    input.SetView(View{4, 0, 32});
    input.BeginFrame();
    input.HandleEvent(MouseMotion(240, 512));  // game pixel (60, 120)
    SDL_Event press = MouseButton(SDL_MOUSEBUTTONDOWN);
    // The press needs a real position here. The (7, 9) set by MouseButton lies above the picture's
    // first row at 32, so it would be a press on the border.
    press.button.x = 240;
    press.button.y = 512;
    input.HandleEvent(press);
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP));
    EXPECT_TRUE(input.TouchReleased());
    EXPECT_EQ(input.TouchX(), 60);
    EXPECT_EQ(input.TouchY(), 120);

    input.BeginFrame();
    input.HandleEvent(MouseMotion(240, 10));  // the top border
    // With y 10 the press falls above the picture and starts no touch, so the release that follows
    // has nothing to complete.
    press.button.y = 10;
    input.HandleEvent(press);
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP));
    EXPECT_FALSE(input.TouchReleased());
    EXPECT_EQ(input.TouchY(), 120);  // the finger keeps its last place on the picture
}

}  // namespace

namespace {

// The modifier is whatever the caller passes and has no link to Alt keys sent earlier. This lets a
// test press Alt and then send an Enter that claims no modifier is held.
SDL_Event KeyDown(SDLKey sym, SDLMod mod = KMOD_NONE) {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

}  // namespace

// Each row fixes the key and the action together, so a volume or fullscreen key must select
// nothing. Return appears twice: alone it selects, with Alt held it switches fullscreen, and
// either Alt key will do.
TEST(InputKeyboard, EveryKeyOfTheTableAndNoOther) {
    struct KeyCase {
        SDLKey sym;
        SDLMod mod;
        GameKey key;
        InputAction action;
    };
    const KeyCase cases[] = {
        {SDLK_UP, KMOD_NONE, GAMEKEY_UP, INPUT_ACTION_NONE},
        {SDLK_w, KMOD_NONE, GAMEKEY_UP, INPUT_ACTION_NONE},
        {SDLK_DOWN, KMOD_NONE, GAMEKEY_DOWN, INPUT_ACTION_NONE},
        {SDLK_s, KMOD_NONE, GAMEKEY_DOWN, INPUT_ACTION_NONE},
        {SDLK_LEFT, KMOD_NONE, GAMEKEY_LEFT, INPUT_ACTION_NONE},
        {SDLK_a, KMOD_NONE, GAMEKEY_LEFT, INPUT_ACTION_NONE},
        {SDLK_RIGHT, KMOD_NONE, GAMEKEY_RIGHT, INPUT_ACTION_NONE},
        {SDLK_d, KMOD_NONE, GAMEKEY_RIGHT, INPUT_ACTION_NONE},
        {SDLK_RETURN, KMOD_NONE, GAMEKEY_SELECT, INPUT_ACTION_NONE},
        {SDLK_KP_ENTER, KMOD_NONE, GAMEKEY_SELECT, INPUT_ACTION_NONE},
        {SDLK_SPACE, KMOD_NONE, GAMEKEY_SELECT, INPUT_ACTION_NONE},
        {SDLK_z, KMOD_NONE, GAMEKEY_SELECT, INPUT_ACTION_NONE},
        {SDLK_ESCAPE, KMOD_NONE, GAMEKEY_MENU, INPUT_ACTION_NONE},
        {SDLK_p, KMOD_NONE, GAMEKEY_MENU, INPUT_ACTION_NONE},
        {SDLK_BACKSPACE, KMOD_NONE, GAMEKEY_MENU, INPUT_ACTION_NONE},
        {SDLK_PLUS, KMOD_NONE, GAMEKEY_NONE, INPUT_ACTION_VOLUME_UP},
        {SDLK_EQUALS, KMOD_NONE, GAMEKEY_NONE, INPUT_ACTION_VOLUME_UP},
        {SDLK_KP_PLUS, KMOD_NONE, GAMEKEY_NONE, INPUT_ACTION_VOLUME_UP},
        {SDLK_MINUS, KMOD_NONE, GAMEKEY_NONE, INPUT_ACTION_VOLUME_DOWN},
        {SDLK_KP_MINUS, KMOD_NONE, GAMEKEY_NONE, INPUT_ACTION_VOLUME_DOWN},
        // F11 and the fullscreen chord switch fullscreen and select nothing;
        // other keys do nothing.
        {SDLK_F11, KMOD_NONE, GAMEKEY_NONE, INPUT_ACTION_FULLSCREEN},
        {SDLK_RETURN, KMOD_LALT, GAMEKEY_NONE, INPUT_ACTION_FULLSCREEN},
        {SDLK_KP_ENTER, KMOD_RALT, GAMEKEY_NONE, INPUT_ACTION_FULLSCREEN},
        {SDLK_q, KMOD_NONE, GAMEKEY_NONE, INPUT_ACTION_NONE},
        {SDLK_TAB, KMOD_NONE, GAMEKEY_NONE, INPUT_ACTION_NONE},
        {SDLK_F1, KMOD_NONE, GAMEKEY_NONE, INPUT_ACTION_NONE},
    };
    for (const KeyCase& c : cases) {
        Input input;
        input.BeginFrame();
        EXPECT_EQ(input.HandleEvent(KeyDown(c.sym, c.mod)), c.action) << "key " << int(c.sym);
        EXPECT_EQ(input.Key(), c.key) << "key " << int(c.sym);
    }
}

// The single step rests on one key-down arriving per press. SDL 1.2 behaves so unless key repeat
// is switched on; with repeat on, each repeated key-down would be a new event for Input.
TEST(InputKeyboard, AHeldKeyStepsOnceAndKeyAndPadMix) {
    Input input;
    input.BeginFrame();
    input.HandleEvent(KeyDown(SDLK_RIGHT));
    EXPECT_EQ(input.Key(), GAMEKEY_RIGHT);
    // Held into the next frame: no new key-down comes, so no new step.
    input.BeginFrame();
    EXPECT_EQ(input.Key(), GAMEKEY_NONE);
    SDL_Event up = KeyDown(SDLK_RIGHT);
    up.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    input.HandleEvent(up);
    EXPECT_EQ(input.Key(), GAMEKEY_NONE);
    // The pad's button and a key in one frame: the last one counts.
    input.HandleEvent(KeyDown(SDLK_ESCAPE));
    SDL_Event button = {};
    button.type = SDL_JOYBUTTONDOWN;
    // Button 2 is a default select button. It comes after Escape, so its select replaces the menu
    // key.
    button.jbutton.button = 2;
    input.HandleEvent(button);
    EXPECT_EQ(input.Key(), GAMEKEY_SELECT);
}

// A name must match exactly and in lower case. Function keys run from f1 to f15, so f0 and f16 are
// unknown, and so is f01 despite its number; a mere beginning such as "ret" does not match either.
// Note that "return" is the main key and "enter" the keypad's.
TEST(InputKeyboard, KeyNamesAndARemappedKeyMap) {
    const struct {
        const char* name;
        SDLKey key;
    } names[] = {
        {"a", SDLK_a},
        {"z", SDLK_z},
        {"0", SDLK_0},
        {"9", SDLK_9},
        {"f1", SDLK_F1},
        {"f15", SDLK_F15},
        {"up", SDLK_UP},
        {"return", SDLK_RETURN},
        {"enter", SDLK_KP_ENTER},
        {"kp_minus", SDLK_KP_MINUS},
        {"f0", SDLK_UNKNOWN},
        {"f16", SDLK_UNKNOWN},
        {"f01", SDLK_UNKNOWN},
        {"A", SDLK_UNKNOWN},
        {"", SDLK_UNKNOWN},
        {"ret", SDLK_UNKNOWN},
    };
    for (const auto& row : names) {
        EXPECT_EQ(KeyMap::FromName(row.name), row.key) << '"' << row.name << '"';
    }
    KeyMap keys;
    // Bind takes the place of the old keys for select: x selects from now on, and Return, which
    // did so by default, no longer does.
    keys.Bind(GAMEKEY_SELECT, INPUT_ACTION_NONE, {SDLK_x});
    Input input;
    input.SetKeys(keys);
    input.BeginFrame();
    input.HandleEvent(KeyDown(SDLK_x));
    EXPECT_EQ(input.Key(), GAMEKEY_SELECT);
    input.BeginFrame();
    input.HandleEvent(KeyDown(SDLK_RETURN));
    EXPECT_EQ(input.Key(), GAMEKEY_NONE);
}

// What the player used last decides the prompts and whether the pointer shows.
TEST(InputDevices, TheDeviceInUseFollowsThePlayer) {
    // One Input goes through the whole sequence, and each step starts from the device that the
    // step before left behind, so steps can't be reordered freely. Before anything is used the
    // device is the pad.
    Input input;
    input.BeginFrame();
    EXPECT_EQ(input.Device(), INPUT_DEVICE_PAD);

    input.HandleEvent(KeyDown(SDLK_LEFT));
    EXPECT_EQ(input.Device(), INPUT_DEVICE_KEYBOARD);

    // A mouse hovering: the pointer moves.
    input.BeginFrame();
    input.HandleEvent(MouseMotion(10, 20));
    EXPECT_EQ(input.Device(), INPUT_DEVICE_MOUSE);
    EXPECT_TRUE(input.PointerUsed());
    // Its click without a move stays the mouse's.
    input.BeginFrame();
    // Device and PointerUsed last differently: the new frame clears PointerUsed, while the mouse
    // stays the device in use until something else is used.
    EXPECT_FALSE(input.PointerUsed());
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN));
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP));
    EXPECT_EQ(input.Device(), INPUT_DEVICE_MOUSE);

    // The pad takes over, by button, hat or stick.
    input.BeginFrame();
    input.HandleEvent(JoyButton(2));
    EXPECT_EQ(input.Device(), INPUT_DEVICE_PAD);
    input.BeginFrame();
    input.HandleEvent(KeyDown(SDLK_UP));
    input.HandleEvent(Hat(SDL_HAT_UP));
    EXPECT_EQ(input.Device(), INPUT_DEVICE_PAD);
    input.BeginFrame();
    input.HandleEvent(KeyDown(SDLK_UP));
    input.HandleAxes(32767, 0);
    EXPECT_EQ(input.Device(), INPUT_DEVICE_PAD);
    // A stick merely resting off-centre is no use of the pad.
    input.BeginFrame();
    input.HandleEvent(KeyDown(SDLK_UP));
    // The stick reads the same 32767 as in the frame before, where the push counted as use of the
    // pad. Unchanged, it must not take the device back from the key just pressed.
    input.HandleAxes(32767, 0);
    EXPECT_EQ(input.Device(), INPUT_DEVICE_KEYBOARD);

    // A finger SDL2 made the mouse's events of: no pointer shows.
    input.BeginFrame();
    SDL_Event fingerAt = MouseMotion(50, 60);
    // The mouse number is the mark that tells a finger's event from the mouse's. MouseMotion and
    // MouseButton leave it 0, so it has to be set on the motion and the press alike.
    fingerAt.motion.which = Input::SDL2_TOUCH_MOUSE;
    SDL_Event fingerDown = MouseButton(SDL_MOUSEBUTTONDOWN);
    fingerDown.button.which = Input::SDL2_TOUCH_MOUSE;
    input.HandleEvent(fingerAt);
    input.HandleEvent(fingerDown);
    EXPECT_EQ(input.Device(), INPUT_DEVICE_TOUCH);
    EXPECT_FALSE(input.PointerUsed());
    // Dragged, it is still a finger.
    input.BeginFrame();
    // Neither the drag nor the release carries the touch mark. They count as the finger's because
    // the press that began the touch did.
    SDL_Event drag = MouseMotion(70, 60);
    drag.motion.state = SDL_BUTTON(SDL_BUTTON_LEFT);
    input.HandleEvent(drag);
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP));
    EXPECT_EQ(input.Device(), INPUT_DEVICE_TOUCH);
    EXPECT_FALSE(input.PointerUsed());

    // A right click is the mouse's, and shows its pointer.
    input.BeginFrame();
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT));
    EXPECT_EQ(input.Device(), INPUT_DEVICE_MOUSE);
    EXPECT_TRUE(input.PointerUsed());

    // In a page the finger is announced: even after the mouse, its motion
    // and press are a finger's.
    input.BeginFrame();
    input.HandleEvent(MouseMotion(90, 90));
    input.BeginFrame();
    EXPECT_EQ(input.Device(), INPUT_DEVICE_MOUSE);
    // The announcement comes before the frame that holds the events it explains, so it must
    // outlive a BeginFrame. Those events have mouse number 0 and look just like the mouse's own.
    input.NoteTouch();
    input.BeginFrame();
    input.HandleEvent(MouseMotion(120, 90));
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN));
    EXPECT_EQ(input.Device(), INPUT_DEVICE_TOUCH);
    EXPECT_FALSE(input.PointerUsed());
    // A key in the same frame as a hover: the key came last and counts.
    input.BeginFrame();
    // The announced finger is still down at this point. It has to be lifted first, or the hover
    // below would fall within its touch.
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP));
    input.BeginFrame();
    input.HandleEvent(MouseMotion(10, 10));
    input.HandleEvent(KeyDown(SDLK_RETURN));
    EXPECT_EQ(input.Device(), INPUT_DEVICE_KEYBOARD);
    EXPECT_FALSE(input.PointerUsed());
}

namespace {

// One thing that reaches Input: an event, frame boundaries, or the shell's word.
struct Happening {
    // The meaning of the number a depends on the kind: a count of frames, a mouse number or a key.
    // The remaining kinds do not read it.
    enum Kind {
        FRAMES,      // a frames begin
        MOVE,        // a hover to (20, 30) by mouse number a
        PRESS,       // the primary button by mouse number a
        RELEASE,     // the primary button lifted
        RIGHT,       // the right button
        KEY,         // key a goes down
        ANNOUNCE,    // the page saw a finger
        TOUCH_ONLY,  // the settings' "pointer touch"
        NEW_WINDOW,  // the window was opened anew, after this frame's events
    } kind;
    // Zero when left out, so {H::MOVE} is a move by an ordinary mouse. FRAMES needs a number,
    // since with 0 it begins no frame.
    int a = 0;
};

using H = Happening;

// There are two sorts of happening. Those that are events fill in the event and break, so that it
// is handed over at the end; the others call Input directly and return. A new kind without an
// event must return too, or an empty event would be sent.
void Apply(Input& input, const Happening& happening) {
    SDL_Event event = {};
    switch (happening.kind) {
        case H::FRAMES:
            for (int i = 0; i < happening.a; ++i) {
                input.BeginFrame();
            }
            return;
        case H::MOVE:
            event = MouseMotion(20, 30);
            event.motion.which = static_cast<Uint8>(happening.a);
            break;
        case H::PRESS:
            event = MouseButton(SDL_MOUSEBUTTONDOWN);
            event.button.which = static_cast<Uint8>(happening.a);
            break;
        case H::RELEASE:
            event = MouseButton(SDL_MOUSEBUTTONUP);
            break;
        case H::RIGHT:
            event = MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
            break;
        case H::KEY:
            event = KeyDown(static_cast<SDLKey>(happening.a));
            break;
        case H::ANNOUNCE:
            input.NoteTouch();
            return;
        case H::TOUCH_ONLY:
            input.SetTouchOnly(true);
            return;
        case H::NEW_WINDOW:
            input.NoteWindowChange();
            return;
    }
    input.HandleEvent(event);
}

}  // namespace

// A press is a finger's only where something says so; otherwise it is the
// mouse's, rested or not, and its pointer shows.
TEST(InputDevices, AFingerOnlyOnEvidence) {
    struct Case {
        const char* what;
        std::vector<Happening> happenings;  // the last frame ends after them
        InputDevice device;
        bool pointer;  // PointerUsed
    };
    const int touchMouse = Input::SDL2_TOUCH_MOUSE;
    const int settle = Input::WINDOW_SETTLE_FRAMES;
    // A window opened anew can bring a motion the player never made. NEW_WINDOW comes after the
    // first frame's events, so one more frame is the window's first: a move is ignored in frame 1
    // and still in frame settle, and counts in frame settle + 1. A press counts as the mouse's
    // even while the window settles. A touch-only move changes no device, which leaves the pad an
    // Input starts with.
    const Case cases[] = {
        {"a click after the mouse rested",
         {{H::MOVE}, {H::FRAMES, Input::MOUSE_IDLE_FRAMES + 20}, {H::PRESS}, {H::RELEASE}},
         INPUT_DEVICE_MOUSE,
         true},
        {"a motion and its press in one frame",
         {{H::FRAMES, 1}, {H::MOVE}, {H::PRESS}},
         INPUT_DEVICE_MOUSE,
         true},
        {"a first click, no motion before it",
         {{H::FRAMES, 1}, {H::PRESS}},
         INPUT_DEVICE_MOUSE,
         true},
        {"a click after the keyboard",
         {{H::KEY, SDLK_LEFT}, {H::FRAMES, 1}, {H::PRESS}, {H::RELEASE}},
         INPUT_DEVICE_MOUSE,
         true},
        {"a right click after the pad's use",
         {{H::KEY, SDLK_UP}, {H::FRAMES, 1}, {H::RIGHT}},
         INPUT_DEVICE_MOUSE,
         true},
        {"the page's announced finger after the mouse",
         {{H::MOVE}, {H::FRAMES, 1}, {H::ANNOUNCE}, {H::MOVE}, {H::PRESS}},
         INPUT_DEVICE_TOUCH,
         false},
        {"the mouse again after the announced finger lifted",
         {{H::ANNOUNCE}, {H::MOVE}, {H::PRESS}, {H::RELEASE}, {H::FRAMES, 1}, {H::MOVE}},
         INPUT_DEVICE_MOUSE,
         true},
        {"a finger through SDL2 after the mouse",
         {{H::MOVE}, {H::FRAMES, 1}, {H::MOVE, touchMouse}, {H::PRESS, touchMouse}},
         INPUT_DEVICE_TOUCH,
         false},
        {"a finger's motion through SDL2 is no mouse",
         {{H::KEY, SDLK_LEFT}, {H::FRAMES, 1}, {H::MOVE, touchMouse}},
         INPUT_DEVICE_KEYBOARD,
         false},
        {"pointer touch: a press is a finger's",
         {{H::TOUCH_ONLY}, {H::FRAMES, 1}, {H::MOVE}, {H::PRESS}},
         INPUT_DEVICE_TOUCH,
         false},
        {"pointer touch: a move is no mouse",
         {{H::TOUCH_ONLY}, {H::FRAMES, 1}, {H::MOVE}},
         INPUT_DEVICE_PAD,
         false},
        {"a key hides the pointer", {{H::MOVE}, {H::KEY, SDLK_F1}}, INPUT_DEVICE_KEYBOARD, false},
        {"a new window's own motion, in its first frame",
         {{H::KEY, SDLK_F11}, {H::NEW_WINDOW}, {H::FRAMES, 1}, {H::MOVE}},
         INPUT_DEVICE_KEYBOARD,
         false},
        {"a new window's own motion, in its last settling frame",
         {{H::KEY, SDLK_F11}, {H::NEW_WINDOW}, {H::FRAMES, settle}, {H::MOVE}},
         INPUT_DEVICE_KEYBOARD,
         false},
        {"the mouse's move once the new window settled",
         {{H::KEY, SDLK_F11}, {H::NEW_WINDOW}, {H::FRAMES, settle + 1}, {H::MOVE}},
         INPUT_DEVICE_MOUSE,
         true},
        {"a click in a settling window is the mouse's",
         {{H::KEY, SDLK_F11}, {H::NEW_WINDOW}, {H::FRAMES, 1}, {H::MOVE}, {H::PRESS}},
         INPUT_DEVICE_MOUSE,
         true},
    };
    for (const Case& c : cases) {
        Input input;
        // The first frame is begun here, so a FRAMES entry counts the frames begun after it.
        input.BeginFrame();
        for (const Happening& happening : c.happenings) {
            Apply(input, happening);
        }
        // Both are read without beginning another frame, because that would clear PointerUsed.
        EXPECT_EQ(input.Device(), c.device) << c.what;
        EXPECT_EQ(input.PointerUsed(), c.pointer) << c.what;
    }
}

// Alt+Enter switches fullscreen and never selects: also when the library
// gave the Alt up (a window changing under it) before the Enter came.
TEST(InputKeyboard, AltEnterNeverSelects) {
    // The mod is what the library claims to be held when the key arrives. An Alt pressed earlier
    // followed by an Enter with KMOD_NONE is thus the case in which the library has dropped the
    // Alt.
    struct Press {
        int framesBefore;  // frames begun before this press
        SDLKey sym;
        SDLMod mod;
        Uint8 type;
    };
    struct Case {
        const char* what;
        std::vector<Press> presses;  // the Enter last
        InputAction action;          // the Enter's
        GameKey key;                 // the frame's at the end
    };
    const Uint8 down = SDL_KEYDOWN;
    const Uint8 up = SDL_KEYUP;
    const int chord = Input::ALT_CHORD_FRAMES;
    // Input remembers a recent Alt for itself. The Alt's own release does not end the memory, nor
    // does an Enter that used it: the second Enter in the last row carries no Alt and still
    // switches fullscreen. Another key does end it, as Left shows. With the Alt in the first
    // frame, an Enter after chord further frames is still part of the chord, and one after chord +
    // 1 selects.
    const Case cases[] = {
        {"the chord",
         {{0, SDLK_LALT, KMOD_NONE, down}, {0, SDLK_RETURN, KMOD_LALT, down}},
         INPUT_ACTION_FULLSCREEN,
         GAMEKEY_NONE},
        {"its Alt given up before the Enter",
         {{0, SDLK_F11, KMOD_NONE, down},
          {0, SDLK_LALT, KMOD_NONE, down},
          {0, SDLK_LALT, KMOD_NONE, up},
          {0, SDLK_RETURN, KMOD_NONE, down}},
         INPUT_ACTION_FULLSCREEN,
         GAMEKEY_NONE},
        {"the keypad's Enter, right Alt given up",
         {{0, SDLK_RALT, KMOD_NONE, down}, {1, SDLK_KP_ENTER, KMOD_NONE, down}},
         INPUT_ACTION_FULLSCREEN,
         GAMEKEY_NONE},
        {"Enter the last chord frame after the Alt",
         {{0, SDLK_LALT, KMOD_NONE, down}, {chord, SDLK_RETURN, KMOD_NONE, down}},
         INPUT_ACTION_FULLSCREEN,
         GAMEKEY_NONE},
        {"Enter a frame later selects",
         {{0, SDLK_LALT, KMOD_NONE, down}, {chord + 1, SDLK_RETURN, KMOD_NONE, down}},
         INPUT_ACTION_NONE,
         GAMEKEY_SELECT},
        {"another key between selects",
         {{0, SDLK_LALT, KMOD_NONE, down},
          {0, SDLK_LEFT, KMOD_NONE, down},
          {0, SDLK_RETURN, KMOD_NONE, down}},
         INPUT_ACTION_NONE,
         GAMEKEY_SELECT},
        {"a plain Enter selects",
         {{0, SDLK_RETURN, KMOD_NONE, down}},
         INPUT_ACTION_NONE,
         GAMEKEY_SELECT},
        {"a chord's Enter twice",
         {{0, SDLK_LALT, KMOD_NONE, down},
          {0, SDLK_RETURN, KMOD_LALT, down},
          {1, SDLK_RETURN, KMOD_NONE, down}},
         INPUT_ACTION_FULLSCREEN,
         GAMEKEY_NONE},
    };
    for (const Case& c : cases) {
        // A new Input for each case, or an Alt from one row could still be remembered when the
        // next row sends its Enter.
        Input input;
        input.BeginFrame();
        InputAction action = INPUT_ACTION_NONE;
        for (const Press& press : c.presses) {
            for (int i = 0; i < press.framesBefore; ++i) {
                input.BeginFrame();
            }
            SDL_Event event = KeyDown(press.sym, press.mod);
            event.type = press.type;
            // Overwritten by every press, so what is compared below is the action of the final
            // Enter. The F11 in the second row has an action of its own, which is not looked at
            // here.
            action = input.HandleEvent(event);
        }
        EXPECT_EQ(action, c.action) << c.what;
        EXPECT_EQ(input.Key(), c.key) << c.what;
    }
}
