/*
 * Checks picture loading, blitting and text drawing by their effect on pixels. The fixture gives
 * each test its own screen and temporary directory. The drawing tests fill the screen with a known
 * colour, draw, and then read back either single pixels or the box around everything that differs
 * from the background. Pictures are written as BMP files on the spot, while the font is found or
 * missed through the working directory, so tests that call initFont change directory first and
 * call closeFont at the end.
 */
#include "graphics.h"

#include <gtest/gtest.h>

#include "SDL_ttf.h"
#include "testsupport.h"

using namespace testsupport;

namespace {

class GraphicsTest : public ::testing::Test {
  protected:
    ScopedScreen screen;
    TempDir dir;
    SDL_Surface* Screen() { return screen.Get(); }
    // Background value for ChangedArea, mapped through the screen's own format so that it equals
    // what Fill with 0, 0, 0 leaves in the pixels.
    Uint32 Black() { return SDL_MapRGB(Screen()->format, 0, 0, 0); }
};

TEST_F(GraphicsTest, MagentaAndColoursThatRoundToItAreTransparent) {
    // Four columns: exact magenta, a near magenta that rounds to the same 5-6-5
    // value, a purple that does not, and plain green.
    const std::string path = dir.Path() + "/keys.bmp";
    WriteBmp(path, 4, 1, [](int x, int) {
        // In 5-6-5, 0xFA02FA becomes 250 >> 3 = 31, 2 >> 2 = 0 and 31, the same as magenta;
        // 0xF000FF gives a red of 240 >> 3 = 30 and so stays visible.
        const Uint32 colours[] = {0xFF00FF, 0xFA02FA, 0xF000FF, 0x00FF00};
        return colours[x];
    });
    SDL_Surface* picture = loadImage(path);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->format->BitsPerPixel, 16);  // converted to the screen format
    EXPECT_TRUE(picture->flags & SDL_SRCCOLORKEY);

    // Blue shows through wherever the colour key holds, so columns 10 and 11 must still be blue
    // after the blit.
    Fill(Screen(), 0, 0, 255);
    blitSurface(picture, Screen(), 0, 0, 10, 10, picture->w, picture->h);
    EXPECT_TRUE(SameColour(ColourAt(Screen(), 10, 10), 0, 0, 255, 0));
    EXPECT_TRUE(SameColour(ColourAt(Screen(), 11, 10), 0, 0, 255, 0));
    // 240 keeps its top five bits on the 5-6-5 screen: close to, but not,
    // magenta. (How a library widens them back to eight bits is its own.)
    ASSERT_EQ(Screen()->format->BitsPerPixel, 16);
    // The pitch counts bytes, so the step down to row 10 is made on a byte pointer before the cast
    // to 16-bit pixels.
    const Uint16* row = reinterpret_cast<const Uint16*>(
        static_cast<const Uint8*>(Screen()->pixels) + Screen()->pitch * 10);
    // Column 12 is the purple: 30 << 11 | 31 = 0xF01F, where magenta would be 0xF81F.
    EXPECT_EQ(row[12], (240 >> 3) << 11 | 255 >> 3);
    EXPECT_TRUE(SameColour(ColourAt(Screen(), 13, 10), 0, 255, 0, 4));
    SDL_FreeSurface(picture);
}

TEST_F(GraphicsTest, MissingOrBrokenFilesGiveNull) {
    EXPECT_EQ(loadImage(dir.Path() + "/nothing-here.bmp"), nullptr);
    const std::string broken = dir.Path() + "/broken.bmp";
    FILE* f = fopen(broken.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The text starts with the BMP signature "BM", so the failure has to come from the nonsense
    // after it.
    fputs("BM this is not a picture", f);
    fclose(f);
    EXPECT_EQ(loadImage(broken), nullptr);
    // Drawing a missing picture does nothing rather than crash.
    blitSurface(nullptr, Screen(), 0, 0, 0, 0, 10, 10);
}

TEST_F(GraphicsTest, BlitCopiesTheRequestedRectangleAndClipsAtTheEdges) {
    const std::string path = dir.Path() + "/red.bmp";
    WriteBmp(path, 20, 20, [](int, int) { return 0xFF0000u; });
    SDL_Surface* picture = loadImage(path);
    ASSERT_NE(picture, nullptr);

    Fill(Screen(), 0, 0, 0);
    blitSurface(picture, Screen(), 5, 5, 100, 50, 10, 8);  // a part of the source
    SDL_Rect area = ChangedArea(Screen(), Black());
    EXPECT_EQ(area.x, 100);
    EXPECT_EQ(area.y, 50);
    EXPECT_EQ(area.w, 10);
    EXPECT_EQ(area.h, 8);

    Fill(Screen(), 0, 0, 0);
    // Of 20 columns and 20 rows, 15 and 12 fall outside, which leaves 5 by 8 at the origin.
    blitSurface(picture, Screen(), 0, 0, -15, -12, 20, 20);  // off the top-left corner
    area = ChangedArea(Screen(), Black());
    EXPECT_EQ(area.x, 0);
    EXPECT_EQ(area.y, 0);
    EXPECT_EQ(area.w, 5);
    EXPECT_EQ(area.h, 8);

    Fill(Screen(), 0, 0, 0);
    blitSurface(picture, Screen(), 0, 0, 310, 235, 20, 20);  // off the bottom-right corner
    area = ChangedArea(Screen(), Black());
    EXPECT_EQ(area.x, 310);
    EXPECT_EQ(area.y, 235);
    EXPECT_EQ(area.w, 10);
    EXPECT_EQ(area.h, 5);
    SDL_FreeSurface(picture);
}

TEST_F(GraphicsTest, TextIsDrawnInItsColourFromItsTopLeftCorner) {
    ScopedChdir inBuild(BuildDir());
    initFont();
    Fill(Screen(), 0, 0, 0);
    drawText(Screen(), "Bloody", 40, 100, 255, 217, 4);

    // A second handle to the same font and size measures the text independently of drawText; the
    // glyphs may fill less than that box, hence the inequalities below.
    TTF_Font* font = TTF_OpenFont(FONT_PATH, FONT_POINT_SIZE);
    ASSERT_NE(font, nullptr);
    int w = 0, h = 0;
    TTF_SizeText(font, "Bloody", &w, &h);
    TTF_CloseFont(font);

    const SDL_Rect area = ChangedArea(Screen(), Black());
    ASSERT_GT(area.w, 0);
    EXPECT_GE(area.x, 40);
    EXPECT_GE(area.y, 100);
    EXPECT_LE(area.x + area.w, 40 + w);
    EXPECT_LE(area.y + area.h, 100 + h);
    // Somewhere the glyphs are solid enough to show the colour itself.
    bool foundGold = false;
    for (int y = area.y; y < area.y + area.h && !foundGold; ++y) {
        for (int x = area.x; x < area.x + area.w && !foundGold; ++x) {
            // The tolerance absorbs the rounding to 5-6-5, where a blue of 4 becomes 0.
            foundGold = SameColour(ColourAt(Screen(), x, y), 255, 217, 4, 8);
        }
    }
    EXPECT_TRUE(foundGold);
    closeFont();
}

TEST_F(GraphicsTest, EmptyTextDrawsNothing) {
    ScopedChdir inBuild(BuildDir());
    initFont();
    Fill(Screen(), 0, 0, 0);
    drawText(Screen(), "", 40, 100, 255, 255, 255);
    EXPECT_EQ(ChangedArea(Screen(), Black()).w, 0);
    closeFont();
}

TEST_F(GraphicsTest, MissingFontIsReportedAndTextIsSkipped) {
    ScopedChdir elsewhere(dir.Path());  // no assets here
    testing::internal::CaptureStderr();
    initFont();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Unable to open font: "), std::string::npos) << err;

    Fill(Screen(), 0, 0, 0);
    drawText(Screen(), "Nobody reads this", 10, 10, 255, 255, 255);
    EXPECT_EQ(ChangedArea(Screen(), Black()).w, 0);
    closeFont();
    closeFont();  // a second close is harmless
}

// The font outlives the fixture, so this relies on earlier tests in the same process having closed
// theirs.
TEST_F(GraphicsTest, TextBeforeInitFontDrawsNothing) {
    Fill(Screen(), 0, 0, 0);
    drawText(Screen(), "early", 10, 10, 255, 255, 255);
    EXPECT_EQ(ChangedArea(Screen(), Black()).w, 0);
}

}  // namespace
