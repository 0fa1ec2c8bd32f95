/*
 * Steps a timer bar update by update and reads back from the screen which of its pictures it
 * shows. The fixture writes pictures of distinct widths into a temporary folder, and Drawn turns
 * the width of the changed area back into a picture number. Time is counted in Update calls after
 * Start, and the interval is how many of them each picture lasts.
 */
#include "progressbar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testsupport.h"

using namespace testsupport;

namespace {

const int BAR_X = 100;
const int BAR_Y = 50;
const int PICTURE_HEIGHT = 7;

// Timer picture i is 3 + 2i pixels wide, so the drawn width tells which one is shown.
int WidthOf(int picture) {
    return 3 + 2 * picture;
}

class ProgressbarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.Path() + "/assets/osd");
        for (int i = 0; i < PROGRESSBAR_IMAGES; ++i) {
            WriteBmp(dir.Path() + "/" + Progressbar::ImagePath(i), WidthOf(i), PICTURE_HEIGHT,
                     [](int, int) { return 0x33CC99u; });
        }
    }

    // Which timer picture the bar draws, centred on its position; -1 for none.
    int Drawn(Progressbar& bar) {
        SDL_Surface* surface = screen.Get();
        // A known black background lets ChangedArea find exactly what the bar drew, since the
        // pictures are not black.
        Fill(surface, 0, 0, 0);
        bar.Draw();
        const SDL_Rect area = ChangedArea(surface, SDL_MapRGB(surface->format, 0, 0, 0));
        // A hidden bar and a missing picture look the same here; tests tell them apart through
        // IsVisible or their setup.
        if (area.w == 0) {
            return -1;
        }
        for (int i = 0; i < PROGRESSBAR_IMAGES; ++i) {
            if (area.w == WidthOf(i)) {
                // Halves are rounded down: picture 8 is 19 wide and starts at 100 - 9 = 91, and a
                // height of 7 starts at 50 - 3 = 47.
                EXPECT_EQ(area.x, BAR_X - WidthOf(i) / 2);
                EXPECT_EQ(area.y, BAR_Y - PICTURE_HEIGHT / 2);
                EXPECT_EQ(area.h, PICTURE_HEIGHT);
                return i;
            }
        }
        ADD_FAILURE() << "unexpected width " << area.w;
        // Differs from -1, so an unknown width cannot pass for an empty screen.
        return -2;
    }

    ScopedScreen screen;
    TempDir dir;
    ScopedChdir there{dir.Path()};
};

TEST_F(ProgressbarTest, PicturePathsAreTheNineTimerFiles) {
    for (int i = 0; i < PROGRESSBAR_IMAGES; ++i) {
        EXPECT_EQ(std::string(Progressbar::ImagePath(i)),
                  "assets/osd/timer" + std::to_string(i) + ".bmp");
    }
}

TEST_F(ProgressbarTest, NewBarIsHiddenAndNotDone) {
    Progressbar bar(BAR_X, BAR_Y, screen.Get());
    EXPECT_EQ(bar.GetX(), BAR_X);
    EXPECT_EQ(bar.GetY(), BAR_Y);
    EXPECT_FALSE(bar.IsDone());
    EXPECT_FALSE(bar.IsVisible());
    EXPECT_EQ(Drawn(bar), -1);
}

struct TimelineCase {
    int interval;
    int doneOnUpdate;
};

// Picture i from update 1 + i x interval; done with picture 8 on update 1 + 8 x interval.
TEST_F(ProgressbarTest, PicturesAndDoneFrameByFrame) {
    const TimelineCase cases[] = {{25, 201}, {10, 81}, {1, 9}, {3, 25}};
    for (const TimelineCase& c : cases) {
        Progressbar bar(BAR_X, BAR_Y, screen.Get());
        bar.Start(c.interval);
        EXPECT_TRUE(bar.IsVisible());
        EXPECT_FALSE(bar.IsDone());
        // Runs more than two intervals past the end, for interval 25 up to update 254, to show
        // that the bar stays full.
        for (int update = 1; update <= c.doneOnUpdate + 2 * c.interval + 3; ++update) {
            bar.Update();
            // With interval 25, update 25 gives 24 / 25 = 0 and update 26 gives picture 1. The cap
            // holds picture 8 where the division goes on to 10.
            const int expected = std::min(8, (update - 1) / c.interval);
            ASSERT_EQ(Drawn(bar), expected) << "interval " << c.interval << ", update " << update;
            ASSERT_EQ(bar.IsDone(), update >= c.doneOnUpdate)
                << "interval " << c.interval << ", update " << update;
        }
        // Still full and done long after.
        EXPECT_EQ(Drawn(bar), 8);
        EXPECT_TRUE(bar.IsDone());
    }
}

TEST_F(ProgressbarTest, RestartShowsTheOldPictureUntilItsFirstUpdate) {
    Progressbar bar(BAR_X, BAR_Y, screen.Get());
    bar.Start(1);
    // With interval 1 the bar is done on update 1 + 8 = 9.
    for (int update = 0; update < 9; ++update) {
        bar.Update();
    }
    ASSERT_TRUE(bar.IsDone());

    bar.Start(2);
    // Start clears the done state at once, but the picture changes only with the next Update.
    EXPECT_FALSE(bar.IsDone());
    EXPECT_EQ(Drawn(bar), 8);
    const int pictures[] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8};
    for (int update = 1; update <= 18; ++update) {
        bar.Update();
        EXPECT_EQ(Drawn(bar), pictures[update - 1]) << "update " << update;
        // Update 17 is the first to show picture 8, and the bar is done from there on.
        EXPECT_EQ(bar.IsDone(), update >= 17) << "update " << update;
    }
}

TEST_F(ProgressbarTest, HideAndStartAgain) {
    Progressbar bar(BAR_X, BAR_Y, screen.Get());
    bar.Start(10);
    bar.Update();
    EXPECT_EQ(Drawn(bar), 0);
    bar.Hide();
    EXPECT_FALSE(bar.IsVisible());
    EXPECT_EQ(Drawn(bar), -1);
    // Hidden, it goes on counting.
    for (int update = 2; update <= 11; ++update) {
        bar.Update();
    }
    EXPECT_EQ(Drawn(bar), -1);
    bar.Start(10);
    // Start shows the bar again with the picture reached while hidden: update 11 gave 10 / 10 = 1.
    // The next Update goes back to picture 0.
    EXPECT_EQ(Drawn(bar), 1);
    bar.Update();
    EXPECT_EQ(Drawn(bar), 0);
}

TEST_F(ProgressbarTest, MissingPicturesDrawNothingButTheTimingHolds) {
    TempDir empty;
    // Must come before the bar is created, so that its relative picture paths lead into the empty
    // folder.
    ScopedChdir inEmpty(empty.Path());
    Progressbar bar(BAR_X, BAR_Y, screen.Get());
    bar.Start(10);
    for (int update = 1; update <= 81; ++update) {
        bar.Update();
        EXPECT_EQ(Drawn(bar), -1);
        // The loop stops at 1 + 8 * 10 = 81, so done may appear on the last pass only.
        EXPECT_EQ(bar.IsDone(), update == 81);
    }
}

}  // namespace
