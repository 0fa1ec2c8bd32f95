/*
 * Pins down how a short text floats on the screen: where it is after each update, when it
 * disappears, which arguments it accepts and what it draws. Spawn sets the text, path, start and
 * duration, Update moves it and counts the elapsed frames, and Show draws it. The first fixture
 * works without a screen and reads the state through the getters, while the second compares real
 * pixels with a text drawn by hand. Only one Floattext may exist at a time, so the fixtures delete
 * theirs after each test.
 */
#include "floattext.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "graphics.h"
#include "testsupport.h"
#include "textsprite.h"

using namespace testsupport;

namespace {

struct Point {
    int x;
    int y;
};

// Nothing is drawn here, so the floating text needs no screen.
class FloattextTest : public ::testing::Test {
  protected:
    // Must run after each test: the constructor refuses a second object while one is alive, so a
    // leaked one would stop the next test.
    void TearDown() override { delete floattext; }

    Floattext* floattext = new Floattext(nullptr);
};

TEST_F(FloattextTest, StartsEmptyAndWaving) {
    // Before any spawn the object already counts as visible, though its text is empty and its
    // duration is 0. Visible therefore means not yet expired or cleared, not that something can be
    // seen.
    EXPECT_EQ(floattext->GetType(), FLOAT_TEXT_RISE_WAVE);
    EXPECT_EQ(floattext->GetDuration(), 0);
    EXPECT_EQ(floattext->GetElapsed(), 0);
    EXPECT_EQ(floattext->GetX(), 0);
    EXPECT_EQ(floattext->GetY(), 0);
    EXPECT_EQ(floattext->GetText(), "");
    EXPECT_TRUE(floattext->IsVisible());
}

// The sway worked out by hand for the first frames from (70, 82): y 81, 80
// and 79 leave remainders 9, 8 and 7, above 6, so the text goes right; from
// 78 (remainder 6) down to 72 (remainder 0) it goes left.
TEST_F(FloattextTest, PaymentWavesUpFromTheCustomerFrameByFrame) {
    floattext->Spawn("+3", FLOAT_TEXT_RISE_WAVE, 70, 82, 50, 0, 0);
    EXPECT_EQ(floattext->GetText(), "+3");
    EXPECT_EQ(floattext->GetElapsed(), 0);
    EXPECT_TRUE(floattext->IsVisible());

    const Point firstFrames[] = {
        {71, 81}, {72, 80}, {73, 79}, {72, 78}, {71, 77}, {70, 76}, {69, 75},
        {68, 74}, {67, 73}, {66, 72}, {67, 71}, {68, 70}, {69, 69},
    };
    // Every frame: one up; right when the new y leaves more than 6 over a
    // multiple of 12, else left.
    std::vector<Point> path;
    // The path is computed here and checked against the hand-made table first, so a slip in this
    // loop stops the test before the object is measured against it.
    Point p = {70, 82};
    for (int frame = 1; frame <= 50; ++frame) {
        p.y -= 1;
        p.x += p.y % 12 > 6 ? 1 : -1;
        path.push_back(p);
    }
    for (size_t i = 0; i < sizeof firstFrames / sizeof firstFrames[0]; ++i) {
        ASSERT_EQ(path[i].x, firstFrames[i].x) << "frame " << i + 1;
        ASSERT_EQ(path[i].y, firstFrames[i].y) << "frame " << i + 1;
    }
    // Of the 50 new y values, 81 down to 32, 22 leave a remainder above 6 and 28 do not, so x ends
    // at 70 + 22 - 28 = 64.
    ASSERT_EQ(path.back().x, 64);
    ASSERT_EQ(path.back().y, 32);

    // path[0] is the position after the first update, hence frame - 1. At frame 50 the elapsed
    // count equals the duration and the text must still be visible, because it expires only once
    // the count exceeds the duration.
    for (int frame = 1; frame <= 50; ++frame) {
        floattext->Update(1);
        EXPECT_EQ(floattext->GetX(), path[frame - 1].x) << "frame " << frame;
        EXPECT_EQ(floattext->GetY(), path[frame - 1].y) << "frame " << frame;
        EXPECT_EQ(floattext->GetElapsed(), frame);
        EXPECT_TRUE(floattext->IsVisible()) << "frame " << frame;
    }
    EXPECT_EQ(floattext->GetX(), 64);
    EXPECT_EQ(floattext->GetY(), 32);

    // Hidden by the 51st update, and every later one; it no longer moves.
    for (int frame = 51; frame <= 60; ++frame) {
        floattext->Update(1);
        EXPECT_FALSE(floattext->IsVisible()) << "frame " << frame;
        EXPECT_EQ(floattext->GetX(), 64);
        EXPECT_EQ(floattext->GetY(), 32);
    }
}

TEST_F(FloattextTest, RiseAndStillMoveTheirWay) {
    struct Case {
        FloatTextType type;
        Point start;
        int duration;
        // Holds one position per frame of the duration, as every update in this test is a single
        // step.
        std::vector<Point> path;  // after each update until hidden
    };
    const Case cases[] = {
        {FLOAT_TEXT_RISE, {100, 100}, 3, {{100, 99}, {100, 98}, {100, 97}}},
        {FLOAT_TEXT_STILL, {40, 200}, 4, {{40, 200}, {40, 200}, {40, 200}, {40, 200}}},
        {FLOAT_TEXT_RISE, {0, 0}, 2, {{0, -1}, {0, -2}}},
        // Above the top edge the remainder is negative: the text only drifts left.
        {FLOAT_TEXT_RISE_WAVE, {5, 1}, 4, {{4, 0}, {3, -1}, {2, -2}, {1, -3}}},
    };
    // All cases share one object, and each leaves it hidden at its last position. Spawn therefore
    // has to reset position, count and visibility for the next case to pass.
    for (const Case& c : cases) {
        floattext->Spawn("+1", c.type, c.start.x, c.start.y, c.duration, 0, 0);
        EXPECT_EQ(floattext->GetType(), c.type);
        EXPECT_EQ(floattext->GetDuration(), c.duration);
        for (size_t i = 0; i < c.path.size(); ++i) {
            floattext->Update(1);
            EXPECT_TRUE(floattext->IsVisible()) << "type " << c.type << " update " << i + 1;
            EXPECT_EQ(floattext->GetX(), c.path[i].x) << "type " << c.type << " update " << i + 1;
            EXPECT_EQ(floattext->GetY(), c.path[i].y) << "type " << c.type << " update " << i + 1;
        }
        // This update takes the count one past the duration. It hides the text without moving it,
        // so the last point of the path stays.
        floattext->Update(1);
        EXPECT_FALSE(floattext->IsVisible()) << "type " << c.type;
        EXPECT_EQ(floattext->GetX(), c.path.back().x);
        EXPECT_EQ(floattext->GetY(), c.path.back().y);
    }
}

TEST_F(FloattextTest, LongerStepsMoveFurtherAndEndSooner) {
    floattext->Spawn("+2", FLOAT_TEXT_RISE, 50, 50, 10, 0, 0);
    floattext->Update(4);
    EXPECT_EQ(floattext->GetY(), 46);
    floattext->Update(6);  // 10 frames: the last one shown
    EXPECT_EQ(floattext->GetY(), 40);
    EXPECT_TRUE(floattext->IsVisible());
    floattext->Update(1);
    EXPECT_FALSE(floattext->IsVisible());

    // y 48 leaves 0: left by the whole step.
    floattext->Spawn("+2", FLOAT_TEXT_RISE_WAVE, 50, 50, 10, 0, 0);
    floattext->Update(2);
    EXPECT_EQ(floattext->GetX(), 48);
    EXPECT_EQ(floattext->GetY(), 48);
    // y 41 leaves 5: left; y 31 leaves 7: right.
    floattext->Update(7);
    EXPECT_EQ(floattext->GetX(), 41);
    floattext->Spawn("+2", FLOAT_TEXT_RISE_WAVE, 50, 50, 40, 0, 0);
    // The direction is chosen once per update, from the y reached at its end, and applies to the
    // whole step. Here x goes from 50 to 50 + 19 = 69, whereas 19 single updates would sway both
    // ways and end at 51. The fresh spawn with duration 40 leaves room for so long a step.
    floattext->Update(19);
    EXPECT_EQ(floattext->GetX(), 69);
    EXPECT_EQ(floattext->GetY(), 31);
}

TEST_F(FloattextTest, NewTextReplacesTheFloatingOne) {
    floattext->Spawn("+4", FLOAT_TEXT_RISE_WAVE, 70, 82, 50, 0, 0);
    for (int i = 0; i < 10; ++i) {
        floattext->Update(1);
    }
    // Replaces a text that is 10 frames into its 50. Nothing carries over: type, position, count
    // and duration are all the new ones. The last two arguments, 7 and 9, do not shift the
    // reported position, which stays at 200, 120.
    floattext->Spawn("+5", FLOAT_TEXT_RISE, 200, 120, 5, 7, 9);
    EXPECT_EQ(floattext->GetText(), "+5");
    EXPECT_EQ(floattext->GetType(), FLOAT_TEXT_RISE);
    EXPECT_EQ(floattext->GetX(), 200);
    EXPECT_EQ(floattext->GetY(), 120);
    EXPECT_EQ(floattext->GetElapsed(), 0);
    EXPECT_EQ(floattext->GetDuration(), 5);
    for (int i = 1; i <= 5; ++i) {
        floattext->Update(1);
        EXPECT_TRUE(floattext->IsVisible()) << "update " << i;
        EXPECT_EQ(floattext->GetY(), 120 - i);
    }
    floattext->Update(1);
    EXPECT_FALSE(floattext->IsVisible());

    // A spawn after the end shows the text again.
    floattext->Spawn("+6", FLOAT_TEXT_STILL, 10, 10, 1, 0, 0);
    EXPECT_TRUE(floattext->IsVisible());
}

TEST_F(FloattextTest, ClearHidesAtOnce) {
    floattext->Spawn("+3", FLOAT_TEXT_RISE_WAVE, 70, 82, 50, 0, 0);
    floattext->Update(1);
    floattext->Clear();
    EXPECT_FALSE(floattext->IsVisible());
    // An update after Clear must not bring the text back; only another Spawn does.
    floattext->Update(1);
    EXPECT_FALSE(floattext->IsVisible());
    floattext->Spawn("+3", FLOAT_TEXT_RISE_WAVE, 70, 82, 50, 0, 0);
    EXPECT_TRUE(floattext->IsVisible());
}

TEST_F(FloattextTest, EdgesOfTheScreenAreAllowed) {
    // Both limits are inclusive, so x may equal the screen width of 320 and y the height of 240,
    // one past the last visible pixel.
    for (const Point& p : {Point{0, 0}, Point{320, 240}, Point{0, 240}, Point{320, 0}}) {
        floattext->Spawn("+1", FLOAT_TEXT_STILL, p.x, p.y, 1, 0, 0);
        EXPECT_EQ(floattext->GetX(), p.x);
        EXPECT_EQ(floattext->GetY(), p.y);
    }
}

TEST_F(FloattextTest, UnknownTypeIsReportedAndStaysPut) {
    // Spawn checks only the upper bound of the type, so -1 gets through and is first noticed by
    // Update.
    floattext->Spawn("+1", static_cast<FloatTextType>(-1), 30, 40, 2, 0, 0);
    // Capturing starts after Spawn and ends before the later updates, so the expected text is
    // exactly what one update writes.
    testing::internal::CaptureStderr();
    floattext->Update(1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "dusklick: FloatText struct corrupt, type unknown! -1\n");
    EXPECT_EQ(floattext->GetX(), 30);
    EXPECT_EQ(floattext->GetY(), 40);
    EXPECT_TRUE(floattext->IsVisible());
    // An unknown type stops the movement but not the clock: with a duration of 2, the third update
    // still hides the text.
    floattext->Update(1);
    floattext->Update(1);
    EXPECT_FALSE(floattext->IsVisible());
}

TEST_F(FloattextTest, AHiddenTextCanBeUpdatedForEver) {
    floattext->Spawn("+1", FLOAT_TEXT_RISE, 30, 40, 10, 0, 0);
    // One huge step hides the text at once, as the count passes 10, and leaves y at 40. Only 5
    // more frames fit in an int after it, so the next step of 100 has to be capped.
    floattext->Update(INT_MAX - 5);
    EXPECT_FALSE(floattext->IsVisible());
    // Counting on past the largest int would overflow; the count stops there.
    floattext->Update(100);
    floattext->Update(INT_MAX);
    EXPECT_EQ(floattext->GetElapsed(), INT_MAX);
    EXPECT_FALSE(floattext->IsVisible());
    EXPECT_EQ(floattext->GetY(), 40);
    floattext->Spawn("+1", FLOAT_TEXT_RISE, 30, 40, 10, 0, 0);
    EXPECT_EQ(floattext->GetElapsed(), 0);
}

TEST_F(FloattextTest, OnlyOneAtATime) {
    // The fixture has already made one, so it must go first. The new object is stored in the same
    // pointer for TearDown to delete.
    delete floattext;
    floattext = nullptr;
    // Once the old one is gone a new one may be made.
    floattext = new Floattext(nullptr);
    EXPECT_TRUE(floattext->IsVisible());
}

using FloattextDeathTest = FloattextTest;

// Each statement dies in a child process, so the fixture's object stays usable for the next check.
// The patterns match the text of the failed condition, so rewording a check in the class means
// changing it here too.
TEST_F(FloattextDeathTest, Invariants) {
    // The object made by the fixture is still alive, which is what makes this second one fail.
    EXPECT_DEATH(new Floattext(nullptr), "!initialized");
    EXPECT_DEATH(floattext->Spawn("+1", FLOAT_TEXT__COUNT, 10, 10, 5, 0, 0),
                 "type < FLOAT_TEXT__COUNT");
    EXPECT_DEATH(floattext->Spawn("+1", FLOAT_TEXT_RISE, 321, 10, 5, 0, 0),
                 "x <= SCREEN_WIDTH && x >= 0");
    EXPECT_DEATH(floattext->Spawn("+1", FLOAT_TEXT_RISE, -1, 10, 5, 0, 0),
                 "x <= SCREEN_WIDTH && x >= 0");
    EXPECT_DEATH(floattext->Spawn("+1", FLOAT_TEXT_RISE, 10, 241, 5, 0, 0),
                 "y <= SCREEN_HEIGHT && y >= 0");
    EXPECT_DEATH(floattext->Spawn("+1", FLOAT_TEXT_RISE, 10, -1, 5, 0, 0),
                 "y <= SCREEN_HEIGHT && y >= 0");
    EXPECT_DEATH(floattext->Spawn("+1", FLOAT_TEXT_RISE, 10, 10, 0, 0, 0), "duration > 0");
    EXPECT_DEATH(floattext->Update(0), "timestep > 0");
    EXPECT_DEATH(floattext->Update(-1), "timestep > 0");
}

// The text on the real 16-bit screen, drawn with the game's font.
class FloattextDrawTest : public ::testing::Test {
  protected:
    // The working directory and the screen are members, so they are in place before the font is
    // loaded. TearDown goes in reverse and deletes the text before closing the font.
    void SetUp() override {
        initFont();
        floattext = new Floattext(Screen());
    }
    void TearDown() override {
        delete floattext;
        closeFont();
    }

    SDL_Surface* Screen() { return screen.Get(); }

    // The floating text drawn on a black screen.
    SDL_Surface* Shown() {
        // Clears the screen first, so pixels from an earlier drawing cannot count as part of this
        // one. The caller frees the returned copy.
        Fill(Screen(), 0, 0, 0);
        floattext->Show();
        return Snapshot(Screen());
    }

    // The same text drawn by hand where it should be.
    SDL_Surface* Expected(const std::string& text, int x, int y) {
        // Paints over the same screen that Shown uses, so the two pictures can be compared only as
        // separate copies. The caller frees this one as well.
        Fill(Screen(), 0, 0, 0);
        Textsprite reference;
        reference.SetText(text);
        reference.SetPosition(x, y);
        reference.Draw(Screen());
        return Snapshot(Screen());
    }

    ::testing::AssertionResult ShownAt(const std::string& text, int x, int y) {
        SDL_Surface* shown = Shown();
        SDL_Surface* expected = Expected(text, x, y);
        const bool same = SamePixels(shown, expected);
        const SDL_Rect area = ChangedArea(shown, SDL_MapRGB(shown->format, 0, 0, 0));
        SDL_FreeSurface(shown);
        SDL_FreeSurface(expected);
        // Comes before the comparison because two black pictures would match each other, and a
        // text that was never drawn would pass.
        if (area.w == 0) {
            return ::testing::AssertionFailure() << "nothing drawn";
        }
        if (!same) {
            return ::testing::AssertionFailure() << "not drawn at (" << x << ", " << y << ")";
        }
        return ::testing::AssertionSuccess();
    }

    bool NothingShown() {
        SDL_Surface* shown = Shown();
        const SDL_Rect area = ChangedArea(shown, SDL_MapRGB(shown->format, 0, 0, 0));
        SDL_FreeSurface(shown);
        return area.w == 0;
    }

    ScopedChdir inBuild{BuildDir()};
    ScopedScreen screen;
    Floattext* floattext = nullptr;
};

TEST_F(FloattextDrawTest, NothingBeforeTheFirstPayment) {
    EXPECT_TRUE(NothingShown());
    // With a duration of 0 this first update already passes the end, and the screen must stay
    // black both before and after it.
    floattext->Update(1);
    EXPECT_TRUE(NothingShown());
}

TEST_F(FloattextDrawTest, DrawnInGoldAlongTheWholePath) {
    floattext->Spawn("+3", FLOAT_TEXT_RISE_WAVE, 70, 82, 50, 0, 0);
    ASSERT_TRUE(ShownAt("+3", 70, 82));

    // Gold, with its top-left corner at the spawn point.
    SDL_Surface* shown = Shown();
    const SDL_Rect area = ChangedArea(shown, SDL_MapRGB(shown->format, 0, 0, 0));
    EXPECT_GE(area.x, 70);
    EXPECT_GE(area.y, 82);
    // The first glyph may have a few empty columns on its left, so its leftmost pixel may lie up
    // to 7 to the right of the spawn point.
    EXPECT_LT(area.x, 70 + 8);
    bool gold = false;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            // Colour is checked on its own, since ShownAt compares with a Textsprite whose colour
            // is never set here. One matching pixel is enough, and the 8 allows for shades rounded
            // on the 16-bit screen.
            gold = gold || SameColour(ColourAt(shown, x, y), 255, 217, 4, 8);
        }
    }
    EXPECT_TRUE(gold);
    SDL_FreeSurface(shown);

    Point p = {70, 82};
    for (int frame = 1; frame <= 50; ++frame) {
        floattext->Update(1);
        p.y -= 1;
        p.x += p.y % 12 > 6 ? 1 : -1;
        // Each call repaints the screen and shows the text again without advancing it, so only
        // Update moves it along the path.
        EXPECT_TRUE(ShownAt("+3", p.x, p.y)) << "frame " << frame;
    }
    EXPECT_TRUE(ShownAt("+3", 64, 32));
    floattext->Update(1);
    EXPECT_TRUE(NothingShown());
}

TEST_F(FloattextDrawTest, ClearedTextIsNotDrawn) {
    floattext->Spawn("+12", FLOAT_TEXT_RISE, 150, 100, 50, 0, 0);
    floattext->Update(1);
    // Proves the text was on screen just before Clear, one pixel above its start, so the black
    // screen afterwards is due to Clear and not to expiry at 50 frames.
    EXPECT_TRUE(ShownAt("+12", 150, 99));
    floattext->Clear();
    EXPECT_TRUE(NothingShown());
}

}  // namespace
