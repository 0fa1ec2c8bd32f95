// Whole stretches of the game through the shell's frame step, with scripted
// input and no pacing: the intro, levels won and lost, the popups, the
// start-level file and the credits.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "gamescene.h"
#include "graphics.h"
#include "howtoplaycard.h"
#include "hud.h"
#include "input.h"
#include "leveldata.h"
#include "levelflow.h"
#include "machinetimebased.h"
#include "options.h"
#include "placetouch.h"
#include "player.h"
#include "popup.h"
#include "score.h"
#include "selector.h"
#include "shell.h"
#include "shopfloor.h"
#include "soundplayer.h"
#include "testsupport.h"

using namespace testsupport;

namespace {

class FlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CopyAssetsExcept(dir.Path(), {});
        testsupport::CaptureTrace();
    }
    void TearDown() override {
        shell.Teardown();
        const std::string out = testsupport::TakeTrace();
        if (HasFailure()) {
            fputs(out.c_str(), stdout);
        }
    }
    void Start() { ASSERT_EQ(shell.Startup(), 0); }
    void WriteStartLevel(const char* content) {
        std::ofstream(dir.Path() + "/" + Shell::START_LEVEL_PATH) << content;
    }
    void RemoveStartLevel() { std::remove((dir.Path() + "/" + Shell::START_LEVEL_PATH).c_str()); }

    // One frame with the given key (a joystick button or stick push) and,
    // optionally, a tap at (x, y).
    void Frame(GameKey key = GAMEKEY_NONE, int x = -1, int y = -1) {
        shell.BeginInput();
        const JoystickPush push = Input::PushFor(key);
        if (push.button != Controls::NO_BUTTON) {
            Feed(Button(static_cast<Uint8>(push.button)));
        }
        if (x >= 0) {
            SDL_Event event = {};
            event.type = SDL_MOUSEMOTION;
            event.motion.x = static_cast<Uint16>(x);
            event.motion.y = static_cast<Uint16>(y);
            Feed(event);
            event = {};
            event.type = SDL_MOUSEBUTTONDOWN;
            event.button.button = SDL_BUTTON_LEFT;
            Feed(event);
            event.type = SDL_MOUSEBUTTONUP;
            Feed(event);
        }
        shell.HandleStick(push.axisX, push.axisY);
        shell.FinishFrame();
        // Let the stick come back to the middle, so the next push fires again.
        shell.BeginInput();
        shell.HandleStick(0, 0);
    }
    void Feed(const SDL_Event& event) { shell.FeedEvent(event); }
    static SDL_Event Button(Uint8 button) {
        SDL_Event event = {};
        event.type = SDL_JOYBUTTONDOWN;
        event.jbutton.button = button;
        return event;
    }
    // Steps until the shell leaves the running level, or a frame limit.
    void PlayOut(int limit = 20000) {
        for (int i = 0; i < limit && shell.GetScreenState() == SCREEN_PLAYING; ++i) {
            Frame();
        }
    }
    int CurrentLevel() { return static_cast<int>(Leveldata::GetLevel() - dataLevelInfo.pLevels); }

    TempDir dir;
    ScopedChdir there{dir.Path()};
    Shell shell{Shell::Timing{0, 0}};
};

TEST_F(FlowTest, IntroToALevelAndBackThroughThePauseMenu) {
    Start();
    Frame(GAMEKEY_SELECT);
    ASSERT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
    EXPECT_EQ(CurrentLevel(), 0);
    for (int i = 0; i < 5; ++i) {
        Frame();
    }
    const int frames = scene::GetFrameCounter();
    Frame(GAMEKEY_MENU);
    ASSERT_EQ(shell.GetScreenState(), SCREEN_POPUP);
    EXPECT_EQ(shell.GetPopup()->GetKind(), POPUP_PAUSE);
    Frame();                                          // the popup only draws
    EXPECT_EQ(scene::GetFrameCounter(), frames + 1);  // the pausing frame still counted
    Frame(GAMEKEY_SELECT);                            // "Return to Game"
    EXPECT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
    Frame();
    EXPECT_EQ(scene::GetFrameCounter(), frames + 2);

    Frame(GAMEKEY_MENU);
    Frame(GAMEKEY_DOWN);
    Frame(GAMEKEY_SELECT);  // "Restart Level"
    EXPECT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
    EXPECT_EQ(scene::GetFrameCounter(), 0);

    Frame(GAMEKEY_MENU);
    Frame(GAMEKEY_DOWN);
    Frame(GAMEKEY_DOWN);
    Frame(GAMEKEY_DOWN);
    EXPECT_EQ(Popup::GetArrowIndex(), 2);
    Frame(GAMEKEY_SELECT);  // "Exit Game"
    EXPECT_EQ(shell.GetScreenState(), SCREEN_INTRO);
    EXPECT_TRUE(Mix_PlayingMusic());
}

TEST_F(FlowTest, AWonLevelLeadsToTheNext) {
    WriteStartLevel("7");
    Start();
    Frame(GAMEKEY_SELECT);
    ASSERT_EQ(CurrentLevel(), 7);
    addMoney(1000);
    PlayOut();
    ASSERT_EQ(shell.GetScreenState(), SCREEN_POPUP);
    EXPECT_EQ(shell.GetPopup()->GetKind(), POPUP_LEVEL_COMPLETE);
    EXPECT_STREQ(Popup::GetText(POPUP_TEXT_LINE2), "Level  8 Complete!");
    EXPECT_EQ(shell.GetSelectedLevel(), 8);
    RemoveStartLevel();
    Frame(GAMEKEY_SELECT);
    EXPECT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
    EXPECT_EQ(CurrentLevel(), 8);
    EXPECT_EQ(getMoney(), 0);
}

TEST_F(FlowTest, ALostLevelPlaysTheLostTuneAndRetries) {
    WriteStartLevel("3");
    Start();
    Frame(GAMEKEY_SELECT);
    PlayOut();
    ASSERT_EQ(shell.GetScreenState(), SCREEN_POPUP);
    EXPECT_EQ(shell.GetPopup()->GetKind(), POPUP_LEVEL_FAILED);
    EXPECT_STREQ(Popup::GetText(POPUP_TEXT_LINE2), "bloody palms to complete level 4.");
    EXPECT_TRUE(Mix_PlayingMusic());
    Frame(GAMEKEY_NONE, 150, 100);  // a tap in the popup's area retries
    EXPECT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
    EXPECT_EQ(CurrentLevel(), 3);
}

TEST_F(FlowTest, TheLastLevelEndsTheNightAndIsRemembered) {
    WriteStartLevel("19");
    Start();
    Frame(GAMEKEY_SELECT);
    RemoveStartLevel();
    addMoney(1000);
    PlayOut();
    ASSERT_EQ(shell.GetScreenState(), SCREEN_POPUP);
    EXPECT_EQ(shell.GetPopup()->GetKind(), POPUP_GAME_COMPLETE);
    EXPECT_EQ(shell.GetSelectedLevel(), 19);
    Frame(GAMEKEY_SELECT);
    EXPECT_EQ(shell.GetScreenState(), SCREEN_INTRO);
    Frame(GAMEKEY_SELECT);
    EXPECT_EQ(CurrentLevel(), 19);
}

TEST_F(FlowTest, ExitToTheIntroRemembersTheLevel) {
    WriteStartLevel("5");
    Start();
    Frame(GAMEKEY_SELECT);
    ASSERT_EQ(CurrentLevel(), 5);
    RemoveStartLevel();
    Frame(GAMEKEY_MENU);
    Frame(GAMEKEY_DOWN);
    Frame(GAMEKEY_DOWN);
    Frame(GAMEKEY_SELECT);
    ASSERT_EQ(shell.GetScreenState(), SCREEN_INTRO);
    Frame(GAMEKEY_SELECT);
    EXPECT_EQ(CurrentLevel(), 5);
}

TEST_F(FlowTest, StartLevelFileContents) {
    const std::pair<std::string, int> cases[] = {
        {"7", 7},
        {"0", 0},
        {"19", 19},
        {" 12\n", 12},
        {"20", 3},
        {"-1", 3},
        {"word", 3},
        {"", 3},
        {"99999999999999", 3},
        {"4294967295", 3},
        {"+2", 2},
        // The byte-order mark some editors write before the text.
        {"\xEF\xBB\xBF"
         "11\n",
         11},
        {"\xEF\xBB\xBF", 3},
        {"\xEF\xBB"
         "5",
         3},
        // Only the first bytes are read: a number far down is not found.
        {std::string(Shell::START_LEVEL_MAX_BYTES - 1, ' ') + "4", 4},
        {std::string(Shell::START_LEVEL_MAX_BYTES, ' ') + "4", 3},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Path() + "/level.txt";
        std::ofstream(path, std::ios::binary) << c.first;
        EXPECT_EQ(Shell::ReadStartLevel(path.c_str(), 3), c.second)
            << '"' << c.first.substr(0, 20) << '"';
    }
    EXPECT_EQ(Shell::ReadStartLevel((dir.Path() + "/missing.txt").c_str(), 3), 3);
    EXPECT_EQ(Shell::ReadStartLevel(dir.Path().c_str(), 3), 3);  // a folder, not a file
}

// A FIFO where the file should be once blocked the game in open() on Play,
// deaf to the window and to SIGTERM. Only regular files are read, and
// nothing waits for a writer.
TEST_F(FlowTest, AFifoInPlaceOfTheStartLevelFileIsIgnored) {
    const std::string path = dir.Path() + "/" + Shell::START_LEVEL_PATH;
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(Shell::ReadStartLevel(path.c_str(), 3), 3);
    Start();
    Frame(GAMEKEY_SELECT);
    EXPECT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
    EXPECT_EQ(CurrentLevel(), 0);
    // With a writer waiting on it, still nothing is read from it.
    const int writer = open(path.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "9\n", 2), 2);
    EXPECT_EQ(Shell::ReadStartLevel(path.c_str(), 3), 3);
    close(writer);
}

TEST_F(FlowTest, BadStartFileStartsTheFirstLevel) {
    for (const char* content : {"20", "-1", "word"}) {
        WriteStartLevel(content);
        Shell fresh(Shell::Timing{0, 0});
        shell.Teardown();
        ASSERT_EQ(fresh.Startup(), 0);
        fresh.BeginInput();
        fresh.FeedEvent(Button(2));
        fresh.HandleStick(0, 0);
        fresh.FinishFrame();
        EXPECT_EQ(CurrentLevel(), 0) << content;
        fresh.Teardown();
    }
}

TEST_F(FlowTest, CreditsAnswerOnlySelectAndTouches) {
    Start();
    Frame(GAMEKEY_DOWN);
    Frame(GAMEKEY_SELECT);  // Quit
    ASSERT_EQ(shell.GetScreenState(), SCREEN_CREDITS);
    for (GameKey key : {GAMEKEY_MENU, GAMEKEY_UP, GAMEKEY_LEFT, GAMEKEY_NONE}) {
        Frame(key);
        EXPECT_FALSE(shell.QuitRequested()) << key;
    }
    Feed(Button(5));            // the volume still works here
    Frame(GAMEKEY_NONE, 5, 5);  // a tap anywhere ends it
    EXPECT_TRUE(shell.QuitRequested());
}

// A page cannot end: past the credits the game is back at the intro, Play
// highlighted and its music on, and plays again.
TEST_F(FlowTest, WhereTheGameCannotEndTheCreditsLeadBackToTheIntro) {
    Start();
    Frame(GAMEKEY_SELECT);
    Frame(GAMEKEY_MENU);
    Frame(GAMEKEY_DOWN);
    Frame(GAMEKEY_DOWN);
    Frame(GAMEKEY_SELECT);  // Exit Game
    Frame(GAMEKEY_DOWN);
    Frame(GAMEKEY_SELECT);  // Quit
    ASSERT_EQ(shell.GetScreenState(), SCREEN_CREDITS);
    Frame(GAMEKEY_SELECT);
    ASSERT_TRUE(shell.QuitRequested());
    Mix_HaltMusic();
    shell.ReturnToIntro();
    EXPECT_FALSE(shell.QuitRequested());
    EXPECT_EQ(shell.GetScreenState(), SCREEN_INTRO);
    EXPECT_EQ(shell.GetIntroChoice(), INTRO_CHOICE_PLAY);
    EXPECT_TRUE(Mix_PlayingMusic());
    Frame(GAMEKEY_SELECT);
    EXPECT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
}

// A host's word that the player left pauses a running level and nothing else.
TEST_F(FlowTest, APageHiddenPausesARunningLevelOnly) {
    Start();
    shell.PauseForAbsence();
    Frame();
    EXPECT_EQ(shell.GetScreenState(), SCREEN_INTRO);
    Frame(GAMEKEY_SELECT);
    const int frames = scene::GetFrameCounter();
    shell.PauseForAbsence();
    Frame();
    EXPECT_EQ(shell.GetScreenState(), SCREEN_POPUP);
    EXPECT_EQ(shell.GetPopup()->GetKind(), POPUP_PAUSE);
    EXPECT_EQ(scene::GetFrameCounter(), frames);
}

TEST_F(FlowTest, ClosingTheWindowDuringALevelShowsTheCredits) {
    Start();
    Frame(GAMEKEY_SELECT);
    SDL_Event close = {};
    close.type = SDL_QUIT;
    shell.BeginInput();
    Feed(close);
    shell.HandleStick(0, 0);
    shell.FinishFrame();
    EXPECT_EQ(shell.GetScreenState(), SCREEN_CREDITS);
    Frame(GAMEKEY_MENU);
    EXPECT_FALSE(shell.QuitRequested());
    Frame(GAMEKEY_SELECT);
    EXPECT_TRUE(shell.QuitRequested());
}

// Without a pad a tap on the clock's plate pauses, and the pause menu's
// choices are tapped; with the selector open the plate is the selector's.
TEST_F(FlowTest, TheClockPlatePausesAndThePauseMenuIsTapped) {
    const int plateX = LevelFlow::CLOCK_PLATE.x + LevelFlow::CLOCK_PLATE.w / 2;
    const int plateY = LevelFlow::CLOCK_PLATE.y + LevelFlow::CLOCK_PLATE.h / 2;
    const int rowX = Popup::menuX + 20;
    Start();
    Frame(GAMEKEY_SELECT);
    ASSERT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
    Frame(GAMEKEY_NONE, plateX, plateY);
    ASSERT_EQ(shell.GetScreenState(), SCREEN_POPUP);
    EXPECT_EQ(shell.GetPopup()->GetKind(), POPUP_PAUSE);
    Frame(GAMEKEY_NONE, rowX, Popup::menuRowY[0]);  // Return to Game
    EXPECT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
    for (int i = 0; i < 30; ++i) {
        Frame();
    }
    ASSERT_GT(scene::GetFrameCounter(), 20);
    Frame(GAMEKEY_NONE, plateX, plateY);
    Frame(GAMEKEY_NONE, rowX, Popup::menuRowY[1]);  // Restart Level
    EXPECT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
    EXPECT_LT(scene::GetFrameCounter(), 3);

    // The selector open: the plate's tap goes to the selector, never pauses.
    Frame(GAMEKEY_SELECT);
    ASSERT_TRUE(scene::IsSelectorVisible());
    Frame(GAMEKEY_NONE, plateX, plateY);
    EXPECT_EQ(shell.GetScreenState(), SCREEN_PLAYING);

    Frame(GAMEKEY_NONE, plateX, plateY);
    ASSERT_FALSE(scene::IsSelectorVisible());
    Frame(GAMEKEY_NONE, plateX, plateY);
    ASSERT_EQ(shell.GetScreenState(), SCREEN_POPUP);
    Frame(GAMEKEY_NONE, rowX, Popup::menuRowY[2]);  // Exit Game
    EXPECT_EQ(shell.GetScreenState(), SCREEN_INTRO);
}

// A player who closes the window again, or while the credits are up, means
// it: the game ends at once, from the credits the first close showed as
// from those Quit showed.
TEST_F(FlowTest, ClosingTheWindowOnTheCreditsEndsTheGame) {
    SDL_Event close = {};
    close.type = SDL_QUIT;
    const auto closeWindow = [&] {
        shell.BeginInput();
        Feed(close);
        shell.HandleStick(0, 0);
        shell.FinishFrame();
    };
    Start();
    Frame(GAMEKEY_SELECT);
    ASSERT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
    closeWindow();
    ASSERT_EQ(shell.GetScreenState(), SCREEN_CREDITS);
    EXPECT_FALSE(shell.QuitRequested());
    closeWindow();
    EXPECT_TRUE(shell.QuitRequested()) << "a second close";
    shell.Teardown();

    Start();
    Frame(GAMEKEY_DOWN);  // Quit
    Frame(GAMEKEY_SELECT);
    ASSERT_EQ(shell.GetScreenState(), SCREEN_CREDITS);
    EXPECT_FALSE(shell.QuitRequested());
    closeWindow();
    EXPECT_TRUE(shell.QuitRequested()) << "a close on the credits Quit showed";
}

// Wheel notches arrive as mouse buttons 4 and 5: they are no taps, so they
// neither start a level nor pass the credits.
TEST_F(FlowTest, WheelNotchesAreNotTaps) {
    auto wheel = [this](int x, int y) {
        shell.BeginInput();
        SDL_Event event = {};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = static_cast<Uint16>(x);
        event.motion.y = static_cast<Uint16>(y);
        Feed(event);
        for (Uint8 button : {SDL_BUTTON_WHEELUP, SDL_BUTTON_WHEELDOWN}) {
            event = {};
            event.button.button = button;
            event.type = SDL_MOUSEBUTTONDOWN;
            Feed(event);
            event.type = SDL_MOUSEBUTTONUP;
            Feed(event);
        }
        shell.HandleStick(0, 0);
        shell.FinishFrame();
    };
    Start();
    wheel(60, 120);  // over Play
    wheel(60, 120);
    EXPECT_EQ(shell.GetScreenState(), SCREEN_INTRO);
    Frame(GAMEKEY_DOWN);
    Frame(GAMEKEY_SELECT);  // Quit
    ASSERT_EQ(shell.GetScreenState(), SCREEN_CREDITS);
    wheel(160, 120);
    EXPECT_FALSE(shell.QuitRequested());
    Frame(GAMEKEY_NONE, 160, 120);  // a real tap still ends it
    EXPECT_TRUE(shell.QuitRequested());
}

// A joystick button and a tap in one frame (a handheld with buttons and a
// touch screen, a pad and a mouse). The key acts first; once it has opened or
// closed the selector, the tap is read against the selector as it now is and
// never against the shop floor, so the cursor cannot leave the machine whose
// selector is open.
class KeyAndTapTest : public FlowTest {
  protected:
    static constexpr int HOME = HOME_PLACE;  // the cone machine the cursor starts on

    void SetUp() override {
        FlowTest::SetUp();
        WriteStartLevel("2");
        Start();
        Frame(GAMEKEY_SELECT);
        ASSERT_EQ(CurrentLevel(), 2);
        ASSERT_EQ(scene::GetCurrentPlace(), scene::GetPlace(HOME));
        // Where the selector of the home machine offers a cone.
        Frame(GAMEKEY_SELECT);
        ASSERT_TRUE(scene::IsSelectorVisible());
        for (const Arrow& arrow : arrows) {
            if (scene::GetSelector()->GetOption(arrow.slot) != NO_INGREDIENT) {
                offered = &arrow;
                break;
            }
        }
        ASSERT_NE(offered, nullptr);
        Frame(GAMEKEY_MENU);
        ASSERT_FALSE(scene::IsSelectorVisible());
    }

    void ExpectCursorHomeAndSelectorEmpty(const char* what) {
        EXPECT_EQ(scene::GetCurrentPlace(), scene::GetPlace(HOME)) << what;
        EXPECT_EQ(scene::GetSelector()->PeekProduct(), nullptr) << what;
        EXPECT_EQ(scene::GetPlayer()->GetProduct(), nullptr) << what;
    }

    const MachineTimeBased* HomeMachine() {
        return static_cast<const MachineTimeBased*>(scene::GetPlace(HOME)->pActor);
    }

    // Each slot's arrow: the key is the game's own, the point a finger's.
    struct Arrow {
        int slot;
        int x, y;
        GameKey Key() const { return harness::SlotKey(slot); }
    };
    const Arrow arrows[4] = {
        {0, 137, 145},
        {1, 183, 145},
        {2, 160, 122},
        {3, 160, 169},
    };
    const Arrow* offered = nullptr;
};

TEST_F(KeyAndTapTest, ATapWithTheKeyThatOpensTheSelectorActsOnTheSelector) {
    struct Tap {
        const char* what;
        int x, y;
    };
    // Each of these once moved the cursor behind the open selector; the next
    // stick push then chose for the wrong machine (a crash on a null product,
    // a failed assertion, or a leaked product).
    const Tap floorTaps[] = {
        {"the sauce caddy", 45, 180},
        {"the trash can", 210, 195},
        {"the other cone machine", 45, 100},
        {"a customer place", 70, 60},
    };
    for (const Tap& tap : floorTaps) {
        Frame(GAMEKEY_SELECT, tap.x, tap.y);
        // Away from the arrows: the selector the key opened is backed out of.
        EXPECT_FALSE(scene::IsSelectorVisible()) << tap.what;
        ExpectCursorHomeAndSelectorEmpty(tap.what);
        EXPECT_FALSE(HomeMachine()->IsBusy()) << tap.what;
        Frame(offered->Key());  // the push that followed in the crash
        Frame(GAMEKEY_NONE);
        EXPECT_FALSE(HomeMachine()->IsBusy()) << tap.what;
        // Back home for the next tap: a tap there opens its selector, the
        // menu button backs out of it.
        if (scene::GetCurrentPlace() != scene::GetPlace(HOME)) {
            Frame(GAMEKEY_NONE, harness::placeTouch[HOME][0], harness::placeTouch[HOME][1]);
            Frame(GAMEKEY_MENU);
        }
        ASSERT_EQ(scene::GetCurrentPlace(), scene::GetPlace(HOME)) << tap.what;
        ASSERT_FALSE(scene::IsSelectorVisible()) << tap.what;
    }

    // On an arrow, the tap chooses there: the cone bakes in the home machine.
    Frame(GAMEKEY_SELECT, offered->x, offered->y);
    EXPECT_FALSE(scene::IsSelectorVisible());
    ExpectCursorHomeAndSelectorEmpty("an arrow");
    EXPECT_TRUE(HomeMachine()->IsBusy());
}

TEST_F(KeyAndTapTest, ATapAfterTheKeyClosedTheSelectorIsDropped) {
    // A tap on an arrow once moved the cursor across the floor after the key
    // had closed the selector; now it is dropped, whichever arrow it hits.
    for (const Arrow& arrow : arrows) {
        // Backing out with the menu button: no pause, no cursor move.
        Frame(GAMEKEY_SELECT);
        ASSERT_TRUE(scene::IsSelectorVisible());
        Frame(GAMEKEY_MENU, arrow.x, arrow.y);
        EXPECT_FALSE(scene::IsSelectorVisible());
        EXPECT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
        ExpectCursorHomeAndSelectorEmpty("backed out");
    }

    // Choosing with the stick: the cone bakes, the tap is dropped.
    Frame(GAMEKEY_SELECT);
    ASSERT_TRUE(scene::IsSelectorVisible());
    Frame(offered->Key(), arrows[2].x, arrows[2].y);
    EXPECT_FALSE(scene::IsSelectorVisible());
    EXPECT_TRUE(HomeMachine()->IsBusy());
    ExpectCursorHomeAndSelectorEmpty("chosen");
}

// The game as the player starts it: progress and settings read at start-up
// and kept for the next run, in a home of the test's own.
class KeptProgressTest : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        shell.SetKeepProgress(true);
        // A player who has had the how-to-play card: level 1 starts at once.
        // The tests of a new player's first run take the file away.
        std::filesystem::create_directories(home.Path() + "/data/dusklick");
        std::ofstream(ProgressFile()) << "dusklick-progress 1\nlevel 1\nreached 1\n"
                                         "how_to_play shown\n";
    }
    void NewPlayer() { std::remove(ProgressFile().c_str()); }
    // The shell closed and started again on the same home.
    void Relaunch() {
        shell.Teardown();
        shell.~Shell();
        new (&shell) Shell(Shell::Timing{0, 0});
        shell.SetKeepProgress(true);
        Start();
    }
    void WinTheLevel() {
        addMoney(1000);
        PlayOut();
        ASSERT_EQ(shell.GetScreenState(), SCREEN_POPUP);
    }
    void VolumeButton(Uint8 button) {
        shell.BeginInput();
        Feed(Button(button));
        shell.HandleStick(0, 0);
        shell.FinishFrame();
    }
    std::string Saved(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string ProgressFile() { return home.Path() + "/data/dusklick/progress.txt"; }
    std::string SettingsFile() { return home.Path() + "/config/dusklick/settings.txt"; }
    // The intro as it was before anything was kept: background and Play highlight.
    bool ShowsThePlainIntro() {
        SDL_Surface* expected = Snapshot(shell.GetScreen());
        SDL_Surface* background = loadImage(Shell::PicturePath(SHELL_PICTURE_INTRO));
        SDL_Surface* highlight = loadImage(Shell::PicturePath(SHELL_PICTURE_PLAY_HIGHLIGHT));
        EXPECT_NE(background, nullptr);
        EXPECT_NE(highlight, nullptr);
        blitSurface(background, expected, 0, 0, 0, 0, background->w, background->h);
        blitSurface(highlight, expected, 0, 0, 25, 110, highlight->w, highlight->h);
        const bool same = SamePixels(expected, shell.GetScreen());
        SDL_FreeSurface(expected);
        SDL_FreeSurface(background);
        SDL_FreeSurface(highlight);
        return same;
    }

    TempDir home;
    ScopedEnv homeVariable{"HOME", home.Path().c_str()};
    ScopedEnv data{"XDG_DATA_HOME", (home.Path() + "/data").c_str()};
    ScopedEnv config{"XDG_CONFIG_HOME", (home.Path() + "/config").c_str()};
};

// A new player's first Play: the level waits under the card until any
// input, which does nothing else; the card never comes again.
TEST_F(KeptProgressTest, ANewPlayerIsToldHowToPlayOnce) {
    for (int d = 0; d < INPUT_DEVICE_COUNT; ++d) {
        for (int line = 0; line < HowToPlayCard::LINE_COUNT; ++line) {
            const char* text = HowToPlayCard::Line(line, static_cast<InputDevice>(d));
            EXPECT_STRNE(text, "");
            EXPECT_LE(textWidth(text), 290) << text;  // inside the background's frame
        }
    }
    NewPlayer();
    Start();
    Frame(GAMEKEY_SELECT);
    ASSERT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
    ASSERT_TRUE(shell.HowToPlayUp());
    Frame();
    const int frames = scene::GetFrameCounter();
    const std::string clock = Hud::GetText(HUD_TEXT_CLOCK);
    SDL_Surface* card = Snapshot(shell.GetScreen());
    for (int i = 0; i < 60; ++i) {
        Frame();
    }
    EXPECT_EQ(scene::GetFrameCounter(), frames);  // the shift waits
    EXPECT_EQ(Hud::GetText(HUD_TEXT_CLOCK), clock);
    EXPECT_TRUE(SamePixels(card, shell.GetScreen()));
    Frame(GAMEKEY_RIGHT);  // dismisses, and moves nothing
    EXPECT_FALSE(shell.HowToPlayUp());
    EXPECT_EQ(scene::GetFrameCounter(), frames);
    EXPECT_FALSE(SamePixels(card, shell.GetScreen()));
    SDL_FreeSurface(card);
    Frame();
    EXPECT_EQ(scene::GetFrameCounter(), frames + 1);
    shell.Teardown();
    EXPECT_NE(Saved(ProgressFile()).find("how_to_play shown\n"), std::string::npos);

    Relaunch();
    Frame(GAMEKEY_SELECT);
    EXPECT_FALSE(shell.HowToPlayUp());

    // Nothing saved again: a tap takes the card away as it lifts, and lands
    // on nothing.
    shell.Teardown();
    std::remove(ProgressFile().c_str());
    Relaunch();
    Frame(GAMEKEY_SELECT);
    ASSERT_TRUE(shell.HowToPlayUp());
    const int tapped = scene::GetFrameCounter();
    Frame(GAMEKEY_NONE, 160, 120);
    EXPECT_FALSE(shell.HowToPlayUp());
    EXPECT_EQ(scene::GetFrameCounter(), tapped);

    // An older game's file has no line for the card: its player has played.
    shell.Teardown();
    std::ofstream(ProgressFile()) << "dusklick-progress 1\nlevel 1\nreached 1\n";
    Relaunch();
    Frame(GAMEKEY_SELECT);
    EXPECT_FALSE(shell.HowToPlayUp());
}

TEST_F(KeptProgressTest, AFirstLaunchIsTheDesignedIntroAndWritesNothing) {
    NewPlayer();
    Start();
    Frame();
    EXPECT_TRUE(ShowsThePlainIntro());
    Frame(GAMEKEY_LEFT);  // nothing to choose yet
    Frame(GAMEKEY_RIGHT);
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_TRUE(ShowsThePlainIntro());
    Frame(GAMEKEY_NONE, 20, 192);  // where the sign's arrow will be
    EXPECT_EQ(shell.GetScreenState(), SCREEN_INTRO);
    EXPECT_TRUE(ShowsThePlainIntro());
    shell.Teardown();
    EXPECT_EQ(Saved(ProgressFile()), "");
    EXPECT_EQ(Saved(SettingsFile()), "");
}

TEST_F(KeptProgressTest, PlayContinuesWhereThePlayerLeftOff) {
    Start();
    Frame(GAMEKEY_SELECT);
    ASSERT_EQ(CurrentLevel(), 0);
    WinTheLevel();
    // Saved as the popup appears, not later.
    EXPECT_NE(Saved(ProgressFile()).find("level 2\nreached 2\n"), std::string::npos);
    Relaunch();
    EXPECT_EQ(shell.GetSelectedLevel(), 1);
    Frame(GAMEKEY_SELECT);
    EXPECT_EQ(CurrentLevel(), 1);

    // Lost (or left through the pause menu): the same level next time.
    Frame(GAMEKEY_MENU);
    Frame(GAMEKEY_DOWN);
    Frame(GAMEKEY_DOWN);
    Frame(GAMEKEY_SELECT);  // "Exit Game"
    ASSERT_EQ(shell.GetScreenState(), SCREEN_INTRO);
    Relaunch();
    Frame(GAMEKEY_SELECT);
    EXPECT_EQ(CurrentLevel(), 1);

    // The start-level file still overrides, and what it starts counts as reached.
    WriteStartLevel("7");
    Frame(GAMEKEY_MENU);
    Frame(GAMEKEY_DOWN);
    Frame(GAMEKEY_DOWN);
    Frame(GAMEKEY_SELECT);
    Frame(GAMEKEY_SELECT);
    EXPECT_EQ(CurrentLevel(), 7);
    RemoveStartLevel();
    shell.Teardown();
    EXPECT_NE(Saved(ProgressFile()).find("level 8\nreached 8\n"), std::string::npos);
}

TEST_F(KeptProgressTest, ChoosingALevelByStickAndByTouch) {
    WriteStartLevel("2");
    Start();
    Frame(GAMEKEY_SELECT);
    RemoveStartLevel();
    WinTheLevel();  // reached level index 3
    Relaunch();
    Frame();
    EXPECT_FALSE(ShowsThePlainIntro());  // the sign is up
    ASSERT_EQ(shell.GetSelectedLevel(), 3);

    const int before = Mix_Playing(-1);
    Frame(GAMEKEY_RIGHT);  // nothing above the highest reached
    EXPECT_EQ(shell.GetSelectedLevel(), 3);
    EXPECT_EQ(Mix_Playing(-1), before);
    Frame(GAMEKEY_LEFT);
    Frame(GAMEKEY_LEFT);
    EXPECT_EQ(shell.GetSelectedLevel(), 1);
    EXPECT_EQ(Mix_Playing(-1), before + 2);  // the move sound, each time

    // With Quit highlighted, sideways does nothing.
    Frame(GAMEKEY_DOWN);
    Frame(GAMEKEY_LEFT);
    EXPECT_EQ(shell.GetSelectedLevel(), 1);

    // A tap on an arrow steps too, and brings the highlight back to Play.
    Frame(GAMEKEY_NONE, 20, 192);
    EXPECT_EQ(shell.GetSelectedLevel(), 0);
    EXPECT_EQ(shell.GetIntroChoice(), INTRO_CHOICE_PLAY);
    Frame(GAMEKEY_NONE, 20, 192);  // nothing below the first
    EXPECT_EQ(shell.GetSelectedLevel(), 0);
    Frame(GAMEKEY_NONE, 104, 192);
    EXPECT_EQ(shell.GetSelectedLevel(), 1);
    // Stepping on the intro writes nothing yet; Play does.
    EXPECT_NE(Saved(ProgressFile()).find("level 4\n"), std::string::npos);
    Frame(GAMEKEY_SELECT);
    EXPECT_EQ(CurrentLevel(), 1);
    EXPECT_NE(Saved(ProgressFile()).find("level 2\nreached 4\n"), std::string::npos);
}

TEST_F(KeptProgressTest, TheVolumeIsKeptWithOneWritePerScreen) {
    Start();
    VolumeButton(5);
    VolumeButton(5);
    EXPECT_EQ(shell.GetSoundplayer()->GetVolume(), 104);
    EXPECT_EQ(Saved(SettingsFile()), "");  // not per press
    Frame(GAMEKEY_SELECT);                 // the screen changes: written
    EXPECT_NE(Saved(SettingsFile()).find("volume 104\n"), std::string::npos);

    // In a level the disk waits for the next popup.
    VolumeButton(4);
    for (int i = 0; i < 10; ++i) {
        Frame();
    }
    EXPECT_NE(Saved(SettingsFile()).find("volume 104\n"), std::string::npos);
    Frame(GAMEKEY_MENU);
    EXPECT_NE(Saved(SettingsFile()).find("volume 84\n"), std::string::npos);

    Relaunch();
    EXPECT_EQ(shell.GetSoundplayer()->GetVolume(), 84);
}

// A screen changed inside the event pass (a window close reaching the
// credits, a focus loss pausing the level) saves as any other change does.
TEST_F(KeptProgressTest, ScreensChangedByTheDesktopSaveToo) {
    Start();
    VolumeButton(5);
    SDL_Event event = {};
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 0);
    shell.StepFrame();
    ASSERT_EQ(shell.GetScreenState(), SCREEN_CREDITS);
    EXPECT_NE(Saved(SettingsFile()).find("volume 84\n"), std::string::npos);

    Relaunch();
    Frame(GAMEKEY_SELECT);
    ASSERT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
    VolumeButton(4);
    event = {};
    event.type = SDL_ACTIVEEVENT;
    event.active.gain = 0;
    event.active.state = SDL_APPINPUTFOCUS;
    ASSERT_EQ(SDL_PushEvent(&event), 0);
    shell.StepFrame();
    ASSERT_EQ(shell.GetScreenState(), SCREEN_POPUP);
    EXPECT_NE(Saved(SettingsFile()).find("volume 64\n"), std::string::npos);
}

// A closed terminal or session (SIGHUP) ends the game as SIGTERM does: what
// was not yet written is written as the shell ends.
TEST_F(KeptProgressTest, AHangUpSavesWhatWasPending) {
    Start();
    VolumeButton(5);
    EXPECT_EQ(Saved(SettingsFile()), "");
    raise(SIGHUP);
    shell.StepFrame();
    ASSERT_TRUE(Shell::StopRequested());
    EXPECT_EQ(Shell::StopSignal(), SIGHUP);
    shell.Teardown();
    EXPECT_NE(Saved(SettingsFile()).find("volume 84\n"), std::string::npos);
}

// A broken progress file: one line on stderr, and a playable game from level 1.
TEST_F(KeptProgressTest, AGarbageFileStillLeavesAPlayableGame) {
    mkdir((home.Path() + "/data").c_str(), 0700);
    mkdir((home.Path() + "/data/dusklick").c_str(), 0700);
    std::ofstream(ProgressFile()) << "\x01\x02 garbage";
    testing::internal::CaptureStderr();
    Start();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("progress.txt is not a dusklick-progress file"), std::string::npos) << err;
    Frame(GAMEKEY_SELECT);
    EXPECT_EQ(CurrentLevel(), 0);
    EXPECT_EQ(Saved(home.Path() + "/data/dusklick/progress.corrupt"), "\x01\x02 garbage");
}

// Desktop play: a scaled window shows the game's picture enlarged, taps land
// on the game pixel under them, and the desktop's own events pause a level.
class DesktopTest : public FlowTest {
  protected:
    void StartScaled(int factor) {
        Options options;
        options.scale = factor;
        shell.SetOptions(options);
        Start();
    }
    // A frame of real queued events, as SDL delivers them.
    void Pushed(std::initializer_list<SDL_Event> events) {
        for (SDL_Event event : events) {
            ASSERT_EQ(SDL_PushEvent(&event), 0);
        }
        shell.StepFrame();
    }
    static SDL_Event Motion(int x, int y) {
        SDL_Event event = {};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = static_cast<Uint16>(x);
        event.motion.y = static_cast<Uint16>(y);
        return event;
    }
    static SDL_Event Mouse(Uint8 type, Uint8 button, int x, int y) {
        SDL_Event event = {};
        event.type = type;
        event.button.button = button;
        event.button.x = static_cast<Uint16>(x);
        event.button.y = static_cast<Uint16>(y);
        return event;
    }
};

TEST_F(DesktopTest, TheScaledWindowIsThePictureEnlarged) {
    for (int factor : {2, 3}) {
        StartScaled(factor);
        Frame();
        SDL_Surface* game = shell.GetScreen();
        SDL_Surface* window = shell.GetWindowSurface();
        ASSERT_EQ(game->w, 320);
        ASSERT_EQ(window->w, 320 * factor);
        ASSERT_EQ(window->h, 240 * factor);
        ASSERT_EQ(window->format->BitsPerPixel, 16);
        int wrong = 0;
        for (int y = 0; y < window->h; ++y) {
            const Uint16* row = reinterpret_cast<const Uint16*>(
                static_cast<const Uint8*>(window->pixels) + y * window->pitch);
            const Uint16* source = reinterpret_cast<const Uint16*>(
                static_cast<const Uint8*>(game->pixels) + (y / factor) * game->pitch);
            for (int x = 0; x < window->w; ++x) {
                wrong += row[x] != source[x / factor];
            }
        }
        EXPECT_EQ(wrong, 0) << factor;
        char* caption = nullptr;
        SDL_WM_GetCaption(&caption, nullptr);
        ASSERT_NE(caption, nullptr);
        EXPECT_STREQ(caption, "Dusklick");
        shell.Teardown();
    }
    // Started again without a scale, the window is the plain one again.
    shell.SetOptions(Options());
    Start();
    EXPECT_EQ(shell.GetWindowSurface(), shell.GetScreen());
    EXPECT_TRUE(shell.GetView().Identity());
}

// F11 (or Alt+Enter) takes a scaled window fullscreen and back: the game's
// picture stays the one surface everything draws into, the window shows it
// enlarged where the view says, and taps follow the new view.
TEST_F(DesktopTest, F11SwitchesFullscreenAndBack) {
    StartScaled(2);
    SDL_Surface* game = shell.GetScreen();
    SDL_Event f11 = {};
    f11.type = SDL_KEYDOWN;
    f11.key.keysym.sym = SDLK_F11;
    SDL_Event altEnter = f11;
    altEnter.key.keysym.sym = SDLK_RETURN;
    altEnter.key.keysym.mod = KMOD_LALT;
    for (const SDL_Event& toggle : {f11, altEnter}) {
        Pushed({toggle});
        ASSERT_EQ(shell.GetScreen(), game);
        SDL_Surface* window = shell.GetWindowSurface();
        ASSERT_NE(window, game);
        EXPECT_TRUE(window->flags & SDL_FULLSCREEN);
        EXPECT_EQ(shell.GetScreenState(), SCREEN_INTRO);  // Alt+Enter chose nothing
        const View view = shell.GetView();
        Frame();
        int wrong = 0;
        for (int y = 0; y < 240 * view.factor; y += 7) {
            const Uint16* row = reinterpret_cast<const Uint16*>(
                static_cast<const Uint8*>(window->pixels) + (view.offsetY + y) * window->pitch);
            const Uint16* source = reinterpret_cast<const Uint16*>(
                static_cast<const Uint8*>(game->pixels) + (y / view.factor) * game->pitch);
            for (int x = 0; x < 320 * view.factor; x += 5) {
                wrong += row[view.offsetX + x] != source[x / view.factor];
            }
        }
        EXPECT_EQ(wrong, 0);

        Pushed({toggle});
        window = shell.GetWindowSurface();
        EXPECT_FALSE(window->flags & SDL_FULLSCREEN);
        EXPECT_EQ(window->w, 640);
        EXPECT_EQ(window->h, 480);
        EXPECT_EQ(shell.GetScreen(), game);
    }
    // Play's box is x 26..99, y 109..132: (30, 112) on the game is (60..61, 224..225).
    Pushed({Motion(61, 225), Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 61, 225),
            Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 61, 225)});
    EXPECT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
}

// The plain window is the picture everything draws into: it can only be
// switched by SDL in place, and where SDL cannot, nothing changes but a line
// on stderr.
TEST_F(DesktopTest, F11OnThePlainWindowKeepsItsPicture) {
    Start();
    SDL_Surface* game = shell.GetScreen();
    SDL_Event f11 = {};
    f11.type = SDL_KEYDOWN;
    f11.key.keysym.sym = SDLK_F11;
    testing::internal::CaptureStderr();
    Pushed({f11});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shell.GetScreen(), game);
    EXPECT_EQ(shell.GetWindowSurface(), game);
    if (!(game->flags & SDL_FULLSCREEN)) {
        EXPECT_NE(err.find("can't go fullscreen"), std::string::npos) << err;
    }
    Frame(GAMEKEY_SELECT);
    EXPECT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
}

static SDL_Event KeyEvent(SDLKey sym, SDLMod mod = KMOD_NONE, Uint8 type = SDL_KEYDOWN) {
    SDL_Event event = {};
    event.type = type;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

// F11 pressed faster than the window can switch: no switch is made while
// the presses come in, and the frame ends with one, or none, as their count
// says; the next frame's presses switch again.
TEST_F(DesktopTest, F11PressesNeverPileUp) {
    StartScaled(2);
    struct Burst {
        int presses;
        bool fullscreenAfter;
    };
    const Burst bursts[] = {{1, true}, {200, true}, {3, false}, {2, false}, {101, true}};
    for (const Burst& burst : bursts) {
        shell.BeginInput();
        const bool before = shell.GetWindowSurface()->flags & SDL_FULLSCREEN;
        for (int i = 0; i < burst.presses; ++i) {
            Feed(KeyEvent(SDLK_F11));
            ASSERT_EQ(static_cast<bool>(shell.GetWindowSurface()->flags & SDL_FULLSCREEN), before)
                << "switched in the middle of " << burst.presses << " presses";
        }
        shell.HandleStick(0, 0);
        shell.FinishFrame();
        EXPECT_EQ(static_cast<bool>(shell.GetWindowSurface()->flags & SDL_FULLSCREEN),
                  burst.fullscreenAfter)
            << burst.presses;
        EXPECT_EQ(shell.GetScreenState(), SCREEN_INTRO);
    }
}

// Alt+Enter right after F11 never selects, however close together: in one
// frame, or in the next with the Alt given up by the library as the window
// changed; the intro stays, with Play highlighted.
TEST_F(DesktopTest, F11ThenAltEnterSelectsNothing) {
    StartScaled(2);
    const SDL_Event f11 = KeyEvent(SDLK_F11);
    const SDL_Event alt = KeyEvent(SDLK_LALT);
    const SDL_Event altGivenUp = KeyEvent(SDLK_LALT, KMOD_NONE, SDL_KEYUP);
    const SDL_Event altEnter = KeyEvent(SDLK_RETURN, KMOD_LALT);
    const SDL_Event enterAltLost = KeyEvent(SDLK_RETURN);
    const std::vector<std::vector<SDL_Event>> sequences[] = {
        {{f11, alt, altEnter}},
        {{f11, alt, altGivenUp, enterAltLost}},
        {{f11}, {alt, altGivenUp, enterAltLost}},
        {{f11}, {alt}, {altGivenUp, enterAltLost}},
    };
    int index = 0;
    for (const auto& frames : sequences) {
        for (const std::vector<SDL_Event>& events : frames) {
            for (SDL_Event event : events) {
                ASSERT_EQ(SDL_PushEvent(&event), 0);
            }
            shell.StepFrame();
        }
        for (int i = 0; i < 3; ++i) {
            shell.StepFrame();
        }
        EXPECT_EQ(shell.GetScreenState(), SCREEN_INTRO) << "sequence " << index;
        EXPECT_EQ(shell.GetIntroChoice(), INTRO_CHOICE_PLAY) << "sequence " << index;
        ++index;
    }
}

// A keyboard player's prompts stay the keyboard's after F11, whatever
// motion the new window brings (the classic library moves the pointer to
// the middle of a fullscreen window); the mouse's own move later counts.
TEST_F(DesktopTest, AKeyboardPlayerStaysOneAfterF11) {
    StartScaled(2);
    Pushed({KeyEvent(SDLK_RETURN)});
    ASSERT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
    Pushed({KeyEvent(SDLK_ESCAPE)});
    ASSERT_EQ(shell.GetScreenState(), SCREEN_POPUP);
    EXPECT_STREQ(Popup::GetText(POPUP_TEXT_MESSAGE), "Use ARROW keys and ENTER");
    Pushed({KeyEvent(SDLK_F11)});
    ASSERT_TRUE(shell.GetWindowSurface()->flags & SDL_FULLSCREEN);
    Pushed({Motion(shell.GetWindowSurface()->w / 2, shell.GetWindowSurface()->h / 2)});
    Pushed({});
    EXPECT_EQ(shell.GetInput().Device(), INPUT_DEVICE_KEYBOARD);
    EXPECT_STREQ(Popup::GetText(POPUP_TEXT_MESSAGE), "Use ARROW keys and ENTER");
    EXPECT_FALSE(shell.GetPointer().Visible());
    for (int i = 0; i < Input::WINDOW_SETTLE_FRAMES; ++i) {
        Pushed({});
    }
    Pushed({Motion(300, 300)});
    EXPECT_EQ(shell.GetInput().Device(), INPUT_DEVICE_MOUSE);
    EXPECT_TRUE(shell.GetPointer().Visible());
}

// Where the window cannot switch, F11 says so once a session, however often
// it is pressed.
TEST_F(DesktopTest, AFailedSwitchIsSaidOnce) {
    Start();
    if (shell.GetScreen()->flags & SDL_FULLSCREEN) {
        GTEST_SKIP() << "this SDL switches the plain window in place";
    }
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 20; ++frame) {
        Pushed({KeyEvent(SDLK_F11), KeyEvent(SDLK_F11), KeyEvent(SDLK_F11)});
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("can't go fullscreen"), std::string::npos) << err;
}

TEST_F(DesktopTest, TapsAtScaledPositionsChooseWhatIsUnderThem) {
    StartScaled(3);
    // Play's box is x 26..99, y 109..132: (30, 112) on the game is (90..92, 336..338).
    Pushed({Motion(91, 337), Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 91, 337),
            Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 91, 337)});
    EXPECT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
}

TEST_F(DesktopTest, ClicksOnTheBordersDoNothing) {
    StartScaled(2);
    Frame(GAMEKEY_DOWN);
    Frame(GAMEKEY_SELECT);  // Quit: the credits end at any tap on the picture
    ASSERT_EQ(shell.GetScreenState(), SCREEN_CREDITS);
    Pushed({Motion(700, 300), Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 700, 300),
            Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 700, 300)});
    EXPECT_FALSE(shell.QuitRequested());
    Pushed({Motion(600, 300), Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 600, 300),
            Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 600, 300)});
    EXPECT_TRUE(shell.QuitRequested());
}

TEST_F(DesktopTest, TheRightButtonPausesAndBacksOut) {
    Start();
    Frame(GAMEKEY_SELECT);
    ASSERT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
    Pushed({Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10),
            Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 10, 10)});
    ASSERT_EQ(shell.GetScreenState(), SCREEN_POPUP);
    EXPECT_EQ(shell.GetPopup()->GetKind(), POPUP_PAUSE);
}

TEST_F(DesktopTest, LosingTheWindowPausesARunningLevel) {
    for (Uint8 state : {static_cast<Uint8>(SDL_APPINPUTFOCUS), static_cast<Uint8>(SDL_APPACTIVE)}) {
        Start();
        SDL_Event lost = {};
        lost.type = SDL_ACTIVEEVENT;
        lost.active.gain = 0;
        lost.active.state = state;
        Pushed({lost});  // on the intro: nothing to pause
        EXPECT_EQ(shell.GetScreenState(), SCREEN_INTRO);
        Frame(GAMEKEY_SELECT);
        Frame(GAMEKEY_SELECT);  // the home machine's selector is open
        ASSERT_TRUE(scene::IsSelectorVisible());
        const int frames = scene::GetFrameCounter();
        Pushed({lost});
        EXPECT_EQ(shell.GetScreenState(), SCREEN_POPUP) << int(state);
        EXPECT_EQ(shell.GetPopup()->GetKind(), POPUP_PAUSE);
        Frame();
        EXPECT_EQ(scene::GetFrameCounter(), frames);  // the level waits
        Frame(GAMEKEY_SELECT);                        // "Return to Game"
        EXPECT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
        EXPECT_TRUE(scene::IsSelectorVisible());  // just as it was left
        shell.Teardown();
    }
}

// A press that arrives with the focus loss, before or after it in the same
// frame, neither plays in the level nor picks a choice of the pause menu.
TEST_F(DesktopTest, APressThatComesWithTheFocusLossPicksNothing) {
    SDL_Event lost = {};
    lost.type = SDL_ACTIVEEVENT;
    lost.active.gain = 0;
    lost.active.state = SDL_APPINPUTFOCUS;
    const SDL_Event select = Button(static_cast<Uint8>(Input::PushFor(GAMEKEY_SELECT).button));
    for (bool pressFirst : {true, false}) {
        Start();
        Frame(GAMEKEY_SELECT);
        ASSERT_EQ(shell.GetScreenState(), SCREEN_PLAYING);
        const int frames = scene::GetFrameCounter();
        if (pressFirst) {
            Pushed({select, lost});
        } else {
            Pushed({lost, select});
        }
        EXPECT_EQ(shell.GetScreenState(), SCREEN_POPUP) << pressFirst;
        EXPECT_EQ(shell.GetPopup()->GetKind(), POPUP_PAUSE);
        EXPECT_FALSE(scene::IsSelectorVisible()) << pressFirst;
        EXPECT_EQ(scene::GetFrameCounter(), frames);
        Frame();
        EXPECT_EQ(shell.GetScreenState(), SCREEN_POPUP) << pressFirst;
        Frame(GAMEKEY_SELECT);  // a press of its own: "Return to Game"
        EXPECT_EQ(shell.GetScreenState(), SCREEN_PLAYING) << pressFirst;
        shell.Teardown();
    }
}

}  // namespace
