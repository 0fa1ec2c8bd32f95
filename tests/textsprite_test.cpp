/*
 * Checks Textsprite by what it leaves on a real screen. Drawn wipes the screen to black, draws
 * once and returns the rectangle that is no longer black, so a width of 0 means that nothing was
 * drawn. Where position and size are not enough, a snapshot is compared pixel by pixel.
 */
#include "textsprite.h"

#include <gtest/gtest.h>

#include "graphics.h"
#include "testsupport.h"

using namespace testsupport;

namespace {

class TextspriteTest : public ::testing::Test {
  protected:
    void SetUp() override { initFont(); }
    void TearDown() override { closeFont(); }
    SDL_Surface* Screen() { return screen.Get(); }
    SDL_Rect Drawn(Textsprite& text) {
        Fill(Screen(), 0, 0, 0);
        text.Draw(Screen());
        return ChangedArea(Screen(), SDL_MapRGB(Screen()->format, 0, 0, 0));
    }

    // Declared before the screen, and both exist before SetUp loads the font, so relative paths
    // start at the build tree. TearDown closes the font before the screen's destructor quits SDL.
    ScopedChdir inBuild{BuildDir()};
    ScopedScreen screen;
};

TEST_F(TextspriteTest, ShownWithoutTextDrawsNothing) {
    Textsprite text;
    text.SetPosition(10, 10);
    text.Show();
    EXPECT_EQ(Drawn(text).w, 0);
}

TEST_F(TextspriteTest, DrawsInGoldFromItsPositionWhateverTheAnchor) {
    Textsprite text;
    text.SetText("+5");
    text.SetPosition(150, 120);
    const SDL_Rect area = Drawn(text);
    ASSERT_GT(area.w, 0);
    EXPECT_GE(area.x, 150);
    EXPECT_GE(area.y, 120);
    // The first glyph may begin with up to 7 blank columns.
    EXPECT_LT(area.x, 150 + 8);
    SDL_Surface* before = Snapshot(Screen());

    for (int anchor : {1, 2, 3}) {
        text.SetAnchor(anchor);
        // The wipe in Drawn removes the previous picture, so a moved text would show as a
        // difference.
        Drawn(text);
        EXPECT_TRUE(SamePixels(before, Screen())) << "anchor " << anchor;
    }

    bool foundGold = false;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            // The tolerance covers 16-bit rounding, and one matching pixel is enough.
            foundGold = foundGold || SameColour(ColourAt(Screen(), x, y), 255, 217, 4, 8);
        }
    }
    EXPECT_TRUE(foundGold);
    SDL_FreeSurface(before);
}

TEST_F(TextspriteTest, HiddenThenShownDrawsTheSame) {
    Textsprite text;
    text.SetText("+12");
    text.SetPosition(30, 40);
    Drawn(text);
    SDL_Surface* before = Snapshot(Screen());
    text.Hide();
    EXPECT_EQ(Drawn(text).w, 0);
    text.Show();
    Drawn(text);
    EXPECT_TRUE(SamePixels(before, Screen()));
    SDL_FreeSurface(before);
}

TEST_F(TextspriteTest, NewTextReplacesTheOld) {
    Textsprite text;
    text.SetText("+1");
    text.SetPosition(30, 40);
    const int narrow = Drawn(text).w;
    text.SetText("+1000");
    EXPECT_GT(Drawn(text).w, narrow);
    text.SetText("");
    EXPECT_EQ(Drawn(text).w, 0);
}

}  // namespace
