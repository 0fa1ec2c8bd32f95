#include "shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "graphics.h"
#include "pointer.h"
#include "popup.h"
#include "soundplayer.h"
#include "testsupport.h"

using namespace testsupport;

namespace {

const Shell::Timing noSplashWait = {0, 0};

void Push(SDL_Event event) {
    ASSERT_EQ(SDL_PushEvent(&event), 0);
}

void PushButton(Uint8 button) {
    SDL_Event event = {};
    event.type = SDL_JOYBUTTONDOWN;
    event.jbutton.type = SDL_JOYBUTTONDOWN;
    event.jbutton.button = button;
    event.jbutton.state = SDL_PRESSED;
    Push(event);
}

void PushMotion(Uint16 x, Uint16 y) {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    Push(event);
}

void PushMouseButton(Uint8 type) {
    SDL_Event event = {};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    Push(event);
}

// A started shell in the build tree, stepped frame by frame without waiting.
class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(shell.Startup(), 0); }

    // A frame with the stick at (x, y).
    void Frame(Sint16 x = 0, Sint16 y = 0) {
        shell.PollEvents();
        shell.HandleStick(x, y);
        shell.FinishFrame();
    }

    // The intro as it should look with the given entry highlighted.
    SDL_Surface* ExpectedIntro(int choice) {
        SDL_Surface* expected = Snapshot(shell.GetScreen());
        SDL_Surface* background = loadImage(Shell::PicturePath(SHELL_PICTURE_INTRO));
        const IntroButton& button = introButtons[choice];
        SDL_Surface* highlight = loadImage(Shell::PicturePath(button.highlight));
        EXPECT_NE(background, nullptr);
        EXPECT_NE(highlight, nullptr);
        blitSurface(background, expected, 0, 0, 0, 0, background->w, background->h);
        blitSurface(highlight, expected, 0, 0, button.highlightX, button.highlightY, highlight->w,
                    highlight->h);
        SDL_FreeSurface(background);
        SDL_FreeSurface(highlight);
        return expected;
    }

    bool ShowsIntroWith(int choice) {
        SDL_Surface* expected = ExpectedIntro(choice);
        const bool same = SamePixels(expected, shell.GetScreen());
        SDL_FreeSurface(expected);
        return same;
    }

    ScopedChdir inBuild{BuildDir()};
    Shell shell{noSplashWait};
};

TEST_F(ShellTest, StartsOnTheIntroWithPlayHighlighted) {
    SDL_Surface* screen = shell.GetScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->w, 320);
    EXPECT_EQ(screen->h, 240);
    EXPECT_EQ(screen->format->BitsPerPixel, 16);
    char* caption = nullptr;
    SDL_WM_GetCaption(&caption, nullptr);
    ASSERT_NE(caption, nullptr);
    EXPECT_STREQ(caption, "Dusklick");
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_TRUE(Mix_PlayingMusic());

    Frame();
    EXPECT_EQ(shell.GetScreenState(), SCREEN_INTRO);
    EXPECT_EQ(shell.GetIntroChoice(), INTRO_CHOICE_PLAY);
    EXPECT_TRUE(ShowsIntroWith(INTRO_CHOICE_PLAY));
    EXPECT_FALSE(ShowsIntroWith(INTRO_CHOICE_QUIT));
}

TEST_F(ShellTest, StickMovesTheHighlightWithTheMoveSound) {
    Frame(0, 32767);  // down
    EXPECT_EQ(shell.GetIntroChoice(), INTRO_CHOICE_QUIT);
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_TRUE(ShowsIntroWith(INTRO_CHOICE_QUIT));

    Frame(0, 0);
    Frame(0, 32767);  // down again: nothing to move to, so no second sound
    EXPECT_EQ(shell.GetIntroChoice(), INTRO_CHOICE_QUIT);
    EXPECT_EQ(Mix_Playing(-1), 1);

    Frame(0, 0);
    Frame(0, -32768);  // up
    EXPECT_EQ(shell.GetIntroChoice(), INTRO_CHOICE_PLAY);
    EXPECT_EQ(Mix_Playing(-1), 2);

    Frame(32767, 0);  // sideways does nothing on the intro
    PushButton(1);    // nor does the menu button
    Frame();
    EXPECT_EQ(shell.GetIntroChoice(), INTRO_CHOICE_PLAY);
    EXPECT_EQ(shell.GetScreenState(), SCREEN_INTRO);
}

TEST_F(ShellTest, HeldTouchMovesTheHighlightSilentlyAndTheReleaseChooses) {
    PushMotion(60, 150);  // on Quit
    PushMouseButton(SDL_MOUSEBUTTONDOWN);
    Frame();
    EXPECT_EQ(shell.GetIntroChoice(), INTRO_CHOICE_QUIT);
    EXPECT_EQ(shell.GetScreenState(), SCREEN_INTRO);
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_TRUE(ShowsIntroWith(INTRO_CHOICE_QUIT));

    PushMotion(60, 120);  // dragged onto Play
    Frame();
    EXPECT_EQ(shell.GetIntroChoice(), INTRO_CHOICE_PLAY);
    PushMouseButton(SDL_MOUSEBUTTONUP);
    Frame();
    EXPECT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(ShellTest, TouchBoxesHaveExactEdges) {
    struct TouchCase {
        Uint16 x, y;
        int choice;  // -1: outside both boxes
    };
    const TouchCase cases[] = {
        {25, 120, -1}, {26, 120, 0},  {99, 120, 0},  {100, 120, -1}, {60, 108, -1}, {60, 109, 0},
        {60, 132, 0},  {60, 133, -1}, {60, 139, -1}, {60, 140, 1},   {60, 162, 1},  {60, 163, -1},
    };
    for (const TouchCase& c : cases) {
        // Start each case from the other entry so that a move shows.
        const int start = c.choice == 0 ? INTRO_CHOICE_QUIT : INTRO_CHOICE_PLAY;
        if (shell.GetIntroChoice() != start) {
            Frame(0, start == INTRO_CHOICE_QUIT ? 32767 : -32768);
            Frame();
        }
        PushMotion(c.x, c.y);
        PushMouseButton(SDL_MOUSEBUTTONDOWN);
        Frame();
        PushMotion(250, 20);  // lift the finger away from both entries
        PushMouseButton(SDL_MOUSEBUTTONUP);
        Frame();
        const int expected = c.choice < 0 ? start : c.choice;
        EXPECT_EQ(shell.GetIntroChoice(), expected) << c.x << "," << c.y;
        ASSERT_EQ(shell.GetScreenState(), SCREEN_INTRO) << c.x << "," << c.y;
    }
}

TEST_F(ShellTest, ReleaseOutsideTheBoxesChoosesNothing) {
    PushMotion(25, 120);
    PushMouseButton(SDL_MOUSEBUTTONDOWN);
    PushMouseButton(SDL_MOUSEBUTTONUP);
    Frame();
    EXPECT_EQ(shell.GetScreenState(), SCREEN_INTRO);
}

TEST_F(ShellTest, SelectButtonChoosesTheHighlightedEntry) {
    PushButton(2);
    Frame();
    EXPECT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
}

TEST_F(ShellTest, QuitLeadsToTheCreditsScreen) {
    Frame(0, 32767);
    PushButton(2);
    Frame();
    EXPECT_EQ(shell.GetScreenState(), SCREEN_CREDITS);
    EXPECT_FALSE(shell.QuitRequested());
}

TEST_F(ShellTest, VolumeButtonsWorkOnEveryScreen) {
    PushButton(5);
    PushButton(5);
    PushButton(4);
    Frame();
    EXPECT_EQ(shell.GetSoundplayer()->GetVolume(), 84);

    Frame(0, 32767);
    PushButton(2);
    Frame();
    ASSERT_EQ(shell.GetScreenState(), SCREEN_CREDITS);
    PushButton(4);
    Frame();
    EXPECT_EQ(shell.GetSoundplayer()->GetVolume(), 64);
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
}

TEST_F(ShellTest, TheKeyboardPlaysTheIntroAndSetsTheVolume) {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_DOWN;
    Push(event);
    Frame();
    EXPECT_EQ(shell.GetIntroChoice(), INTRO_CHOICE_QUIT);
    event.key.keysym.sym = SDLK_MINUS;
    Push(event);
    Frame();
    EXPECT_EQ(shell.GetSoundplayer()->GetVolume(), Soundplayer::VOLUME_START - Input::VOLUME_STEP);
    event.key.keysym.sym = SDLK_w;
    Push(event);
    Frame();
    event.key.keysym.sym = SDLK_RETURN;
    Push(event);
    Frame();
    EXPECT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
    event.key.keysym.sym = SDLK_ESCAPE;
    Push(event);
    Frame();
    EXPECT_EQ(shell.GetScreenState(), SCREEN_POPUP);
    // The pause menu asks for keys, and keys choose in it; then the intro's
    // Quit and the credits, all by keyboard.
    EXPECT_STREQ(Popup::GetText(POPUP_TEXT_MESSAGE), "Use ARROW keys and ENTER");
    for (SDLKey key : {SDLK_s, SDLK_DOWN, SDLK_SPACE, SDLK_DOWN, SDLK_z}) {
        event.key.keysym.sym = key;
        Push(event);
        Frame();
    }
    EXPECT_EQ(shell.GetScreenState(), SCREEN_CREDITS);
    EXPECT_FALSE(shell.QuitRequested());
    event.key.keysym.sym = SDLK_ESCAPE;  // the menu button does nothing on the credits
    Push(event);
    Frame();
    EXPECT_FALSE(shell.QuitRequested());
    event.key.keysym.sym = SDLK_KP_ENTER;
    Push(event);
    Frame();
    EXPECT_TRUE(shell.QuitRequested());
}

// A mouse player sees the pointer where the mouse is; any other device, or
// a few idle seconds, take it away, and a finger never shows it.
TEST_F(ShellTest, ThePointerFollowsTheMouseOnly) {
    const Pointer& pointer = shell.GetPointer();
    Frame();
    EXPECT_FALSE(pointer.Visible());
    PushMotion(100, 50);
    Frame();
    ASSERT_TRUE(pointer.Visible());
    EXPECT_EQ(pointer.X(), 100);
    EXPECT_EQ(pointer.Y(), 50);
    // Drawn while the frame is shown, taken out afterwards.
    EXPECT_FALSE(IsExactly(shell.GetScreen(), 100, 50, 0xf3ecd9));

    SDL_Event key = {};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F1;  // a key that does nothing still is the keyboard
    Push(key);
    Frame();
    EXPECT_FALSE(pointer.Visible());

    PushMotion(120, 60);
    Frame();
    EXPECT_TRUE(pointer.Visible());
    PushButton(3);
    Frame();
    EXPECT_FALSE(pointer.Visible());

    PushMotion(130, 60);
    Frame();
    ASSERT_TRUE(pointer.Visible());
    for (int i = 1; i < Pointer::IDLE_FRAMES; ++i) {
        Frame();
    }
    EXPECT_TRUE(pointer.Visible());
    Frame();
    EXPECT_FALSE(pointer.Visible());

    // Rested, then clicked: the mouse's pointer again, also when the motion
    // comes with the press.
    PushMouseButton(SDL_MOUSEBUTTONDOWN);
    PushMouseButton(SDL_MOUSEBUTTONUP);
    Frame();
    EXPECT_TRUE(pointer.Visible());
    EXPECT_EQ(shell.GetInput().Device(), INPUT_DEVICE_MOUSE);
    for (int i = 0; i < Pointer::IDLE_FRAMES; ++i) {
        Frame();
    }
    ASSERT_FALSE(pointer.Visible());
    PushMotion(40, 40);
    PushMouseButton(SDL_MOUSEBUTTONDOWN);
    PushMouseButton(SDL_MOUSEBUTTONUP);
    Frame();
    EXPECT_TRUE(pointer.Visible());
    EXPECT_EQ(pointer.X(), 40);
    EXPECT_EQ(shell.GetInput().Device(), INPUT_DEVICE_MOUSE);

    // A finger, as SDL2 numbers its mouse events: no pointer.
    SDL_Event finger = {};
    finger.type = SDL_MOUSEMOTION;
    finger.motion.which = Input::SDL2_TOUCH_MOUSE;
    finger.motion.x = 60;
    finger.motion.y = 40;
    Push(finger);
    finger = {};
    finger.type = SDL_MOUSEBUTTONDOWN;
    finger.button.which = Input::SDL2_TOUCH_MOUSE;
    finger.button.button = SDL_BUTTON_LEFT;
    Push(finger);
    Frame();
    EXPECT_FALSE(pointer.Visible());
    EXPECT_EQ(shell.GetInput().Device(), INPUT_DEVICE_TOUCH);
}

TEST_F(ShellTest, WindowCloseShowsTheCreditsAndATouchEnds) {
    SDL_Event event = {};
    event.type = SDL_QUIT;
    Push(event);
    Frame();
    EXPECT_EQ(shell.GetScreenState(), SCREEN_CREDITS);
    EXPECT_FALSE(shell.QuitRequested());
    PushButton(1);  // the menu button does nothing here
    Frame();
    EXPECT_FALSE(shell.QuitRequested());
    PushMotion(10, 10);
    PushMouseButton(SDL_MOUSEBUTTONDOWN);
    PushMouseButton(SDL_MOUSEBUTTONUP);
    Frame();
    EXPECT_TRUE(shell.QuitRequested());
    shell.Teardown();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
    shell.Teardown();  // twice is harmless
}

TEST(ShellStartup, MissingIntroBackgroundEndsWithMinusFour) {
    TempDir dir;
    CopyAssetsExcept(dir.Path(), {"bg/intro.bmp"});
    ScopedChdir there(dir.Path());
    Shell shell(noSplashWait);
    EXPECT_EQ(shell.Startup(), Shell::EXIT_INTRO_PICTURE);
    // The sound player was already made and plays the intro music.
    EXPECT_NE(shell.GetSoundplayer(), nullptr);
    // Teardown quits SDL after a failed start-up too.
    shell.Teardown();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

// SDL is quit by the shell itself, never left to the process's end: a shell
// that goes away without Teardown takes SDL with it.
TEST(ShellStartup, AShellThatGoesAwayQuitsSdl) {
    ScopedChdir inBuild(BuildDir());
    {
        Shell shell(noSplashWait);
        ASSERT_EQ(shell.Startup(), 0);
        ASSERT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

TEST(ShellStartup, MissingHighlightsAndSplashAreSkipped) {
    TempDir dir;
    CopyAssetsExcept(dir.Path(), {"bg/splash.png", "osd/introbutton_play.bmp",
                                  "osd/introbutton_quit.bmp", "bg/world1_0.bmp"});
    ScopedChdir there(dir.Path());
    Shell shell(noSplashWait);
    ASSERT_EQ(shell.Startup(), 0);
    shell.StepFrame();
    // Only the intro background is on screen.
    SDL_Surface* background = loadImage(Shell::PicturePath(SHELL_PICTURE_INTRO));
    ASSERT_NE(background, nullptr);
    SDL_Surface* expected = Snapshot(shell.GetScreen());
    blitSurface(background, expected, 0, 0, 0, 0, background->w, background->h);
    EXPECT_TRUE(SamePixels(expected, shell.GetScreen()));
    SDL_FreeSurface(expected);
    SDL_FreeSurface(background);
}

TEST(ShellStartup, NoVideoDriverSaysWhatFailedAndHowToFixIt) {
    ScopedChdir inBuild(BuildDir());
    ScopedEnv driver("SDL_VIDEODRIVER", "no-such-driver");
    Shell shell(noSplashWait);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(shell.Startup(), Shell::EXIT_SDL_INIT);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("couldn't start SDL"), std::string::npos) << err;
    EXPECT_NE(err.find("SDL_VIDEODRIVER"), std::string::npos) << err;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

// With no display and no driver asked for, SDL would fall back to drawing
// the game as letters into the terminal; that is refused.
TEST(ShellStartup, WithoutADisplayTheTextModeDriverIsNotTaken) {
    ScopedChdir inBuild(BuildDir());
    ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv framebuffer("SDL_FBDEV", "/nonexistent/fb0");
    Shell shell(noSplashWait);
    testing::internal::CaptureStderr();
    const int status = shell.Startup();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, Shell::EXIT_SDL_INIT) << err;
    EXPECT_NE(err.find("no display found"), std::string::npos) << err;
    EXPECT_EQ(getenv("SDL_VIDEODRIVER"), nullptr);  // the probe leaves no trace
    shell.Teardown();

    // Asked for by name, it is the player's choice (here the dummy driver
    // stands in for it, as a test has no terminal to draw into).
    ScopedEnv asked("SDL_VIDEODRIVER", "dummy");
    Shell named(noSplashWait);
    EXPECT_EQ(named.Startup(), 0);
}

TEST(ShellStartup, NoAssetsFolderIsNamedWithTheFix) {
    TempDir dir;
    ScopedChdir there(dir.Path());
    Shell shell(noSplashWait);
    testing::internal::CaptureStderr();
    EXPECT_EQ(shell.Startup(), Shell::EXIT_INTRO_PICTURE);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("dusklick: there is no assets folder in " + dir.Path()), 0u) << err;
    EXPECT_NE(err.find("couldn't load the intro picture ./assets/bg/intro.bmp"), std::string::npos)
        << err;
}

// A sound device that cannot be opened (here the disk driver writing into a
// folder that does not exist) leaves the game playing in silence.
TEST(ShellStartup, WithoutAnAudioDeviceTheGamePlaysSilently) {
    ScopedChdir inBuild(BuildDir());
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", "/nonexistent-folder/audio.raw");
    Shell shell(noSplashWait);
    testing::internal::CaptureStderr();
    ASSERT_EQ(shell.Startup(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("dusklick: Unable to initialize audio: "), 0u) << err;
    EXPECT_NE(err.find("playing without sound"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;  // one line, no load errors
    ASSERT_NE(shell.GetSoundplayer(), nullptr);
    EXPECT_TRUE(shell.GetSoundplayer()->IsSilent());

    // The volume buttons and everything that makes a sound keep working.
    testing::internal::CaptureStderr();
    PushButton(5);
    shell.StepFrame();
    EXPECT_EQ(shell.GetSoundplayer()->GetVolume(), 84);
    shell.StepFrame();
    PushButton(2);  // Play: the level starts its music
    shell.StepFrame();
    EXPECT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
    for (int i = 0; i < 50; ++i) {
        shell.StepFrame();
    }
    shell.GetSoundplayer()->PlaySound(SFX_WRONG);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    shell.Teardown();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

TEST(ShellSignals, TermAndIntAskTheGameToStopAndAreGivenBack) {
    ScopedChdir inBuild(BuildDir());
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        Shell shell(noSplashWait);
        ASSERT_EQ(shell.Startup(), 0);
        EXPECT_FALSE(Shell::StopRequested());
        raise(signalNumber);  // handled, not fatal
        EXPECT_TRUE(Shell::StopRequested());
        EXPECT_EQ(Shell::StopSignal(), signalNumber);
        // The window is not asked to close: no credits.
        shell.StepFrame();
        EXPECT_EQ(shell.GetScreenState(), SCREEN_INTRO);
        shell.Teardown();
        struct sigaction now = {};
        sigaction(signalNumber, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << signalNumber;
    }
    // A broken pipe on standard output no longer ends the process.
    struct sigaction pipe = {};
    sigaction(SIGPIPE, nullptr, &pipe);
    EXPECT_EQ(pipe.sa_handler, SIG_IGN);
}

}  // namespace
