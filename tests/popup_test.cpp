/*
 * Exercises the popup screens from the outside: the texts they hold, the screen each key or touch
 * leads to, and the pixels they draw. Texts, arrow row and input device are read or set through
 * static members of Popup, so they are shared between tests and the fixture puts the device back
 * after each one. The input test replays tables of steps through HandleInput. The drawing tests
 * either build the expected picture by hand and compare it with the screen, or draw the same popup
 * for two devices and look at where the pictures differ.
 */
#include "popup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "graphics.h"
#include "sprite.h"
#include "testsupport.h"

using namespace testsupport;

namespace {

class PopupTest : public ::testing::Test {
  protected:
    // By now the members below are built, so the directory is already the build directory and the
    // screen exists to be passed on.
    void SetUp() override {
        initFont();
        popup = new Popup(screen.Get());
    }
    // Runs even when an ASSERT has ended the test early, so the device is reset here and not at
    // the end of each test. Without that, a test that stops on another device would change the
    // prompts the next one expects. Release is static and comes after the last Popup is deleted.
    void TearDown() override {
        Popup::SetDevice(INPUT_DEVICE_PAD);
        delete popup;
        Popup::Release();
        closeFont();
    }
    // Declared before the screen, so it takes effect first and is undone last. The picture paths
    // depend on the current directory, as the last test shows.
    ScopedChdir inBuild{BuildDir()};
    ScopedScreen screen;
    Popup* popup = nullptr;
};

TEST_F(PopupTest, TextsOfEachKind) {
    popup->SetupLevelComplete(7);
    EXPECT_STREQ(Popup::GetText(POPUP_TEXT_TITLE), "Survived!");
    EXPECT_STREQ(Popup::GetText(POPUP_TEXT_LINE1), "");
    // A single digit has two spaces before it.
    EXPECT_STREQ(Popup::GetText(POPUP_TEXT_LINE2), "Level  7 Complete!");
    EXPECT_STREQ(Popup::GetText(POPUP_TEXT_MESSAGE), "Press B to continue.");

    // The two setups count differently: complete shows its argument as it is (7 gives 7), while
    // failed shows one more (4 gives 5).
    popup->SetupLevelFailed(4);
    EXPECT_STREQ(Popup::GetText(POPUP_TEXT_TITLE), "Bad Luck!");
    EXPECT_STREQ(Popup::GetText(POPUP_TEXT_LINE1), "You did not make enough");
    EXPECT_STREQ(Popup::GetText(POPUP_TEXT_LINE2), "bloody palms to complete level 5.");
    EXPECT_STREQ(Popup::GetText(POPUP_TEXT_MESSAGE), "Press B to retry.");

    popup->SetupGameComplete();
    EXPECT_STREQ(Popup::GetText(POPUP_TEXT_TITLE), "Congratulations!");
    EXPECT_STREQ(Popup::GetText(POPUP_TEXT_LINE1), "You survived until dawn.");
    EXPECT_STREQ(Popup::GetText(POPUP_TEXT_LINE2), "GOD knows what will happen tomorrow ...");

    popup->SetupPauseMenu();
    EXPECT_STREQ(Popup::GetText(POPUP_TEXT_TITLE), "Game Paused");
    EXPECT_STREQ(Popup::GetText(POPUP_TEXT_LINE1), "Return to Game");
    EXPECT_STREQ(Popup::GetText(POPUP_TEXT_LINE2), "Restart Level");
    EXPECT_STREQ(Popup::GetText(POPUP_TEXT_LINE3), "Exit Game");
    EXPECT_STREQ(Popup::GetText(POPUP_TEXT_MESSAGE), "Use ARROWS and select with B");

    // Cleared texts must be empty strings, not null: EXPECT_STREQ tells the two apart.
    popup->ClearTexts();
    for (int text = 0; text < POPUP_TEXT_COUNT; ++text) {
        EXPECT_STREQ(Popup::GetText(static_cast<PopupText>(text)), "");
    }
}

// One step of input: a key, or a touch (held or released) at x, y.
struct Step {
    GameKey key;
    // -1, -1 stands for no touch in the steps that only press a key.
    int x, y;
    bool touching, released;
    // SCREEN_POPUP means the popup stays open.
    ScreenState result;
    int arrowAfter;
};

// The steps run in order on the same popup, so the arrow row one step leaves is where the next one
// starts.
struct InputCase {
    const char* name;
    PopupKind kind;
    std::vector<Step> steps;
};

// Rows start at 0, so -1 can't be mistaken for a real one.
const int NO = -1;  // arrow row not checked

TEST_F(PopupTest, InputGivesTheNextScreen) {
    // Touches count for x from 81 to 209 and y from 51 to 169; 80, 210, 50 and 170 or more are
    // outside. Holding inside only moves the arrow, while a release inside moves it and selects at
    // once: (100, 125) gives row 1 and restarts. The touch is handled before the key, so SELECT
    // with a finger held at (120, 150) first goes to row 2 and then exits. A touch held outside
    // blocks the key altogether.
    const InputCase cases[] = {
        {"pause: down three times stays on Exit Game, select exits",
         POPUP_PAUSE,
         {{GAMEKEY_DOWN, -1, -1, false, false, SCREEN_POPUP, 1},
          {GAMEKEY_DOWN, -1, -1, false, false, SCREEN_POPUP, 2},
          {GAMEKEY_DOWN, -1, -1, false, false, SCREEN_POPUP, 2},
          {GAMEKEY_SELECT, -1, -1, false, false, SCREEN_INTRO, 2}}},
        {"pause: up at the top stays, select resumes",
         POPUP_PAUSE,
         {{GAMEKEY_UP, -1, -1, false, false, SCREEN_POPUP, 0},
          {GAMEKEY_SELECT, -1, -1, false, false, SCREEN_RESUME, 0}}},
        {"pause: the menu button resumes from any row",
         POPUP_PAUSE,
         {{GAMEKEY_DOWN, -1, -1, false, false, SCREEN_POPUP, 1},
          {GAMEKEY_DOWN, -1, -1, false, false, SCREEN_POPUP, 2},
          {GAMEKEY_MENU, -1, -1, false, false, SCREEN_RESUME, 2}}},
        {"pause: middle row restarts",
         POPUP_PAUSE,
         {{GAMEKEY_DOWN, -1, -1, false, false, SCREEN_POPUP, 1},
          {GAMEKEY_SELECT, -1, -1, false, false, SCREEN_PLAYING, 1}}},
        {"pause: release at (100, 60) resumes",
         POPUP_PAUSE,
         {{GAMEKEY_NONE, 100, 60, false, true, SCREEN_RESUME, 0}}},
        {"pause: release at (100, 125) restarts",
         POPUP_PAUSE,
         {{GAMEKEY_NONE, 100, 125, false, true, SCREEN_PLAYING, 1}}},
        {"pause: (80, 125) and (150, 175) are outside",
         POPUP_PAUSE,
         {{GAMEKEY_NONE, 80, 125, false, true, SCREEN_POPUP, 0},
          {GAMEKEY_NONE, 150, 175, false, true, SCREEN_POPUP, 0},
          {GAMEKEY_NONE, 210, 100, false, true, SCREEN_POPUP, 0},
          {GAMEKEY_NONE, 100, 50, false, true, SCREEN_POPUP, 0}}},
        {"pause: edges of the area",
         POPUP_PAUSE,
         {{GAMEKEY_NONE, 81, 51, true, false, SCREEN_POPUP, 0},
          {GAMEKEY_NONE, 209, 110, true, false, SCREEN_POPUP, 1},
          {GAMEKEY_NONE, 150, 169, true, false, SCREEN_POPUP, 2},
          {GAMEKEY_NONE, 150, 170, true, false, SCREEN_POPUP, 2}}},
        {"pause: holding on row 2 moves the arrow, lifting outside keeps it",
         POPUP_PAUSE,
         {{GAMEKEY_NONE, 120, 150, true, false, SCREEN_POPUP, 2},
          {GAMEKEY_NONE, 300, 230, false, true, SCREEN_POPUP, 2}}},
        {"pause: while a touch is held left of the area, keys do nothing",
         POPUP_PAUSE,
         {{GAMEKEY_DOWN, 40, 100, true, false, SCREEN_POPUP, 0},
          {GAMEKEY_SELECT, 40, 100, true, false, SCREEN_POPUP, 0},
          {GAMEKEY_MENU, 40, 100, true, false, SCREEN_POPUP, 0}}},
        {"pause: a held touch in the area lets the key act",
         POPUP_PAUSE,
         {{GAMEKEY_SELECT, 120, 150, true, false, SCREEN_INTRO, 2}}},
        {"failed: select retries",
         POPUP_LEVEL_FAILED,
         {{GAMEKEY_SELECT, -1, -1, false, false, SCREEN_PLAYING, NO}}},
        {"failed: the menu button retries",
         POPUP_LEVEL_FAILED,
         {{GAMEKEY_MENU, -1, -1, false, false, SCREEN_PLAYING, NO}}},
        {"failed: a release inside the area retries, outside does nothing",
         POPUP_LEVEL_FAILED,
         {{GAMEKEY_NONE, 20, 20, false, true, SCREEN_POPUP, NO},
          {GAMEKEY_NONE, 150, 100, false, true, SCREEN_PLAYING, NO}}},
        {"complete: select plays on",
         POPUP_LEVEL_COMPLETE,
         {{GAMEKEY_LEFT, -1, -1, false, false, SCREEN_POPUP, NO},
          {GAMEKEY_SELECT, -1, -1, false, false, SCREEN_PLAYING, NO}}},
        {"final: select and menu go to the intro",
         POPUP_GAME_COMPLETE,
         {{GAMEKEY_SELECT, -1, -1, false, false, SCREEN_INTRO, NO}}},
        {"final: menu",
         POPUP_GAME_COMPLETE,
         {{GAMEKEY_MENU, -1, -1, false, false, SCREEN_INTRO, NO}}},
        {"credits: up and down stay, select quits",
         POPUP_CREDITS,
         {{GAMEKEY_UP, -1, -1, false, false, SCREEN_POPUP, NO},
          {GAMEKEY_DOWN, -1, -1, false, false, SCREEN_POPUP, NO},
          {GAMEKEY_SELECT, -1, -1, false, false, SCREEN_QUIT, NO}}},
    };
    for (const InputCase& c : cases) {
        popup->SetKind(c.kind);
        // SetKind must put the arrow back on the top row: the first case ends on row 2 and the
        // second relies on starting from 0.
        EXPECT_EQ(Popup::GetArrowIndex(), 0) << c.name;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            EXPECT_EQ(popup->HandleInput(s.key, s.x, s.y, s.touching, s.released), s.result)
                << c.name << ", step " << i;
            if (s.arrowAfter != NO) {
                EXPECT_EQ(Popup::GetArrowIndex(), s.arrowAfter) << c.name << ", step " << i;
            }
        }
    }
}

// The pause menu as it should look: background, arrow at its row, the texts.
TEST_F(PopupTest, PauseMenuDrawsItsPartsInPlace) {
    popup->SetKind(POPUP_PAUSE);
    popup->SetupPauseMenu();
    // One step down puts the arrow on row 1, which is why the expected arrow below is centred at y
    // = 120, beside the text at y = 110.
    popup->HandleInput(GAMEKEY_DOWN, -1, -1, false, false);
    Fill(screen.Get(), 20, 40, 60);
    popup->Draw();

    // Taken only to get a surface like the screen's; its pixels are painted over at once. Both
    // start from the same fill, so see-through parts of the background compare equal.
    SDL_Surface* expected = Snapshot(screen.Get());
    Fill(expected, 20, 40, 60);
    SDL_Surface* background = loadImage(Popup::BACKGROUND_PATH);
    // Stops here on failure, since the next line reads the picture's size.
    ASSERT_NE(background, nullptr);
    blitSurface(background, expected, 0, 0, 0, 0, background->w, background->h);
    Sprite arrow(Popup::ARROW_PATH, ANCHOR_CENTER, 60, 120);
    arrow.Draw(expected);
    const char* texts[] = {"Return to Game", "Restart Level", "Exit Game"};
    for (int row = 0; row < 3; ++row) {
        // The rows are 30 pixels apart: y = 80, 110 and 140.
        drawText(expected, texts[row], 90, 80 + 30 * row, 100, 160, 230);
    }
    drawText(expected, "Game Paused", 60, 20, 100, 160, 230);
    drawText(expected, "Use ARROWS and select with B", 60, 200, 100, 160, 230);
    EXPECT_TRUE(SamePixels(expected, screen.Get()));
    SDL_FreeSurface(expected);
    SDL_FreeSurface(background);
}

TEST_F(PopupTest, MessagePopupsLetTheLevelShowThroughAndCreditsCoverIt) {
    popup->SetKind(POPUP_LEVEL_COMPLETE);
    popup->SetupLevelComplete(3);
    Fill(screen.Get(), 20, 40, 60);
    popup->Draw();
    EXPECT_TRUE(SameColour(ColourAt(screen.Get(), 0, 0), 20, 40, 60, 8));  // magenta corner
    popup->SetKind(POPUP_CREDITS);
    Fill(screen.Get(), 20, 40, 60);
    popup->Draw();
    SDL_Surface* credits = loadImage(Popup::CREDITS_PATH);
    ASSERT_NE(credits, nullptr);
    // Starts from the screen as drawn and puts the credits on top again. If that changes nothing,
    // the picture was already there at 0, 0 with nothing drawn over it. This holds for the pad,
    // the device TearDown leaves set, as others get a button of their own.
    SDL_Surface* expected = Snapshot(screen.Get());
    blitSurface(credits, expected, 0, 0, 0, 0, credits->w, credits->h);
    EXPECT_TRUE(SamePixels(expected, screen.Get()));
    SDL_FreeSurface(expected);
    SDL_FreeSurface(credits);
}

// The smallest rectangle where two pictures differ; w = 0 when they do not.
SDL_Rect Differences(SDL_Surface* a, SDL_Surface* b) {
    // The edges start inside out, so the first differing pixel sets all four, and right stays -1
    // when there is none. Both pictures are read over the size of a, so b must be at least as
    // large.
    int left = a->w, top = a->h, right = -1, bottom = -1;
    for (int y = 0; y < a->h; ++y) {
        for (int x = 0; x < a->w; ++x) {
            const SDL_Color ca = ColourAt(a, x, y);
            const SDL_Color cb = ColourAt(b, x, y);
            if (ca.r != cb.r || ca.g != cb.g || ca.b != cb.b) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return SDL_Rect{0, 0, 0, 0};
    }
    // Both edges are included, hence the + 1: a single pixel at (5, 7) gives 5, 7, 1, 1. The
    // braces refuse to narrow an int, so the casts are needed.
    return SDL_Rect{static_cast<Sint16>(left), static_cast<Sint16>(top),
                    static_cast<Uint16>(right - left + 1), static_cast<Uint16>(bottom - top + 1)};
}

// Shared edges count as inside. An empty rectangle passes if its corner does, so callers check
// separately that something changed.
bool Inside(const SDL_Rect& inner, const SDL_Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// A player without the pad is told what to press, click or tap; the pad's
// texts are the ones it always had.
TEST_F(PopupTest, EachPopupPromptsForTheDeviceInHand) {
    struct Case {
        PopupKind kind;
        // Indexed by InputDevice, so the strings must follow the order of that enum. A device
        // added without a string here would leave a null pointer.
        const char* prompts[INPUT_DEVICE_COUNT];
    };
    const Case cases[] = {
        {POPUP_LEVEL_COMPLETE,
         {"Press B to continue.", "Press ENTER to continue.", "Click to continue.",
          "Tap to continue."}},
        {POPUP_LEVEL_FAILED,
         {"Press B to retry.", "Press ENTER to retry.", "Click to retry.", "Tap to retry."}},
        {POPUP_GAME_COMPLETE,
         {"Press B to continue.", "Press ENTER to continue.", "Click to continue.",
          "Tap to continue."}},
        {POPUP_PAUSE,
         {"Use ARROWS and select with B", "Use ARROW keys and ENTER", "Click a choice.",
          "Tap a choice."}},
    };
    for (const Case& c : cases) {
        popup->SetKind(c.kind);
        // Keeps lines of the previous kind from staying in the picture.
        popup->ClearTexts();
        switch (c.kind) {
            case POPUP_LEVEL_COMPLETE:
                popup->SetupLevelComplete(3);
                break;
            case POPUP_LEVEL_FAILED:
                popup->SetupLevelFailed(3);
                break;
            case POPUP_GAME_COMPLETE:
                popup->SetupGameComplete();
                break;
            // Stands for the pause menu; a further kind added to the table needs its own case
            // above.
            default:
                popup->SetupPauseMenu();
                break;
        }
        // The device is set after the texts are, so the prompt has to follow the device at the
        // time it is read or drawn, not at setup.
        Popup::SetDevice(INPUT_DEVICE_PAD);
        Fill(screen.Get(), 20, 40, 60);
        popup->Draw();
        SDL_Surface* pad = Snapshot(screen.Get());
        for (int d = 0; d < INPUT_DEVICE_COUNT; ++d) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", device " << d);
            const InputDevice device = static_cast<InputDevice>(d);
            Popup::SetDevice(device);
            EXPECT_STREQ(Popup::GetText(POPUP_TEXT_MESSAGE), c.prompts[d]);
            // The pad's picture is the reference itself, so comparing it would find no change and
            // fail the check below.
            if (device == INPUT_DEVICE_PAD) {
                continue;
            }
            EXPECT_STREQ(Popup::Prompt(c.kind, device), c.prompts[d]);
            // Only the prompt changes: the pad's text goes, the new one
            // stands in its box, no wider than it and at its height.
            Fill(screen.Get(), 20, 40, 60);
            popup->Draw();
            const SDL_Rect changed = Differences(pad, screen.Get());
            EXPECT_GT(changed.w, 0);
            EXPECT_LE(textWidth(c.prompts[d]), Popup::PROMPT_BOX.w);
            const SDL_Rect padText = Popup::TextPosition(c.kind, POPUP_TEXT_MESSAGE);
            const int box = Popup::PROMPT_BOX.x;
            // The change covers both the pad's text that vanished and the new one, so the allowed
            // area spans the two sideways but has only the height of the box. The explicit int is
            // needed because the rectangle's fields are of a narrower type.
            const int left = std::min<int>(box, padText.x);
            const int right = std::max<int>(box + Popup::PROMPT_BOX.w,
                                            padText.x + textWidth(c.prompts[INPUT_DEVICE_PAD]));
            const SDL_Rect either = {static_cast<Sint16>(left), Popup::PROMPT_BOX.y,
                                     static_cast<Uint16>(right - left), Popup::PROMPT_BOX.h};
            EXPECT_TRUE(Inside(changed, either))
                << changed.x << "," << changed.y << " " << changed.w << "x" << changed.h;
        }
        SDL_FreeSurface(pad);
    }
}

// The credits' own button names the pad's B; for anyone else a button of
// their own covers it whole, and nothing else of the picture changes.
TEST_F(PopupTest, TheCreditsButtonNamesTheDeviceInHand) {
    popup->SetKind(POPUP_CREDITS);
    popup->ClearTexts();
    Popup::SetDevice(INPUT_DEVICE_PAD);
    popup->Draw();
    SDL_Surface* pad = Snapshot(screen.Get());
    const SDL_Rect padButton = {129, 205, 62, 20};  // the pad button inside its outline
    // Begins after the pad, whose picture is the reference and would show no difference.
    for (int d = INPUT_DEVICE_KEYBOARD; d < INPUT_DEVICE_COUNT; ++d) {
        SCOPED_TRACE(d);
        const InputDevice device = static_cast<InputDevice>(d);
        Popup::SetDevice(device);
        popup->Draw();
        const SDL_Rect changed = Differences(pad, screen.Get());
        EXPECT_GT(changed.w, 0);
        EXPECT_TRUE(Inside(changed, Popup::CREDITS_BUTTON));
        SDL_Surface* button = loadImage(Popup::CreditsButtonPath(device));
        ASSERT_NE(button, nullptr);
        int holes = 0;
        for (int y = padButton.y; y < padButton.y + padButton.h; ++y) {
            for (int x = padButton.x; x < padButton.x + padButton.w; ++x) {
                // Magenta is the see-through colour, so each such pixel adds one hole. The loop
                // runs in screen coordinates, and taking off the button's corner turns them into
                // positions within its picture.
                holes += IsExactly(button, x - Popup::CREDITS_BUTTON.x, y - Popup::CREDITS_BUTTON.y,
                                   0xff00ff);
            }
        }
        EXPECT_EQ(holes, 0) << "the pad's button shows through";
        SDL_FreeSurface(button);
    }
    SDL_FreeSurface(pad);
}

// Does without the fixture, which would change to the build directory where the pictures are.
TEST(PopupPictures, MissingPicturesDrawOnlyTheTexts) {
    // Declared first so that it is destroyed last, after the working directory has been changed
    // back.
    TempDir dir;
    ScopedChdir there(dir.Path());
    ScopedScreen screen;
    {
        // The inner block destroys the popup before Release is called, the same order as in
        // TearDown.
        Popup popup(screen.Get());
        popup.SetKind(POPUP_CREDITS);
        Fill(screen.Get(), 0, 0, 0);
        popup.Draw();
        // No texts were set and no picture can be loaded, so the black fill must be untouched.
        EXPECT_EQ(ChangedArea(screen.Get(), 0).w, 0);
    }
    Popup::Release();
}

}  // namespace
