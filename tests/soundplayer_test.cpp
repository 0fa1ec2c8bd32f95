/*
 * Runs Soundplayer on an open SDL_mixer device and reads the outcome back from the mixer itself:
 * chunk volumes, music volume, playing channels, plus whatever was printed to stderr. The fixture
 * opens the device before a test body starts and closes it before SDL quits. A test that builds a
 * player first changes directory, either into the build tree or into a temporary copy of the
 * assets with one file left out, because the constructor already loads the effects and starts the
 * intro music.
 */
#include "soundplayer.h"

#include <gtest/gtest.h>

#include "testsupport.h"

using namespace testsupport;

namespace {

// The real audio device under SDL's dummy driver, opened as the game opens it.
class SoundplayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Soundplayer::OpenAudio(), 0) << SDL_GetError();
    }
    void TearDown() override {
        // Also reached when an assertion in SetUp fails, so SDL is still shut down and the next
        // test starts afresh.
        Mix_CloseAudio();
        SDL_Quit();
    }
    // A volume of -1 makes SDL_mixer report the current value without changing it.
    static int ChunkVolume(int id) { return Mix_VolumeChunk(Soundplayer::Effect(id), -1); }
    static int MusicVolume() { return Mix_VolumeMusic(-1); }
};

TEST_F(SoundplayerTest, TheDeviceRunsInTheFormatTheSoundsAreMadeIn) {
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    // Mix_QuerySpec returns 0 when no device is open; the three values would then be meaningless,
    // hence the ASSERT.
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
    EXPECT_EQ(rate, Soundplayer::AUDIO_RATE);
    EXPECT_EQ(format, Soundplayer::AUDIO_FORMAT);
    EXPECT_EQ(channels, Soundplayer::AUDIO_CHANNELS);
}

TEST_F(SoundplayerTest, LoadsEveryEffectAndStartsTheIntroMusicAtHalfVolume) {
    ScopedChdir inBuild(BuildDir());
    testing::internal::CaptureStderr();
    Soundplayer player;
    // The constructor reports a failed load on stderr, so silence here means that effects and
    // music were all found.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(player.GetVolume(), 64);
    for (int id = 0; id < SFX_COUNT; ++id) {
        ASSERT_NE(Soundplayer::Effect(id), nullptr) << Soundplayer::EffectPath(id);
        EXPECT_EQ(ChunkVolume(id), 64);
    }
    EXPECT_EQ(MusicVolume(), 64);
    EXPECT_TRUE(Mix_PlayingMusic());
    // With a null argument the mixer names the type of the track now playing, which ties this
    // check to an MP3 decoder built on libmad.
    EXPECT_EQ(Mix_GetMusicType(nullptr), MUS_MP3_MAD);
}

struct VolumeCase {
    const char* name;
    std::vector<int> deltas;
    int expected;
};

// The limit has to hold after each step, not just at the end. "Back from silence" goes 64, 44, 24,
// 4, 0 and then 20; limiting only the final sum would give 4. At the top, 64 + 56 = 120, and 20
// more stops at 128.
TEST_F(SoundplayerTest, VolumeStaysWithinTheMixerRangeAndReachesEverything) {
    ScopedChdir inBuild(BuildDir());
    const VolumeCase cases[] = {
        {"first press up", {+20}, 84},   {"first press down", {-20}, 44},
        {"120 and up", {+56, +20}, 128}, {"many presses up", {+20, +20, +20, +20, +20}, 128},
        {"10 and down", {-54, -20}, 0},  {"back from silence", {-20, -20, -20, -20, +20}, 20},
    };
    for (const VolumeCase& c : cases) {
        // A new player for each case brings the volume back to 64, so the cases don't depend on
        // their order.
        Soundplayer player;
        for (int delta : c.deltas) {
            player.ChangeVolume(delta);
        }
        EXPECT_EQ(player.GetVolume(), c.expected) << c.name;
        for (int id = 0; id < SFX_COUNT; ++id) {
            EXPECT_EQ(ChunkVolume(id), c.expected) << c.name << ", effect " << id;
        }
        EXPECT_EQ(MusicVolume(), c.expected) << c.name;
    }
}

TEST_F(SoundplayerTest, MissingEffectIsReportedAndTheRestStillFollowTheVolume) {
    TempDir dir;
    CopyAssetsExcept(dir.Path(), {"sfx/sfx_wrong.wav"});
    ScopedChdir there(dir.Path());

    testing::internal::CaptureStderr();
    Soundplayer player;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("dusklick: Unable to load WAV file: "), 0u) << err;
    // The failed load leaves a null entry in the table, which the play and volume calls below both
    // have to cope with.
    EXPECT_EQ(Soundplayer::Effect(SFX_WRONG), nullptr);

    testing::internal::CaptureStderr();
    player.PlaySound(SFX_WRONG);
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("dusklick: Unable to play the WAV file: "), 0u) << err;

    // The volume change must step over the null entry and still reach the effects on both sides of
    // it: 64 - 20 = 44.
    player.ChangeVolume(-20);
    EXPECT_EQ(ChunkVolume(SFX_PICKUP_PRODUCT), 44);
    EXPECT_EQ(ChunkVolume(SFX_TAKE_ORDER_SHORTER), 44);
    EXPECT_EQ(MusicVolume(), 44);
}

TEST_F(SoundplayerTest, NinthEffectAtOnceIsDroppedWithAMessage) {
    ScopedChdir inBuild(BuildDir());
    Soundplayer player;
    testing::internal::CaptureStderr();
    // SDL_mixer offers 8 channels by default. The test needs an effect long enough that the first
    // is still playing once the eighth has started.
    for (int i = 0; i < 8; ++i) {
        player.PlaySound(SFX_GOAL_BEFORE_TIMEOUT);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Mix_Playing(-1), 8);

    testing::internal::CaptureStderr();
    player.PlaySound(SFX_SERVED_CORRECTLY);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("dusklick: Unable to play the WAV file: "), 0u) << err;
    EXPECT_EQ(Mix_Playing(-1), 8);
}

TEST_F(SoundplayerTest, MissingMusicIsReportedAndTheNextGoodTrackPlays) {
    TempDir dir;
    CopyAssetsExcept(dir.Path(), {"sfx/music_world0.mp3"});
    ScopedChdir there(dir.Path());

    testing::internal::CaptureStderr();
    Soundplayer player;
    const std::string err = testing::internal::GetCapturedStderr();
    // Two messages in a row: the track fails to load, then the attempt to play it fails as well.
    EXPECT_EQ(err.find("dusklick: ERROR, music not loaded...\ndusklick: Unable to play music: "),
              0u)
        << err;
    EXPECT_FALSE(Mix_PlayingMusic());

    // Back to the complete assets, so the same player can recover from its failed first track.
    ScopedChdir back(BuildDir());
    player.PlayMusic(MUSIC_WORLD2, -1);
    EXPECT_TRUE(Mix_PlayingMusic());
}

TEST_F(SoundplayerTest, NewMusicReplacesTheOld) {
    ScopedChdir inBuild(BuildDir());
    Soundplayer player;
    player.PlayMusic(MUSIC_WORLD0, -1);
    player.PlayMusic(MUSIC_LOST, 1);
    EXPECT_TRUE(Mix_PlayingMusic());
    player.ChangeVolume(+20);
    EXPECT_EQ(MusicVolume(), 84);  // the new track follows the volume too
    player.PlayMusic(MUSIC_INTRO, -1);
    EXPECT_EQ(MusicVolume(), 84);
}

// No fixture is needed, since the range checks stop the process before any audio is touched. The
// patterns repeat the text of the checked conditions, so rewording a check means changing it here
// too.
TEST(SoundplayerDeathTest, EffectIdsOutsideTheTableAreProgrammingErrors) {
    EXPECT_DEATH(Soundplayer::EffectPath(SFX_COUNT), "id >= 0 && id < SFX_COUNT");
    EXPECT_DEATH(Soundplayer::MusicPath(-1), "slot >= 0 && slot < MUSIC_COUNT");
}

}  // namespace
