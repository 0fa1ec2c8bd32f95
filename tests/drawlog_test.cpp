// The drawing log the frame benchmarks replay: every blit and text of a
// frame is reported as it was asked for, nothing is reported without a log,
// and replaying the log redraws the frame pixel for pixel.
#include <gtest/gtest.h>

#include "benchscene.h"
#include "drawlog.h"
#include "graphics.h"
#include "sprite.h"
#include "testsupport.h"

using namespace testsupport;

namespace {

class DrawLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Two pictures of distinct sizes, each with a magenta-keyed corner.
        WriteBmp(Picture(), 24, 16,
                 [](int x, int y) { return x < 4 && y < 4 ? 0xFF00FFu : 0xC03020u; });
        WriteBmp(Other(), 10, 30, [](int x, int) { return x % 2 ? 0x20A0F0u : 0xFF00FFu; });
        Fill(Screen(), 10, 20, 30);
        initFont();  // the built font: every text here is drawn with it
    }
    void TearDown() override {
        setDrawLog(nullptr);
        closeFont();
    }
    std::string Picture() { return dir.Path() + "/picture.bmp"; }
    std::string Other() { return dir.Path() + "/other.bmp"; }
    SDL_Surface* Screen() { return screen.Get(); }

    ScopedChdir inBuild{BuildDir()};
    ScopedScreen screen;
    TempDir dir;
};

TEST_F(DrawLogTest, EveryKindOfCallIsReportedAsAskedFor) {
    SDL_Surface* picture = loadImage(Picture());
    ASSERT_NE(picture, nullptr);
    Sprite sprite(Other(), ANCHOR_BOTTOM_CENTER, 100, 200);
    ASSERT_NE(sprite.GetSurface(), nullptr);

    std::vector<DrawCall> log;
    setDrawLog(&log);
    blitSurface(picture, Screen(), 2, 3, -5, 230, 20, 12);  // clipped by SDL, logged unclipped
    sprite.Draw(Screen());
    drawText(Screen(), "Bloody palms", 40, 50, 255, 217, 4);
    drawText(Screen(), "", 40, 80, 255, 255, 255);  // draws nothing, so not logged
    sprite.Hide();
    sprite.Draw(Screen());  // hidden: nothing drawn, nothing logged
    setDrawLog(nullptr);
    blitSurface(picture, Screen(), 0, 0, 0, 0, 24, 16);  // after the log: not logged

    ASSERT_EQ(log.size(), 3u);
    const DrawCall& blit = log[0];
    EXPECT_EQ(blit.pSource, picture);
    EXPECT_FALSE(blit.wholeSource);
    EXPECT_EQ(blit.sourceRect.x, 2);
    EXPECT_EQ(blit.sourceRect.y, 3);
    EXPECT_EQ(blit.sourceRect.w, 20);
    EXPECT_EQ(blit.sourceRect.h, 12);
    EXPECT_EQ(blit.pDestination, Screen());
    EXPECT_EQ(blit.destinationRect.x, -5);
    EXPECT_EQ(blit.destinationRect.y, 230);

    const DrawCall& drawn = log[1];
    EXPECT_EQ(drawn.pSource, sprite.GetSurface());
    EXPECT_TRUE(drawn.wholeSource);
    EXPECT_EQ(drawn.destinationRect.x, 95);  // bottom-centre anchor of a 10 x 30 picture
    EXPECT_EQ(drawn.destinationRect.y, 170);

    const DrawCall& text = log[2];
    EXPECT_EQ(text.pSource, nullptr);
    EXPECT_EQ(text.text, "Bloody palms");
    EXPECT_EQ(text.destinationRect.x, 40);
    EXPECT_EQ(text.destinationRect.y, 50);
    EXPECT_EQ(text.red, 255);
    EXPECT_EQ(text.green, 217);
    EXPECT_EQ(text.blue, 4);
    SDL_FreeSurface(picture);
}

TEST_F(DrawLogTest, ReplayRedrawsTheFrameExactly) {
    SDL_Surface* picture = loadImage(Picture());
    ASSERT_NE(picture, nullptr);
    Sprite sprites[] = {
        {Other(), ANCHOR_CENTER, 0, 0},  // off the top-left corner
        {Other(), ANCHOR_TOP_LEFT, 150, 100},
        {Picture(), ANCHOR_MIDDLE_LEFT, 310, 120},  // off the right edge
    };
    auto drawFrame = [&]() {
        blitSurface(picture, Screen(), 0, 0, 60, 60, 24, 16);
        for (Sprite& sprite : sprites) {
            sprite.Draw(Screen());
        }
        drawText(Screen(), "12:34", 142, 188, 62, 49, 40);
        drawText(Screen(), "100", 255, 213, 240, 240, 240);
        blitSurface(picture, Screen(), 4, 4, 70, 62, 10, 10);  // over the text, keyed corner gone
    };

    std::vector<DrawCall> log;
    setDrawLog(&log);
    drawFrame();
    setDrawLog(nullptr);
    ASSERT_EQ(log.size(), 7u);
    SDL_Surface* frame = Snapshot(Screen());

    Fill(Screen(), 10, 20, 30);
    BenchScene::Replay(log);
    EXPECT_TRUE(SamePixels(Screen(), frame));

    // The replay draws only what was logged: without the texts it differs.
    std::vector<DrawCall> blitsOnly;
    for (const DrawCall& call : log) {
        if (call.pSource) {
            blitsOnly.push_back(call);
        }
    }
    Fill(Screen(), 10, 20, 30);
    BenchScene::Replay(blitsOnly);
    EXPECT_FALSE(SamePixels(Screen(), frame));
    SDL_FreeSurface(frame);
    SDL_FreeSurface(picture);
}

}  // namespace
