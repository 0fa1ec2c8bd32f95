/*
 * Tests a Sprite by what it leaves on the screen: the picture is drawn on black and the box around
 * the changed pixels is measured. SetUp writes two plain bitmaps, red 40x30 and green 41x30, from
 * which most sprites here are made. A box of width 0 means that nothing was drawn, which is how
 * hidden, missing and off-screen pictures are recognised. A sprite's position is its anchor point,
 * so the expected corner is that point less an offset taken from the picture's size.
 */
#include "sprite.h"

#include <gtest/gtest.h>

#include "testsupport.h"

using namespace testsupport;

namespace {

class SpriteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Fill(Screen(), 0, 0, 0);
        // Neither colour is black, which would not count as changed, or magenta, which is drawn as
        // transparent.
        WriteBmp(Picture(40, 30), 40, 30, [](int, int) { return 0xFF0000u; });
        WriteBmp(Picture(41, 30), 41, 30, [](int, int) { return 0x00FF00u; });
    }
    // SetUp and the tests share this name, so only the sizes written in SetUp lead to an existing
    // file.
    std::string Picture(int w, int h) {
        return dir.Path() + "/p" + std::to_string(w) + "x" + std::to_string(h) + ".bmp";
    }
    SDL_Surface* Screen() { return screen.Get(); }
    // Where the sprite landed on a black screen.
    SDL_Rect Drawn(Sprite& sprite) {
        Fill(Screen(), 0, 0, 0);
        sprite.Draw(Screen());
        return ChangedArea(Screen(), SDL_MapRGB(Screen()->format, 0, 0, 0));
    }

    // Sprites are locals of the test bodies, so they are gone before the screen and the folder
    // are.
    ScopedScreen screen;
    TempDir dir;
};

// For a 40x30 picture at (100, 200), the centre anchor gives 100 - 20 = 80 and 200 - 15 = 185, and
// bottom centre gives 200 - 30 = 170. Width 41 also lands on 80, as its half is rounded down to
// 20.
struct AnchorCase {
    int anchor;
    int width;
    int left, top;  // expected top-left corner for a sprite at (100, 200)
};

TEST_F(SpriteTest, AnchorsPlaceThePicture) {
    const AnchorCase cases[] = {
        {ANCHOR_TOP_LEFT, 40, 100, 200},
        {ANCHOR_CENTER, 40, 80, 185},
        {ANCHOR_MIDDLE_LEFT, 40, 100, 185},
        {ANCHOR_BOTTOM_CENTER, 40, 80, 170},
        {ANCHOR_CENTER, 41, 80, 185},
        {ANCHOR_BOTTOM_CENTER, 41, 80, 170},
        {17, 40, 100, 200},  // an unknown anchor draws as top-left
    };
    for (const AnchorCase& c : cases) {
        Sprite sprite(Picture(c.width, 30), c.anchor, 100, 200);
        const SDL_Rect area = Drawn(sprite);
        // The picture runs off the bottom of the screen in some cases; the corner is what counts.
        EXPECT_EQ(area.x, c.left) << "anchor " << c.anchor << ", width " << c.width;
        EXPECT_EQ(area.y, c.top) << "anchor " << c.anchor << ", width " << c.width;
        EXPECT_EQ(area.w, c.width);
    }
}

// Centred on (0, 0), the picture's corner is at (-20, -15) and only its lower right quarter,
// 20x15, remains. At (320, 240) the corner is (300, 225) and the upper left quarter remains.
TEST_F(SpriteTest, ClippedAtEveryEdgeIncludingNegativeCorners) {
    Sprite sprite(Picture(40, 30), ANCHOR_CENTER, 0, 0);
    SDL_Rect area = Drawn(sprite);
    EXPECT_EQ(area.x, 0);
    EXPECT_EQ(area.y, 0);
    EXPECT_EQ(area.w, 20);
    EXPECT_EQ(area.h, 15);

    sprite.SetPosition(320, 240);
    area = Drawn(sprite);
    EXPECT_EQ(area.x, 300);
    EXPECT_EQ(area.y, 225);
    EXPECT_EQ(area.w, 20);
    EXPECT_EQ(area.h, 15);

    sprite.SetPosition(-100, -100);  // wholly off screen
    EXPECT_EQ(Drawn(sprite).w, 0);
}

TEST_F(SpriteTest, MissingFileDrawsNothingUntilAGoodLoad) {
    Sprite sprite(dir.Path() + "/missing.bmp", ANCHOR_BOTTOM_CENTER, 100, 200);
    EXPECT_EQ(sprite.GetSurface(), nullptr);
    sprite.Show();
    EXPECT_EQ(Drawn(sprite).w, 0);

    // Anchor and position outlive the failed load, so the new picture lands at 100 - 20 = 80 and
    // 200 - 30 = 170.
    sprite.LoadImage(Picture(40, 30));
    const SDL_Rect area = Drawn(sprite);
    EXPECT_EQ(area.x, 80);
    EXPECT_EQ(area.y, 170);

    // A failed reload drops the old picture too.
    sprite.LoadImage(dir.Path() + "/missing.bmp");
    EXPECT_EQ(Drawn(sprite).w, 0);
}

TEST_F(SpriteTest, NewPictureKeepsAnchorPositionAndVisibility) {
    Sprite sprite(Picture(40, 30), ANCHOR_BOTTOM_CENTER, 100, 200);
    sprite.Hide();
    sprite.LoadImage(Picture(41, 30));
    // Loading must not make a hidden sprite visible again.
    EXPECT_EQ(Drawn(sprite).w, 0);
    sprite.Show();
    const SDL_Rect area = Drawn(sprite);
    EXPECT_EQ(area.x, 80);  // still bottom-centred on (100, 200), with the new width
    EXPECT_EQ(area.y, 170);
    EXPECT_EQ(area.w, 41);
    // The point lies inside the box just measured; green shows that the second picture replaced
    // the red one.
    EXPECT_TRUE(SameColour(ColourAt(Screen(), 90, 180), 0, 255, 0, 4));
}

TEST_F(SpriteTest, HiddenSpriteComesBackInTheSamePlace) {
    Sprite sprite(Picture(40, 30), ANCHOR_CENTER, 60, 70);
    const SDL_Rect before = Drawn(sprite);
    sprite.Hide();
    EXPECT_FALSE(sprite.IsVisible());
    EXPECT_EQ(Drawn(sprite).w, 0);
    sprite.Show();
    const SDL_Rect after = Drawn(sprite);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.w, before.w);
    EXPECT_EQ(after.h, before.h);
}

TEST_F(SpriteTest, DefaultSpriteHasNoPictureAndMagentaStaysTransparent) {
    Sprite empty;
    EXPECT_TRUE(empty.IsVisible());
    EXPECT_EQ(Drawn(empty).w, 0);

    // A ring: magenta inside shows the screen through.
    const std::string ring = dir.Path() + "/ring.bmp";
    WriteBmp(ring, 10, 10, [](int x, int y) {
        return (x == 0 || y == 0 || x == 9 || y == 9) ? 0xFFFFFFu : 0xFF00FFu;
    });
    Sprite sprite(ring, ANCHOR_TOP_LEFT, 5, 5);
    // Blue rather than the black of Drawn, so that a magenta pixel painted as black would be
    // noticed.
    Fill(Screen(), 0, 0, 255);
    sprite.Draw(Screen());
    EXPECT_TRUE(SameColour(ColourAt(Screen(), 5, 5), 255, 255, 255, 8));
    // Screen (9, 9) is pixel (4, 4) of the ring, well inside its one-pixel border.
    EXPECT_TRUE(SameColour(ColourAt(Screen(), 9, 9), 0, 0, 255, 0));
}

}  // namespace
