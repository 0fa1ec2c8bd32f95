// Whole stretches of the game through the shell's frame step, with scripted
// input and no pacing: the intro, levels won and lost, the popups, the
// start-level file and the credits.
#include <gtest/gtest.h>

#include <fstream>

#include "gamescene.h"
#include "leveldata.h"
#include "popup.h"
#include "score.h"
#include "shell.h"
#include "soundplayer.h"
#include "testsupport.h"

using namespace testsupport;

namespace {

class FlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CopyAssetsExcept(dir.Path(), {});
        testing::internal::CaptureStdout();
    }
    void TearDown() override {
        shell.Teardown();
        const std::string out = testing::internal::GetCapturedStdout();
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
        Sint16 axisX = 0, axisY = 0;
        switch (key) {
            case GAMEKEY_SELECT:
                Feed(Button(2));
                break;
            case GAMEKEY_MENU:
                Feed(Button(1));
                break;
            case GAMEKEY_UP:
                axisY = -32768;
                break;
            case GAMEKEY_DOWN:
                axisY = 32767;
                break;
            case GAMEKEY_LEFT:
                axisX = -32768;
                break;
            case GAMEKEY_RIGHT:
                axisX = 32767;
                break;
            default:
                break;
        }
        if (x >= 0) {
            SDL_Event event = {};
            event.type = SDL_MOUSEMOTION;
            event.motion.x = static_cast<Uint16>(x);
            event.motion.y = static_cast<Uint16>(y);
            Feed(event);
            event = {};
            event.type = SDL_MOUSEBUTTONDOWN;
            Feed(event);
            event.type = SDL_MOUSEBUTTONUP;
            Feed(event);
        }
        shell.HandleStick(axisX, axisY);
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
    const std::pair<const char*, int> cases[] = {
        {"7", 7},  {"0", 0},    {"19", 19}, {" 12\n", 12},         {"20", 3},
        {"-1", 3}, {"word", 3}, {"", 3},    {"99999999999999", 3}, {"4294967295", 3},
        {"+2", 2},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Path() + "/level.txt";
        std::ofstream(path) << c.first;
        EXPECT_EQ(Shell::ReadStartLevel(path.c_str(), 3), c.second) << '"' << c.first << '"';
    }
    EXPECT_EQ(Shell::ReadStartLevel((dir.Path() + "/missing.txt").c_str(), 3), 3);
    EXPECT_EQ(Shell::ReadStartLevel(dir.Path().c_str(), 3), 3);  // a folder, not a file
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

}  // namespace
