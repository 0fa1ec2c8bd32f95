#include "trashcan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "picturecache.h"
#include "testsupport.h"

using namespace testsupport;

namespace {

const int BIN_W = 31;
const int BIN_H = 21;
const int RING = 3;
const Uint32 BLACK = 0x000000;
const Uint32 BIN = 0x808080;
const Uint32 HIGHLIGHT = 0xFFFF00;
const Uint32 MAGENTA = 0xFF00FF;
const int PLACE_X = 214;  // place 7
const int PLACE_Y = 195;

// A solid bin and a ring-shaped highlight of the same size with a transparent middle.
class TrashcanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.Path() + "/assets/osd");
        WriteBmp(dir.Path() + "/" + Trashcan::ImagePath(false), BIN_W, BIN_H,
                 [](int, int) { return BIN; });
        WriteBmp(dir.Path() + "/" + Trashcan::ImagePath(true), BIN_W, BIN_H, [](int x, int y) {
            const bool inside = x >= RING && y >= RING && x < BIN_W - RING && y < BIN_H - RING;
            return inside ? MAGENTA : HIGHLIGHT;
        });
    }

    SDL_Surface* Screen() { return screen.Get(); }
    Uint32 Pixel(Uint32 rgb) { return MapRgb(Screen(), rgb); }
    SDL_Rect Draw(Trashcan& bin) {
        Fill(Screen(), 0, 0, 0);
        bin.show();
        return ChangedArea(Screen(), Pixel(BLACK));
    }
    // Whether the screen pixel is exactly the picture colour rgb (compared in the screen format).
    bool Is(int x, int y, Uint32 rgb) { return IsExactly(Screen(), x, y, rgb); }
    // The bin alone: its left edge is bin-coloured.
    bool OnlyTheBin() { return Is(PLACE_X - BIN_W / 2, PLACE_Y, BIN) && Is(PLACE_X, PLACE_Y, BIN); }
    // The ring over the bin, the bin showing through the middle.
    bool HighlightOverTheBin() {
        return Is(PLACE_X - BIN_W / 2, PLACE_Y, HIGHLIGHT) && Is(PLACE_X, PLACE_Y, BIN);
    }

    ScopedScreen screen;
    TempDir dir;
    ScopedChdir there{dir.Path()};
};

TEST_F(TrashcanTest, NewBinIsAnActorOfTypeThreeDrawnWithoutItsHighlight) {
    Trashcan bin(Screen(), PLACE_X, PLACE_Y);
    EXPECT_EQ(bin.GetActorType(), ACTOR_TRASHCAN);
    EXPECT_EQ(bin.GetActorType(), 3);
    EXPECT_EQ(bin.GetX(), PLACE_X);
    EXPECT_EQ(bin.GetY(), PLACE_Y);
    EXPECT_FALSE(bin.IsLeaving());
    EXPECT_FALSE(bin.IsFinished());
    EXPECT_FALSE(bin.IsHighlighted());

    const SDL_Rect drawn = Draw(bin);
    EXPECT_EQ(drawn.x, PLACE_X - BIN_W / 2);
    EXPECT_EQ(drawn.y, PLACE_Y - BIN_H / 2);
    EXPECT_EQ(drawn.w, BIN_W);
    EXPECT_EQ(drawn.h, BIN_H);
    EXPECT_TRUE(OnlyTheBin());
}

// Each step of the cursor, and what the bin then draws.
TEST_F(TrashcanTest, TheFlagAloneDecidesOverTheHighlight) {
    struct Step {
        const char* name;
        void (Actor::*call)();
        bool highlighted;
    };
    const Step steps[] = {
        {"highlight", &Actor::highlight, true},
        {"update", &Actor::update, true},
        {"highlight again", &Actor::highlight, true},
        {"dehighlight", &Actor::dehighlight, false},
        {"update", &Actor::update, false},
        {"dehighlight again", &Actor::dehighlight, false},
        {"highlight", &Actor::highlight, true},
    };
    Trashcan bin(Screen(), PLACE_X, PLACE_Y);
    Actor* actor = &bin;
    for (const Step& step : steps) {
        (actor->*step.call)();
        EXPECT_EQ(bin.IsHighlighted(), step.highlighted) << step.name;
        const SDL_Rect drawn = Draw(bin);
        EXPECT_EQ(drawn.w, BIN_W) << step.name;
        EXPECT_EQ(drawn.h, BIN_H) << step.name;
        if (step.highlighted) {
            EXPECT_TRUE(HighlightOverTheBin()) << step.name;
        } else {
            EXPECT_TRUE(OnlyTheBin()) << step.name;
        }
    }
}

TEST_F(TrashcanTest, UpdateChangesNothing) {
    Trashcan bin(Screen(), PLACE_X, PLACE_Y);
    bin.highlight();
    Draw(bin);
    SDL_Surface* before = Snapshot(Screen());
    // An odd count as well as an even one: a state that toggled each update
    // would look unchanged after an even number.
    for (int frame = 1; frame <= 101; ++frame) {
        bin.update();
        if (frame == 1 || frame == 100 || frame == 101) {
            Draw(bin);
            EXPECT_TRUE(SamePixels(before, Screen())) << "after " << frame << " updates";
        }
    }
    SDL_FreeSurface(before);
}

TEST_F(TrashcanTest, MissingPicturesDrawNothing) {
    TempDir empty;
    ScopedChdir inEmpty(empty.Path());
    Trashcan bin(Screen(), PLACE_X, PLACE_Y);
    EXPECT_EQ(Draw(bin).w, 0);
    bin.highlight();
    EXPECT_EQ(Draw(bin).w, 0);
}

TEST_F(TrashcanTest, DestroyedBinReleasesBothPictures) {
    // Each picture's reference count comes back to where it was: released
    // exactly once (the sanitizer build also sees any use after that).
    SDL_Surface* pictures[2] = {PictureCache::Acquire(Trashcan::ImagePath(false)),
                                PictureCache::Acquire(Trashcan::ImagePath(true))};
    ASSERT_NE(pictures[0], nullptr);
    ASSERT_NE(pictures[1], nullptr);
    const int counts[2] = {pictures[0]->refcount, pictures[1]->refcount};
    for (bool highlighted : {false, true}) {
        Actor* bin = new Trashcan(Screen(), PLACE_X, PLACE_Y);
        if (highlighted) {
            bin->highlight();
        }
        bin->show();
        EXPECT_EQ(pictures[0]->refcount, counts[0] + 1);
        delete bin;
        EXPECT_EQ(pictures[0]->refcount, counts[0]) << "highlighted " << highlighted;
        EXPECT_EQ(pictures[1]->refcount, counts[1]) << "highlighted " << highlighted;
    }
    SDL_FreeSurface(pictures[0]);
    SDL_FreeSurface(pictures[1]);
}

}  // namespace
