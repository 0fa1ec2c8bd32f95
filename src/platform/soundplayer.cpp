/*
 * Loads the sound effects and one music track at a time into file-wide pointers, and drives
 * SDL_mixer with them. The constructor decides once whether there is a device; without one the
 * pointers stay null and playback calls return early. Effects stay loaded until the destructor,
 * while PlayMusic swaps the single track on each call. Volume changes end in ApplyVolume, which
 * hands the clamped value to the mixer.
 */
#include "soundplayer.h"

#include <cassert>
#include <cstdio>

#include "SDL.h"
#include "errorlog.h"
#include "tablerows.h"

namespace {

// The id is there for the compile-time check only; lookups index the table by effect number.
struct EffectFile {
    SoundEffect id;
    const char* path;
};

// Row i must describe effect i; the static_asserts below hold the table to it.
constexpr EffectFile effectFiles[SFX_COUNT] = {
    {SFX_PICKUP_PRODUCT, "assets/sfx/sfx_pickup_product.wav"},
    {SFX_PRODUCT_COOKED1, "assets/sfx/sfx_product_cooked1.wav"},
    {SFX_WRONG, "assets/sfx/sfx_wrong.wav"},
    {SFX_CUSTOMER_LEAVES, "assets/sfx/sfx_customer_leaves.wav"},
    {SFX_MACHINE_ACTIVATED, "assets/sfx/sfx_machine_activated.wav"},
    {SFX_SERVED_CORRECTLY, "assets/sfx/sfx_served_correctly.wav"},
    {SFX_TAKE_ORDER, "assets/sfx/sfx_take_order.wav"},
    {SFX_TIME_OUT, "assets/sfx/sfx_time_out.wav"},
    {SFX_GOAL_BEFORE_TIMEOUT, "assets/sfx/sfx_goal_before_timeout.wav"},
    {SFX_MACHINE_UI_APPEARS, "assets/sfx/sfx_machine_ui_appears.wav"},
    {SFX_POPUP, "assets/sfx/sfx_popup.wav"},
    {SFX_PRODUCT_COOKED2, "assets/sfx/sfx_product_cooked2.wav"},
    {SFX_SERVED_WRONG, "assets/sfx/sfx_served_wrong.wav"},
    {SFX_TAKE_ORDER_SHORTER, "assets/sfx/sfx_take_order_shorter.wav"},
};

struct MusicFile {
    MusicSlot slot;
    const char* path;
};

// Every slot plays the one track the game ships; the slots keep the places
// where the game asks for a different mood.
constexpr MusicFile musicFiles[MUSIC_COUNT] = {
    {MUSIC_WORLD0, "./assets/sfx/music_world0.mp3"},
    {MUSIC_WORLD1, "./assets/sfx/music_world0.mp3"},
    {MUSIC_WORLD2, "./assets/sfx/music_world0.mp3"},
    {MUSIC_WORLD3, "./assets/sfx/music_world0.mp3"},
    {MUSIC_INTRO, "./assets/sfx/music_world0.mp3"},
    {MUSIC_LOST, "./assets/sfx/music_world0.mp3"},
};

// A last row left out would be zero-filled, so its id 0 would differ from its index 13 and stop
// the build.
static_assert(RowsInOrder(effectFiles, &EffectFile::id),
              "effect table rows must follow the effect ids");
static_assert(RowsInOrder(musicFiles, &MusicFile::slot),
              "music table rows must follow the music slots");

const int VOLUME_MIN = 0;
const int VOLUME_MAX = MIX_MAX_VOLUME;

// Kept outside the object so that the static Effect can read it without a player; null means not
// loaded.
Mix_Chunk* effects[SFX_COUNT] = {};
Mix_Music* music = nullptr;

}  // namespace

int Soundplayer::OpenAudio() {
    return Mix_OpenAudio(AUDIO_RATE, AUDIO_FORMAT, AUDIO_CHANNELS, AUDIO_BUFFER);
}

// The volume is clamped before the device check, so GetVolume is in range even when silent: 200
// becomes 128, -5 becomes 0.
Soundplayer::Soundplayer(int startVolume) {
    volume = startVolume < VOLUME_MIN   ? VOLUME_MIN
             : startVolume > VOLUME_MAX ? VOLUME_MAX
                                        : startVolume;
    // Without an audio device there is nothing to load into or play on; the
    // shell has said so once, and every call below is a quiet no-op.
    silent = Mix_QuerySpec(nullptr, nullptr, nullptr) == 0;
    if (silent) {
        return;
    }
    for (int id = 0; id < SFX_COUNT; ++id) {
        // The mixer closes the stream (freesrc 1), also when loading fails.
        effects[id] = Mix_LoadWAV_RW(SDL_RWFromFile(effectFiles[id].path, "rb"), 1);
        // A failed file leaves a null entry and loading goes on with the next effect.
        if (!effects[id]) {
            ErrorLog::Line("Unable to load WAV file: %s", SDL_GetError());
        }
    }
    // Set before the intro starts, so its first sample already has the saved volume.
    ApplyVolume();
    music = nullptr;
    PlayMusic(MUSIC_INTRO, -1);
}

Soundplayer::~Soundplayer() {
    if (music) {
        Mix_FreeMusic(music);
        music = nullptr;
    }
    // By reference, so the array entries themselves become null and Effect cannot return a freed
    // chunk.
    for (Mix_Chunk*& chunk : effects) {
        if (chunk) {
            Mix_FreeChunk(chunk);
            chunk = nullptr;
        }
    }
}

void Soundplayer::PlaySound(int id) {
    assert(id >= 0 && id < SFX_COUNT);
    if (silent) {
        return;
    }
    // Channel -1 takes the first free one, 0 means no repeats and the last -1 sets no time limit.
    // An effect that failed to load, or no free channel, gives -1 and a log line.
    if (Mix_PlayChannelTimed(-1, effects[id], 0, -1) < 0) {
        ErrorLog::Line("Unable to play the WAV file: %s", SDL_GetError());
    }
}

void Soundplayer::PlayMusic(int slot, int loops) {
    assert(slot >= 0 && slot < MUSIC_COUNT);
    if (silent) {
        return;
    }
    // The old track goes before the new one loads, so a failed load leaves no music. Asking for
    // the same slot again restarts it.
    if (music) {
        Mix_FreeMusic(music);  // also stops it
        music = nullptr;
    }
    music = Mix_LoadMUS(musicFiles[slot].path);
    if (!music) {
        ErrorLog::Line("ERROR, music not loaded...");
    }
    // The null test comes first to keep a missing track from Mix_PlayMusic; a failed load
    // therefore logs two lines, the second with SDL's reason.
    if (!music || Mix_PlayMusic(music, loops) < 0) {
        ErrorLog::Line("Unable to play music: %s", SDL_GetError());
    }
}

void Soundplayer::SetVolume(int newVolume) {
    // Going through the difference reuses the clamp: from 64, a request for 200 adds 136 and ends
    // at 128.
    ChangeVolume(newVolume - volume);
}

void Soundplayer::ChangeVolume(int delta) {
    volume += delta;
    if (volume > VOLUME_MAX) {
        volume = VOLUME_MAX;
    }
    if (volume < VOLUME_MIN) {
        volume = VOLUME_MIN;
    }
    ApplyVolume();
}

void Soundplayer::ApplyVolume() {
    if (silent) {
        return;  // the volume is still kept, for when it can be heard
    }
    // Each chunk carries its own volume, whereas the music volume belongs to the mixer and
    // outlasts a change of track.
    for (Mix_Chunk* chunk : effects) {
        if (chunk) {
            Mix_VolumeChunk(chunk, volume);
        }
    }
    Mix_VolumeMusic(volume);
}

const char* Soundplayer::EffectPath(int id) {
    assert(id >= 0 && id < SFX_COUNT);
    return effectFiles[id].path;
}

const char* Soundplayer::MusicPath(int slot) {
    assert(slot >= 0 && slot < MUSIC_COUNT);
    return musicFiles[slot].path;
}

Mix_Chunk* Soundplayer::Effect(int id) {
    assert(id >= 0 && id < SFX_COUNT);
    return effects[id];
}
