// The picture cache: one read per file, pictures that outlive the cache's
// hold on them, a screen of another format, another working folder; and the
// game drawn with the cache against the game drawn reading every picture from
// its file, frame by frame, pixel for pixel.
#include "picturecache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "autoplayer.h"
#include "countingseed.h"
#include "customer.h"
#include "framehashes.h"
#include "gamescene.h"
#include "graphics.h"
#include "machinetimebased.h"
#include "shopfloor.h"
#include "sprite.h"
#include "testsupport.h"

namespace {

using testsupport::ScopedChdir;
using testsupport::TempDir;

const char* const PICTURE = "assets/osd/picture.bmp";

class PictureCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_NE(SDL_SetVideoMode(320, 240, 16, 0), nullptr) << SDL_GetError();
    }
    void TearDown() override {
        PictureCache::Clear();
        PictureCache::SetEnabled(true);
        SDL_Quit();
    }
    // A picture of the given width in dir, all one colour.
    static void WritePicture(const std::string& dir, int w, Uint32 colour) {
        testsupport::WriteBmp(dir + "/" + PICTURE, w, 4, [colour](int, int) { return colour; });
    }
    static void MakeFolders(const std::string& dir) {
        ASSERT_EQ(system(("mkdir -p '" + dir + "/assets/osd'").c_str()), 0);
    }
};

TEST_F(PictureCacheTest, SpritesOfOneFileShareOneReadAndOneSurface) {
    TempDir dir;
    MakeFolders(dir.Path());
    WritePicture(dir.Path(), 7, 0x3366cc);
    ScopedChdir here(dir.Path());
    const int before = imageFileLoads();
    Sprite first(PICTURE, ANCHOR_TOP_LEFT, 0, 0);
    Sprite second(PICTURE, ANCHOR_TOP_LEFT, 0, 0);
    second.LoadImage(PICTURE);
    ASSERT_NE(first.GetSurface(), nullptr);
    EXPECT_EQ(first.GetSurface(), second.GetSurface());
    EXPECT_EQ(imageFileLoads(), before + 1);
    EXPECT_EQ(first.GetSurface()->w, 7);
    EXPECT_TRUE(first.GetSurface()->flags & SDL_SRCCOLORKEY);
}

TEST_F(PictureCacheTest, APictureInUseOutlivesTheCachesHoldOnIt) {
    TempDir dir;
    MakeFolders(dir.Path());
    WritePicture(dir.Path(), 5, 0x00ff00);
    ScopedChdir here(dir.Path());
    SDL_Surface* screen = SDL_GetVideoSurface();
    {
        Sprite sprite(PICTURE, ANCHOR_TOP_LEFT, 10, 10);
        PictureCache::Clear();
        EXPECT_EQ(PictureCache::Count(), 0);
        // Still the sprite's to draw (the sanitizer build sees any use after free).
        testsupport::Fill(screen, 0, 0, 0);
        sprite.Draw(screen);
        EXPECT_TRUE(testsupport::IsExactly(screen, 12, 11, 0x00ff00));
        // A new sprite reads the file afresh and gets a picture of its own.
        const int before = imageFileLoads();
        Sprite again(PICTURE, ANCHOR_TOP_LEFT, 0, 0);
        EXPECT_EQ(imageFileLoads(), before + 1);
        EXPECT_NE(again.GetSurface(), sprite.GetSurface());
    }
    // The sprites are gone; the cache's own hold is what is left.
    EXPECT_EQ(PictureCache::Count(), 1);
}

TEST_F(PictureCacheTest, AMissingFileIsTriedOnceAndLeavesNoPicture) {
    TempDir dir;
    ScopedChdir here(dir.Path());
    const int before = imageFileLoads();
    Sprite sprite(PICTURE, ANCHOR_TOP_LEFT, 0, 0);
    sprite.LoadImage(PICTURE);
    PictureCache::Preload(PICTURE);
    EXPECT_EQ(sprite.GetSurface(), nullptr);
    EXPECT_EQ(imageFileLoads(), before + 1);
    sprite.Draw(SDL_GetVideoSurface());  // nothing to draw, and no crash
}

TEST_F(PictureCacheTest, TheSamePathInAnotherFolderIsAnotherPicture) {
    TempDir one;
    TempDir two;
    MakeFolders(one.Path());
    MakeFolders(two.Path());
    WritePicture(one.Path(), 3, 0xff0000);
    WritePicture(two.Path(), 9, 0x0000ff);
    int widths[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        ScopedChdir here(i == 0 ? one.Path() : two.Path());
        Sprite sprite(PICTURE, ANCHOR_TOP_LEFT, 0, 0);
        ASSERT_NE(sprite.GetSurface(), nullptr);
        widths[i] = sprite.GetSurface()->w;
    }
    EXPECT_EQ(widths[0], 3);
    EXPECT_EQ(widths[1], 9);
}

TEST_F(PictureCacheTest, AScreenOfAnotherFormatGetsPicturesConvertedForIt) {
    TempDir dir;
    MakeFolders(dir.Path());
    WritePicture(dir.Path(), 4, 0x808080);
    ScopedChdir here(dir.Path());
    Sprite sixteen(PICTURE, ANCHOR_TOP_LEFT, 0, 0);
    ASSERT_NE(sixteen.GetSurface(), nullptr);
    EXPECT_EQ(sixteen.GetSurface()->format->BitsPerPixel, 16);
    ASSERT_NE(SDL_SetVideoMode(320, 240, 32, 0), nullptr) << SDL_GetError();
    Sprite thirtyTwo(PICTURE, ANCHOR_TOP_LEFT, 0, 0);
    ASSERT_NE(thirtyTwo.GetSurface(), nullptr);
    EXPECT_EQ(thirtyTwo.GetSurface()->format->BitsPerPixel, 32);
    // The older sprite keeps the picture it had.
    EXPECT_EQ(sixteen.GetSurface()->format->BitsPerPixel, 16);
}

TEST_F(PictureCacheTest, SwitchedOffEveryLoadReadsTheFile) {
    TempDir dir;
    MakeFolders(dir.Path());
    WritePicture(dir.Path(), 4, 0x123456);
    ScopedChdir here(dir.Path());
    PictureCache::SetEnabled(false);
    const int before = imageFileLoads();
    Sprite sprite(PICTURE, ANCHOR_TOP_LEFT, 0, 0);
    sprite.LoadImage(PICTURE);
    sprite.LoadImage(PICTURE);
    EXPECT_EQ(imageFileLoads(), before + 3);
    EXPECT_EQ(PictureCache::Count(), 0);
}

// ---- The game with and without the cache -------------------------------

// What a recording went through, so that the comparison is known to cover it.
struct Recording {
    std::vector<uint64_t> frames;
    int busyMachineFrames = 0;  // frames with a machine's timer running
    int ordersTaken = 0;
    int moodFrames[MOOD__COUNT] = {0, 0, 0};
    int fileLoads = 0;
};

class CachedSceneTest : public testsupport::GameDevicesTest {
  protected:
    void TearDown() override {
        PictureCache::SetEnabled(true);
        PictureCache::Clear();
        GameDevicesTest::TearDown();
    }

    // Level 19 (every machine) by the automated player, then level 0 with
    // nobody serving, so that customers go through every mood; every frame
    // recorded. The same seeds each time, so two recordings show the same game.
    Recording Record(bool cached) {
        Recording recording;
        PictureCache::SetEnabled(cached);
        PictureCache::Clear();
        harness::CountSeedsFrom(300);
        testsupport::Fill(screen, 0, 0, 0);
        const int loadsBefore = imageFileLoads();
        auto floor =
            std::make_unique<harness::ShopFloor>(screen, harness::ShopFloor::Drawing::EACH_FRAME);
        const struct {
            int level;
            bool play;
            int frames;
        } parts[] = {{19, true, 1500}, {0, false, 2500}};
        bool waitingBefore[placesCount] = {};
        for (const auto& part : parts) {
            floor->Engine()->ClearLevel();
            floor->Engine()->CreateLevel(part.level);
            Autoplayer player(AUTOPLAYER_INPUT_MIXED);
            player.StartLevel();
            for (int frame = 0; frame < part.frames; ++frame) {
                const AutoplayerMove move =
                    part.play ? player.Decide(Autoplayer::ALL_READY) : AutoplayerMove();
                floor->Frame(move.key, move.touchX, move.touchY);
                recording.frames.push_back(FrameHashes::Hash(screen));
                Tally(&recording, waitingBefore);
            }
        }
        floor.reset();
        recording.fileLoads = imageFileLoads() - loadsBefore;
        return recording;
    }

    static void Tally(Recording* recording, bool* waitingBefore) {
        bool busy = false;
        for (int i = 0; i < placesCount; ++i) {
            Actor* actor = scene::GetPlace(i)->pActor;
            if (const auto* machine = dynamic_cast<MachineTimeBased*>(actor)) {
                busy = busy || machine->IsBusy();
            }
            const auto* customer = dynamic_cast<Customer*>(actor);
            const bool waiting = customer && customer->GetState() == CUSTOMER_WAITING_FOR_PRODUCT;
            if (customer && customer->GetSprite()->IsVisible()) {
                ++recording->moodFrames[customer->GetMood()];
            }
            recording->ordersTaken += waiting && !waitingBefore[i] ? 1 : 0;
            waitingBefore[i] = waiting;
        }
        recording->busyMachineFrames += busy ? 1 : 0;
    }
};

TEST_F(CachedSceneTest, TheGameLooksTheSameAsWhenEveryPictureWasReadFromItsFile) {
    const Recording fromFiles = Record(false);
    const Recording cached = Record(true);
    printf(
        "%zu frames: %d with a machine working, %d orders taken, moods %d/%d/%d; "
        "%d picture reads from files, %d cached\n",
        fromFiles.frames.size(), fromFiles.busyMachineFrames, fromFiles.ordersTaken,
        fromFiles.moodFrames[0], fromFiles.moodFrames[1], fromFiles.moodFrames[2],
        fromFiles.fileLoads, cached.fileLoads);
    // The recordings cover what the cache serves during a level.
    EXPECT_GT(fromFiles.busyMachineFrames, 100);
    EXPECT_GE(fromFiles.ordersTaken, 5);
    for (int mood = 0; mood < MOOD__COUNT; ++mood) {
        EXPECT_GT(fromFiles.moodFrames[mood], 0) << "mood " << mood;
    }
    // The same game...
    EXPECT_EQ(cached.ordersTaken, fromFiles.ordersTaken);
    EXPECT_EQ(cached.busyMachineFrames, fromFiles.busyMachineFrames);
    // ...drawn the same, frame by frame.
    ASSERT_EQ(cached.frames.size(), fromFiles.frames.size());
    int firstDifferent = -1;
    for (size_t i = 0; i < cached.frames.size() && firstDifferent < 0; ++i) {
        if (cached.frames[i] != fromFiles.frames[i]) {
            firstDifferent = static_cast<int>(i);
        }
    }
    EXPECT_EQ(firstDifferent, -1) << "frame " << firstDifferent << " differs";
    // And from a fraction of the reads.
    EXPECT_LT(cached.fileLoads * 10, fromFiles.fileLoads)
        << cached.fileLoads << " reads against " << fromFiles.fileLoads;
}

// A running level reads no file: everything it can show was read when it was
// created, and a level played again reads nothing at all, even to start.
TEST_F(CachedSceneTest, ALevelOfEachWorldRunsWithoutReadingAPicture) {
    harness::CountSeedsFrom(500);
    harness::ShopFloor floor(screen, harness::ShopFloor::Drawing::EACH_FRAME);
    const int levels[] = {4, 9, 14, 19, 4};
    for (int played = 0; played < 5; ++played) {
        const int level = levels[played];
        testsupport::CaptureTrace();
        const int beforeCreate = imageFileLoads();
        floor.Engine()->ClearLevel();
        floor.Engine()->CreateLevel(level);
        const int created = imageFileLoads();
        Autoplayer player(AUTOPLAYER_INPUT_MIXED);
        player.StartLevel();
        GameState state = GAMESTATE_RUNNING;
        int frames = 0;
        for (; frames < 20000 && (state == GAMESTATE_RUNNING || state == GAMESTATE_CLOSING);
             ++frames) {
            const AutoplayerMove move = player.Decide(Autoplayer::ALL_READY);
            state = floor.Frame(move.key, move.touchX, move.touchY);
        }
        testsupport::TakeTrace();
        EXPECT_NE(state, GAMESTATE_RUNNING) << "level " << level << " did not end";
        EXPECT_GT(player.GetTally().served, 0) << "level " << level;
        EXPECT_EQ(imageFileLoads(), created)
            << "level " << level << " read pictures in its " << frames << " frames";
        if (played == 4) {
            EXPECT_EQ(created, beforeCreate) << "level 4 again read its pictures again";
        }
    }
}

}  // namespace
