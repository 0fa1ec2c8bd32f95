/*
 * Checks the Hud's four texts (money, clock, end time and goal) in two ways. HudTest needs no
 * screen: it calls the setters, the blink methods and Update on an instance and reads the outcome
 * back through static getters. HudDrawTest draws on a real surface and compares the pixels with
 * the same texts placed by hand through drawText. Both fixtures make a new Hud for each test.
 * Blinking is a countdown: BlinkMoney or BlinkTimer sets it, Update lowers it by one, and the
 * value left decides whether the text is shown in that frame.
 */
#include "hud.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "SDL_ttf.h"
#include "graphics.h"
#include "leveldata.h"
#include "testsupport.h"

using namespace testsupport;

namespace {

// Googletest builds a new fixture for each test, so the Hud made by the member initialiser below
// is new each time, and TearDown deletes it.
class HudTest : public ::testing::Test {
  protected:
    void TearDown() override { delete hud; }

    // The arguments run money, clock, end time, goal. EXPECT rather than ASSERT lets the other
    // texts be compared even when one of them is wrong.
    void ExpectTexts(const char* money, const char* clock, const char* endTime, const char* goal) {
        EXPECT_STREQ(Hud::GetText(HUD_TEXT_MONEY), money);
        EXPECT_STREQ(Hud::GetText(HUD_TEXT_CLOCK), clock);
        EXPECT_STREQ(Hud::GetText(HUD_TEXT_END_TIME), endTime);
        EXPECT_STREQ(Hud::GetText(HUD_TEXT_GOAL), goal);
    }

    // Nothing is drawn here, so the Hud needs no screen.
    Hud* hud = new Hud(nullptr);
};

// The getters are static and so read state that belongs to the class, not to this instance. A new
// Hud must therefore put that state back to zero itself, or texts from an earlier test would show
// up here.
TEST_F(HudTest, StartsFromZero) {
    ExpectTexts("0", "00:00", "00:00", "0");
    EXPECT_EQ(Hud::GetMoneyBlink(), 0);
    EXPECT_EQ(Hud::GetTimerBlink(), 0);
    for (int which = 0; which < HUD_TEXT_COUNT; ++which) {
        EXPECT_TRUE(Hud::IsTextShown(which));
    }
}

TEST_F(HudTest, EachSetterFormatsItsOwnText) {
    // One row is a setter call, the text it should change and the result. The call is also kept as
    // a string, because a std::function cannot be printed when a row fails.
    struct Case {
        const char* call;
        std::function<void(Hud*)> apply;
        HudText which;
        const char* text;
    };
    // The rows cover the zero padding of hours and minutes, both ends of the day, and the widest
    // numbers. INT_MIN takes 11 characters and has no positive counterpart in an int, so
    // formatting that negates the number first would break on it.
    const Case cases[] = {
        {"SetTime(8, 5)", [](Hud* h) { h->SetTime(8, 5); }, HUD_TEXT_CLOCK, "08:05"},
        {"SetTime(0, 0)", [](Hud* h) { h->SetTime(0, 0); }, HUD_TEXT_CLOCK, "00:00"},
        {"SetTime(23, 59)", [](Hud* h) { h->SetTime(23, 59); }, HUD_TEXT_CLOCK, "23:59"},
        {"SetTime(12, 30)", [](Hud* h) { h->SetTime(12, 30); }, HUD_TEXT_CLOCK, "12:30"},
        {"SetTimeEnd(20, 0)", [](Hud* h) { h->SetTimeEnd(20, 0); }, HUD_TEXT_END_TIME, "20:00"},
        {"SetTimeEnd(9, 7)", [](Hud* h) { h->SetTimeEnd(9, 7); }, HUD_TEXT_END_TIME, "09:07"},
        {"SetMoney(100)", [](Hud* h) { h->SetMoney(100); }, HUD_TEXT_MONEY, "100"},
        {"SetMoney(0)", [](Hud* h) { h->SetMoney(0); }, HUD_TEXT_MONEY, "0"},
        {"SetMoney(-7)", [](Hud* h) { h->SetMoney(-7); }, HUD_TEXT_MONEY, "-7"},
        {"SetMoney(INT_MIN)", [](Hud* h) { h->SetMoney(INT_MIN); }, HUD_TEXT_MONEY, "-2147483648"},
        {"SetMoneyGoal(45)", [](Hud* h) { h->SetMoneyGoal(45); }, HUD_TEXT_GOAL, "45"},
        {"SetMoneyGoal(INT_MAX)", [](Hud* h) { h->SetMoneyGoal(INT_MAX); }, HUD_TEXT_GOAL,
         "2147483647"},
    };
    for (const Case& c : cases) {
        // Without the Reset a text set by an earlier row would remain: the clock would still read
        // 12:30 when the end time rows expect 00:00.
        hud->Reset();
        c.apply(hud);
        for (int which = 0; which < HUD_TEXT_COUNT; ++which) {
            const bool time = which == HUD_TEXT_CLOCK || which == HUD_TEXT_END_TIME;
            // Only the row's own text may differ from its zero form, so a setter that writes to
            // the wrong slot fails twice: once for the slot it missed and once for the one it hit.
            const char* expected = which == c.which ? c.text : (time ? "00:00" : "0");
            EXPECT_STREQ(Hud::GetText(which), expected) << c.call << ", text " << which;
        }
    }
}

TEST_F(HudTest, LevelTimesShowAsClockTimes) {
    // Row 13 runs from 840 to 1020 minutes after midnight.
    const LevelDef& level = dataLevelInfo.pLevels[13];
    // The clock texts expected below are worked out from these two values, so the test stops here
    // if the level data changes: 840 / 60 is 14 with 0 left over, and 1020 / 60 is 17 with 0 left
    // over.
    ASSERT_EQ(level.startTime, 840);
    ASSERT_EQ(level.endTime, 1020);
    hud->SetTime(level.startTime / 60, level.startTime % 60);
    hud->SetTimeEnd(level.endTime / 60, level.endTime % 60);
    hud->SetMoneyGoal(level.moneyGoal);
    // The string made by to_string lives until the end of this full statement, so its c_str()
    // stays valid during the call.
    ExpectTexts("0", "14:00", "17:00", std::to_string(level.moneyGoal).c_str());
}

TEST_F(HudTest, ResetClearsTextsAndBlinking) {
    hud->SetMoney(12);
    hud->SetMoneyGoal(40);
    hud->SetTime(9, 15);
    hud->SetTimeEnd(18, 0);
    hud->BlinkMoney(20);
    hud->BlinkTimer(250);
    // Proves that the setters took effect; otherwise the zeros after Reset would prove nothing.
    ExpectTexts("12", "09:15", "18:00", "40");
    hud->Reset();
    ExpectTexts("0", "00:00", "00:00", "0");
    EXPECT_EQ(Hud::GetMoneyBlink(), 0);
    EXPECT_EQ(Hud::GetTimerBlink(), 0);
    EXPECT_TRUE(Hud::IsTextShown(HUD_TEXT_MONEY));
    EXPECT_TRUE(Hud::IsTextShown(HUD_TEXT_CLOCK));
}

TEST_F(HudTest, BlinkCountersRunDownOncePerUpdate) {
    hud->BlinkMoney(20);
    EXPECT_EQ(Hud::GetMoneyBlink(), 20);
    EXPECT_EQ(Hud::GetTimerBlink(), 0);
    // Runs ten updates past the end to show that the counter stops at 0 and does not go negative:
    // 19 after the first update, 1 after the 19th, 0 from the 20th on.
    for (int update = 1; update <= 30; ++update) {
        hud->Update();
        EXPECT_EQ(Hud::GetMoneyBlink(), update < 20 ? 20 - update : 0) << "update " << update;
        EXPECT_EQ(Hud::GetTimerBlink(), 0) << "update " << update;
    }

    // Both counters run at once with different lengths, so sharing one counter or stopping both
    // together would show: after update 3 the money is at 0 and the timer at 247.
    hud->BlinkTimer(250);
    hud->BlinkMoney(3);
    for (int update = 1; update <= 260; ++update) {
        hud->Update();
        EXPECT_EQ(Hud::GetTimerBlink(), update < 250 ? 250 - update : 0) << "update " << update;
        EXPECT_EQ(Hud::GetMoneyBlink(), update < 3 ? 3 - update : 0) << "update " << update;
    }

    // A new blink starts over, whatever was left of the last one.
    hud->BlinkTimer(250);
    // Leaves 249 on the counter, so the 10 set next must replace a larger value rather than be
    // added to it or lose to it.
    hud->Update();
    hud->BlinkTimer(10);
    EXPECT_EQ(Hud::GetTimerBlink(), 10);
}

// S: the text is drawn after that update, H: it is left out.
std::string ShownAfterEachUpdate(std::function<void()> update, HudText which, int updates) {
    std::string shown;
    // Update runs before the look, so the first letter belongs to a counter that is already one
    // below the starting value.
    for (int i = 0; i < updates; ++i) {
        update();
        shown += Hud::IsTextShown(which) ? 'S' : 'H';
    }
    return shown;
}

std::string Repeat(const std::string& s, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += s;
    }
    return result;
}

// The phase follows from the counter that is left: the text is hidden while the counter is above 0
// and counter / 4 is even. From 20 the first update leaves 19, and 19 to 16 give 4, hidden; 15 to
// 12 give 3, shown; 11 to 8 hidden; 7 to 4 shown; 3 to 1 hidden, which is only three frames; and 0
// is shown for good.
TEST_F(HudTest, MoneyFlashesOffAndOnInFourFramePhases) {
    hud->BlinkMoney(20);
    // Off first, so that the player sees the goal being reached at once,
    // and on again for good when the counter runs out.
    EXPECT_EQ(ShownAfterEachUpdate([this] { hud->Update(); }, HUD_TEXT_MONEY, 24),
              "HHHH"
              "SSSS"
              "HHHH"
              "SSSS"
              "HHH"
              "SSSSS");
    // The money's blink must leave the other texts alone in each of its 20 frames.
    for (HudText other : {HUD_TEXT_CLOCK, HUD_TEXT_END_TIME, HUD_TEXT_GOAL}) {
        hud->BlinkMoney(20);
        EXPECT_EQ(ShownAfterEachUpdate([this] { hud->Update(); }, other, 20), Repeat("S", 20));
    }
}

TEST_F(HudTest, ClockFlashesForTheLastTwelfthOfTheShift) {
    hud->BlinkTimer(250);
    // Same rule from 250: 249 and 248 give 62, hidden, which makes the short first phase of two
    // frames. The values 247 down to 8 make 30 pairs of four shown and four hidden, 7 to 4 are
    // shown, 3 to 1 hidden, and the last six updates find the counter at 0. That is 2 + 240 + 4 +
    // 3 + 6 = 255 frames.
    const std::string expected = "HH" +
                                 Repeat(
                                     "SSSS"
                                     "HHHH",
                                     30) +
                                 "SSSS"
                                 "HHH"
                                 "SSSSSS";
    EXPECT_EQ(ShownAfterEachUpdate([this] { hud->Update(); }, HUD_TEXT_CLOCK, 255), expected);

    hud->BlinkTimer(250);
    for (HudText other : {HUD_TEXT_MONEY, HUD_TEXT_END_TIME, HUD_TEXT_GOAL}) {
        EXPECT_TRUE(Hud::IsTextShown(other));
    }
}

using HudDeathTest = HudTest;

// Each EXPECT_DEATH runs its call in a child process and looks for the pattern in what the child
// writes to stderr, so rewording a condition in the Hud means changing it here too. The alias
// gives the suite a name ending in DeathTest, which googletest runs ahead of other suites.
TEST_F(HudDeathTest, ClockAndBlinkInvariants) {
    EXPECT_DEATH(hud->SetTime(24, 0), "hour >= 0 && hour < 24");
    EXPECT_DEATH(hud->SetTime(-1, 0), "hour >= 0 && hour < 24");
    EXPECT_DEATH(hud->SetTime(12, 60), "minute >= 0 && minute < 60");
    EXPECT_DEATH(hud->SetTime(12, -1), "minute >= 0 && minute < 60");
    EXPECT_DEATH(hud->SetTimeEnd(24, 0), "hour >= 0 && hour < 24");
    EXPECT_DEATH(hud->SetTimeEnd(-3, 30), "hour >= 0 && hour < 24");
    EXPECT_DEATH(hud->SetTimeEnd(20, 60), "minute >= 0 && minute < 60");
    EXPECT_DEATH(hud->SetTimeEnd(20, -5), "minute >= 0 && minute < 60");
    EXPECT_DEATH(hud->BlinkMoney(0), "duration > 0");
    EXPECT_DEATH(hud->BlinkMoney(-20), "duration > 0");
    EXPECT_DEATH(hud->BlinkTimer(0), "duration > 0");
    EXPECT_DEATH(hud->BlinkTimer(-250), "duration > 0");
    // The bounds themselves are fine.
    hud->SetTime(0, 0);
    hud->SetTime(23, 59);
    hud->SetTimeEnd(23, 59);
    hud->BlinkMoney(1);
    hud->BlinkTimer(1);
    // The forbidden calls died in their child processes, so here only the permitted ones have left
    // a trace. Blinking with a duration of 1 changes no text.
    ExpectTexts("0", "23:59", "23:59", "0");
}

// The texts drawn with the game's own font on the real 16-bit screen.
class HudDrawTest : public ::testing::Test {
  protected:
    // If the font cannot be opened the ASSERT ends SetUp early and the test body is skipped, but
    // TearDown still runs, with hud and font null.
    void SetUp() override {
        initFont();
        font = TTF_OpenFont(FONT_PATH, FONT_POINT_SIZE);
        ASSERT_NE(font, nullptr) << TTF_GetError();
        hud = new Hud(Screen());
    }
    void TearDown() override {
        delete hud;
        if (font) {
            TTF_CloseFont(font);
        }
        closeFont();
    }

    SDL_Surface* Screen() { return screen.Get(); }

    // Draws the Hud on a black screen.
    void DrawHud() {
        // The background must be black because InkIn and the stray count take each pixel that is
        // not black for text.
        Fill(Screen(), 0, 0, 0);
        hud->Draw();
    }

    // What the Hud should look like: each listed text drawn by hand.
    struct Line {
        const char* text;
        int x, y;
        int r, g, b;
    };
    // Draws on the screen itself, so the expected picture goes through the same pixel format as
    // the Hud's. The screen's content is saved first and put back afterwards, which lets a test go
    // on using it. The caller owns the returned surface and must free it.
    SDL_Surface* Expected(std::initializer_list<Line> lines) {
        SDL_Surface* saved = Snapshot(Screen());
        Fill(Screen(), 0, 0, 0);
        for (const Line& line : lines) {
            drawText(Screen(), line.text, line.x, line.y, line.r, line.g, line.b);
        }
        SDL_Surface* expected = Snapshot(Screen());
        SDL_BlitSurface(saved, nullptr, Screen(), nullptr);
        SDL_FreeSurface(saved);
        return expected;
    }

    ::testing::AssertionResult Looks(std::initializer_list<Line> lines) {
        SDL_Surface* expected = Expected(lines);
        const bool same = SamePixels(expected, Screen());
        SDL_FreeSurface(expected);
        if (same) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the Hud differs from the texts drawn by hand";
    }

    // The box a text fills when its top-left corner is at (x, y).
    SDL_Rect Box(const char* text, int x, int y) {
        // Measured with the test's own font at the game's path and size, so the box does not
        // depend on what the Hud reports.
        int w = 0, h = 0;
        TTF_SizeText(font, text, &w, &h);
        return SDL_Rect{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                        static_cast<Uint16>(h)};
    }

    // The right and bottom edges are outside: a box at x 68 with width 10 covers 68 to 77.
    static bool Inside(const SDL_Rect& box, int x, int y) {
        return x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
    }

    // Pixels drawn inside the box, and whether one of them has the text's colour.
    struct Ink {
        int pixels = 0;
        bool inColour = false;
    };
    // The loops are cut off at the screen's right and bottom edges, since a box may reach past
    // them. One pixel in the text's colour is enough.
    Ink InkIn(const SDL_Rect& box, SDL_Color colour) {
        Ink ink;
        for (int y = box.y; y < box.y + box.h && y < Screen()->h; ++y) {
            for (int x = box.x; x < box.x + box.w && x < Screen()->w; ++x) {
                const SDL_Color c = ColourAt(Screen(), x, y);
                if (c.r || c.g || c.b) {
                    ++ink.pixels;
                    ink.inColour = ink.inColour || SameColour(c, colour.r, colour.g, colour.b, 8);
                }
            }
        }
        return ink;
    }

    // Members are constructed in this order and before SetUp, so the working directory is already
    // the build directory when the font is opened. They are destroyed after TearDown, so the
    // screen outlives the Hud that draws on it.
    ScopedChdir inBuild{BuildDir()};
    ScopedScreen screen;
    TTF_Font* font = nullptr;
    Hud* hud = nullptr;
};

TEST_F(HudDrawTest, EachTextInItsPlaceAndColour) {
    hud->SetMoney(37);
    hud->SetMoneyGoal(120);
    hud->SetTime(13, 45);
    hud->SetTimeEnd(17, 0);
    DrawHud();

    struct Place {
        HudText which;
        const char* text;
        int x, y;
        Uint8 r, g, b;
    };
    const Place places[] = {
        {HUD_TEXT_MONEY, "37", 68, 213, 240, 240, 240},
        {HUD_TEXT_CLOCK, "13:45", 142, 188, 62, 49, 40},
        {HUD_TEXT_END_TIME, "17:00", 146, 215, 105, 97, 97},
        {HUD_TEXT_GOAL, "120", 255, 213, 240, 240, 240},
    };
    // Starts uninitialised and is filled by the loop below, so each HudText needs its row in
    // places before the stray scan reads the boxes.
    SDL_Rect boxes[HUD_TEXT_COUNT];
    for (const Place& place : places) {
        EXPECT_EQ(Hud::TextX(place.which), place.x);
        EXPECT_EQ(Hud::TextY(place.which), place.y);
        const SDL_Color colour = Hud::TextColour(place.which);
        EXPECT_EQ(colour.r, place.r);
        EXPECT_EQ(colour.g, place.g);
        EXPECT_EQ(colour.b, place.b);
        boxes[place.which] = Box(place.text, place.x, place.y);
        const Ink ink = InkIn(boxes[place.which], SDL_Color{place.r, place.g, place.b, 0});
        EXPECT_GT(ink.pixels, 20) << place.text;
        EXPECT_TRUE(ink.inColour) << place.text;
    }
    // Nothing outside the four boxes.
    int stray = 0;
    for (int y = 0; y < Screen()->h; ++y) {
        for (int x = 0; x < Screen()->w; ++x) {
            const SDL_Color c = ColourAt(Screen(), x, y);
            bool inBox = false;
            for (const SDL_Rect& box : boxes) {
                inBox = inBox || Inside(box, x, y);
            }
            // The condition is a bool and adds 1 for a lit pixel that lies in none of the boxes.
            stray += (c.r || c.g || c.b) && !inBox;
        }
    }
    EXPECT_EQ(stray, 0);

    // The boxes only show that each text is roughly right; this compares the whole screen pixel by
    // pixel.
    EXPECT_TRUE(Looks({{"37", 68, 213, 240, 240, 240},
                       {"13:45", 142, 188, 62, 49, 40},
                       {"17:00", 146, 215, 105, 97, 97},
                       {"120", 255, 213, 240, 240, 240}}));
}

TEST_F(HudDrawTest, AfterResetTheBarShowsZeros) {
    hud->SetMoney(99);
    hud->SetTime(19, 59);
    hud->Reset();
    DrawHud();
    EXPECT_TRUE(Looks({{"0", 68, 213, 240, 240, 240},
                       {"00:00", 142, 188, 62, 49, 40},
                       {"00:00", 146, 215, 105, 97, 97},
                       {"0", 255, 213, 240, 240, 240}}));
}

TEST_F(HudDrawTest, BlinkingLeavesTheTextOutInItsOffPhases) {
    hud->SetMoney(30);
    hud->SetMoneyGoal(30);
    hud->SetTime(19, 0);
    hud->SetTimeEnd(20, 0);
    const Line money = {"30", 68, 213, 240, 240, 240};
    const Line clock = {"19:00", 142, 188, 62, 49, 40};
    const Line endTime = {"20:00", 146, 215, 105, 97, 97};
    const Line goal = {"30", 255, 213, 240, 240, 240};

    // The goal is reached: the money flashes, in the frame it happens first off.
    hud->BlinkMoney(20);
    // Update comes before the drawing, as in a frame of play: the counter is at 19, which is a
    // hidden phase.
    hud->Update();
    DrawHud();
    EXPECT_TRUE(Looks({clock, endTime, goal}));
    // Four more updates bring the counter from 19 to 15, the first value of the shown phase.
    for (int i = 0; i < 4; ++i) {
        hud->Update();
    }
    DrawHud();
    EXPECT_TRUE(Looks({money, clock, endTime, goal}));
    // Fifteen more bring it from 15 to 0, where the text stays.
    for (int i = 0; i < 15; ++i) {
        hud->Update();
    }
    DrawHud();
    EXPECT_TRUE(Looks({money, clock, endTime, goal}));

    // The last twelfth begins: the clock flashes while it keeps running.
    hud->BlinkTimer(250);
    hud->Update();
    DrawHud();
    EXPECT_TRUE(Looks({money, endTime, goal}));
    // Two updates bring the timer from 249 to 247, where the clock comes back. The new time must
    // appear with it, so setting the time neither stops nor restarts the blink.
    hud->Update();
    hud->Update();
    hud->SetTime(19, 1);
    DrawHud();
    EXPECT_TRUE(Looks({money, {"19:01", 142, 188, 62, 49, 40}, endTime, goal}));

    // Clearing the level stops any blinking.
    hud->BlinkMoney(20);
    hud->Update();
    // The counter stands at 19, a hidden phase, so the zero for the money appears only if Reset
    // clears the blink as well as the text.
    hud->Reset();
    DrawHud();
    EXPECT_TRUE(Looks({{"0", 68, 213, 240, 240, 240},
                       {"00:00", 142, 188, 62, 49, 40},
                       {"00:00", 146, 215, 105, 97, 97},
                       {"0", 255, 213, 240, 240, 240}}));
}

}  // namespace
