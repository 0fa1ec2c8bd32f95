#include "sdllibrary.h"

#include <cstdlib>
#include <string>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "input.h"
#include "testsupport.h"

namespace {

SDL_version Version(int patch) {
    SDL_version version;
    version.major = 1;
    version.minor = 2;
    version.patch = static_cast<Uint8>(patch);
    return version;
}

}  // namespace

TEST(SdlLibrary, TellsTheCompatibilityLibraryFromTheClassicOne) {
    EXPECT_FALSE(SdlLibrary::IsOnSdl2(Version(15)));
    EXPECT_FALSE(SdlLibrary::IsOnSdl2(Version(49)));
    EXPECT_TRUE(SdlLibrary::IsOnSdl2(Version(50)));
    EXPECT_TRUE(SdlLibrary::IsOnSdl2(Version(60)));
}

TEST(SdlLibrary, PadsComeInControllerOrderOnlyWhenTheCompatibilityLibrarySaysSo) {
    struct Case {
        int patch;
        const char* hint;
        bool controllerOrder;
    };
    const Case cases[] = {
        {60, "1", true},  {60, "yes", true},    {60, nullptr, false}, {60, "", false},
        {60, "0", false}, {60, "false", false}, {60, "FALSE", false}, {15, "1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SdlLibrary::PadInControllerOrder(Version(c.patch), c.hint), c.controllerOrder)
            << "1.2." << c.patch << " with " << (c.hint ? c.hint : "no hint");
    }
}

TEST(SdlLibrary, ADriverThatShowsNothingCountsOnlyWhenThePlayerAskedForIt) {
    struct Case {
        const char* driver;
        const char* asked;
        bool unasked;
    };
    const Case cases[] = {
        {"offscreen", nullptr, true}, {"dummy", nullptr, true},
        {"dummy", "", true},          {"offscreen", "dummy", true},
        {"dummy", "x11", true},       {"dummy", "dummy", false},
        {"DUMMY", "dummy", false},    {"offscreen", "x11,offscreen", false},
        {"dummy", "dummyish", true},  {"x11", nullptr, false},
        {"kmsdrm", "wayland", false}, {nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SdlLibrary::IsUnaskedHeadlessDriver(c.driver, c.asked), c.unasked)
            << (c.driver ? c.driver : "none") << " asked " << (c.asked ? c.asked : "nothing");
    }
}

TEST(SdlLibrary, StartsTheDriverThePlayerNamed) {
    // The test runner names the dummy driver: asked for, it is no failure.
    ASSERT_EQ(SdlLibrary::Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_NE(SDL_SetVideoMode(320, 240, 16, 0), nullptr) << SDL_GetError();
    EXPECT_TRUE(SdlLibrary::HasDisplay());
    SDL_Quit();
}

TEST(SdlLibrary, WithoutADisplayTheStartFailsInsteadOfPlayingUnseen) {
    // A machine with a framebuffer or a GPU may have a real display to offer.
    if (access("/dev/fb0", F_OK) == 0 || access("/dev/dri", F_OK) == 0) {
        GTEST_SKIP() << "this machine has a display device";
    }
    const testsupport::ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    const testsupport::ScopedEnv display("DISPLAY", nullptr);
    const testsupport::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    const testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", "/nonexistent");
    bool started = SdlLibrary::Init(SDL_INIT_VIDEO) == 0;
    // As the game does: a library that starts its video with the mode is
    // judged once the mode is set.
    if (started) {
        started = SDL_SetVideoMode(320, 240, 16, 0) != nullptr && SdlLibrary::HasDisplay();
    }
    const std::string error = SDL_GetError();
    SDL_Quit();
    EXPECT_FALSE(started);
    EXPECT_NE(error.find("no display found"), std::string::npos) << error;
}

TEST(SdlLibrary, RunsOnTheLibraryTheTestRunAskedFor) {
    // The suite runs once per library (DUSKLICK_EXPECT_SDL: classic or
    // compat); a library path that missed would test the other one twice.
    const char* expected = getenv("DUSKLICK_EXPECT_SDL");
    if (!expected) {
        GTEST_SKIP() << "DUSKLICK_EXPECT_SDL names no library";
    }
    const SDL_version* linked = SDL_Linked_Version();
    EXPECT_EQ(SdlLibrary::IsOnSdl2(), std::string(expected) == "compat")
        << "SDL " << int(linked->major) << "." << int(linked->minor) << "." << int(linked->patch);
}

namespace {

// The few SDL2 calls that make a pad out of nothing: SDL2's virtual game
// controller, reached through the SDL2 the compatibility library runs on.
// SDL2 keeps these calls' signatures stable, so no SDL2 headers are needed.
// SDL2 gives such a pad the controller order as its own mapping.
class VirtualPad {
  public:
    static constexpr Uint32 SDL2_INIT_JOYSTICK = 0x200;
    static constexpr Uint32 SDL2_INIT_GAMECONTROLLER = 0x2000;
    static constexpr int SDL2_JOYSTICK_TYPE_GAMECONTROLLER = 1;

    VirtualPad() {
        // The same SDL2 that the compatibility library loads for itself.
        sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_NOW);
        if (!sdl2 || !Find(&init, "SDL_InitSubSystem") ||
            !Find(&attach, "SDL_JoystickAttachVirtual") ||
            !Find(&detach, "SDL_JoystickDetachVirtual") || !Find(&open, "SDL_JoystickOpen") ||
            !Find(&close, "SDL_JoystickClose") ||
            !Find(&setButton, "SDL_JoystickSetVirtualButton") ||
            !Find(&setAxis, "SDL_JoystickSetVirtualAxis")) {
            return;
        }
        if (init(SDL2_INIT_JOYSTICK | SDL2_INIT_GAMECONTROLLER) != 0) {
            return;
        }
        index = attach(SDL2_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
        if (index >= 0) {
            joystick = open(index);
        }
    }
    ~VirtualPad() {
        if (joystick) {
            close(joystick);
        }
        if (index >= 0) {
            detach(index);
        }
        if (sdl2) {
            dlclose(sdl2);
        }
    }
    bool Ready() const { return joystick != nullptr; }
    void Button(int button, bool down) { setButton(joystick, button, down ? 1 : 0); }
    void Axis(int axis, Sint16 value) { setAxis(joystick, axis, value); }

  private:
    template <typename Function>
    bool Find(Function* function, const char* name) {
        *function = reinterpret_cast<Function>(dlsym(sdl2, name));
        return *function != nullptr;
    }

    void* sdl2 = nullptr;
    int (*init)(Uint32) = nullptr;
    int (*attach)(int, int, int, int) = nullptr;
    int (*detach)(int) = nullptr;
    void* (*open)(int) = nullptr;
    void (*close)(void*) = nullptr;
    int (*setButton)(void*, int, Uint8) = nullptr;
    int (*setAxis)(void*, int, Sint16) = nullptr;
    int index = -1;
    void* joystick = nullptr;
};

// What the game makes of the events that have arrived.
void ReadEvents(Input& input, SDL_Joystick* stick, InputAction* action) {
    SDL_Delay(5);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        const InputAction got = input.HandleEvent(event);
        if (got != INPUT_ACTION_NONE) {
            *action = got;
        }
    }
    input.HandleAxes(SDL_JoystickGetAxis(stick, 0), SDL_JoystickGetAxis(stick, 1));
}

}  // namespace

TEST(SdlLibrary, AControllerPlaysInSdl2sButtonOrder) {
    // The controller order is the compatibility library's.
    if (!SdlLibrary::IsOnSdl2()) {
        GTEST_SKIP() << "the classic SDL 1.2 hands pads over as they number their buttons";
    }
    const testsupport::ScopedEnv order(SdlLibrary::CONTROLLER_HINT, "1");
    // No window has the focus under the dummy driver; SDL2 would drop presses.
    const testsupport::ScopedEnv background("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
    ASSERT_TRUE(SdlLibrary::PadInControllerOrder());
    {
        // Plugged in before SDL starts, as a handheld's own pad is.
        VirtualPad pad;
        ASSERT_TRUE(pad.Ready()) << "no SDL2 virtual joystick";
        ASSERT_EQ(SdlLibrary::Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        ASSERT_NE(SDL_SetVideoMode(320, 240, 16, 0), nullptr) << SDL_GetError();
        ASSERT_EQ(SDL_NumJoysticks(), 1);
        SDL_Joystick* stick = SDL_JoystickOpen(0);
        ASSERT_NE(stick, nullptr) << SDL_GetError();
        SDL_JoystickEventState(SDL_ENABLE);
        EXPECT_EQ(SDL_JoystickNumHats(stick), 0);  // the d-pad arrives as buttons

        Input input;
        input.SetControls(Controls::InControllerOrder());
        struct Press {
            int button;  // SDL2's SDL_GameControllerButton
            const char* what;
            GameKey key;
            InputAction action;
        };
        const Press presses[] = {
            {0, "A", GAMEKEY_SELECT, INPUT_ACTION_NONE},
            {1, "B", GAMEKEY_SELECT, INPUT_ACTION_NONE},
            {2, "X", GAMEKEY_NONE, INPUT_ACTION_NONE},
            {3, "Y", GAMEKEY_NONE, INPUT_ACTION_NONE},
            {4, "Back", GAMEKEY_MENU, INPUT_ACTION_NONE},
            {5, "Guide", GAMEKEY_NONE, INPUT_ACTION_NONE},
            {6, "Start", GAMEKEY_MENU, INPUT_ACTION_NONE},
            {9, "left shoulder", GAMEKEY_NONE, INPUT_ACTION_VOLUME_DOWN},
            {10, "right shoulder", GAMEKEY_NONE, INPUT_ACTION_VOLUME_UP},
            {11, "d-pad up", GAMEKEY_UP, INPUT_ACTION_NONE},
            {12, "d-pad down", GAMEKEY_DOWN, INPUT_ACTION_NONE},
            {13, "d-pad left", GAMEKEY_LEFT, INPUT_ACTION_NONE},
            {14, "d-pad right", GAMEKEY_RIGHT, INPUT_ACTION_NONE},
        };
        for (const Press& press : presses) {
            InputAction action = INPUT_ACTION_NONE;
            input.BeginFrame();
            pad.Button(press.button, true);
            ReadEvents(input, stick, &action);
            EXPECT_EQ(input.Key(), press.key) << press.what;
            EXPECT_EQ(action, press.action) << press.what;
            pad.Button(press.button, false);
            input.BeginFrame();
            ReadEvents(input, stick, &action);
        }
        // The left stick pushed up.
        input.BeginFrame();
        InputAction action = INPUT_ACTION_NONE;
        pad.Axis(1, -32768);
        ReadEvents(input, stick, &action);
        EXPECT_EQ(input.Key(), GAMEKEY_UP);
        pad.Axis(1, 0);
        SDL_JoystickClose(stick);
    }
    SDL_Quit();
}
