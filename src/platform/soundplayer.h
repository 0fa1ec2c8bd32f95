// The game's sound effects and music, and the one volume both follow.
#ifndef DUSKLICK_SOUNDPLAYER_H
#define DUSKLICK_SOUNDPLAYER_H

#include "SDL_mixer.h"

enum SoundEffect {
    SFX_PICKUP_PRODUCT = 0,
    SFX_PRODUCT_COOKED1 = 1,
    SFX_WRONG = 2,
    SFX_CUSTOMER_LEAVES = 3,
    SFX_MACHINE_ACTIVATED = 4,
    SFX_SERVED_CORRECTLY = 5,
    SFX_TAKE_ORDER = 6,
    SFX_TIME_OUT = 7,
    SFX_GOAL_BEFORE_TIMEOUT = 8,
    SFX_MACHINE_UI_APPEARS = 9,
    SFX_POPUP = 10,
    SFX_PRODUCT_COOKED2 = 11,
    SFX_SERVED_WRONG = 12,
    SFX_TAKE_ORDER_SHORTER = 13,
    SFX_COUNT = 14,
};

enum MusicSlot {
    MUSIC_WORLD0 = 0,
    MUSIC_WORLD1 = 1,
    MUSIC_WORLD2 = 2,
    MUSIC_WORLD3 = 3,
    MUSIC_INTRO = 4,
    MUSIC_LOST = 5,
    MUSIC_COUNT = 6,
};

// There is one sound player for the whole run. It plays on the audio device
// that is open (Mix_OpenAudio) when it is made, for its whole life; made
// without one, it stays silent and every call does nothing but keep the volume.
class Soundplayer {
  public:
    static constexpr int VOLUME_START = 64;

    // The audio device as the game opens it. Every effect and track is made
    // in this format (tools/sndgen.cpp, tools/make_sounds.sh), so the mixer
    // never has to convert one.
    static constexpr int AUDIO_RATE = 22050;
    static constexpr Uint16 AUDIO_FORMAT = AUDIO_S16LSB;
    static constexpr int AUDIO_CHANNELS = 1;
    static constexpr int AUDIO_BUFFER = 1024;

    // Opens the audio device in that format: Mix_OpenAudio's result, 0 when it opened.
    static int OpenAudio();

    // Loads every effect and starts the intro music, looping, at the given
    // volume (a saved setting) from its first sample.
    explicit Soundplayer(int startVolume = VOLUME_START);
    virtual ~Soundplayer();
    Soundplayer(const Soundplayer&) = delete;
    Soundplayer& operator=(const Soundplayer&) = delete;

    // Plays an effect once on the first free mixing channel.
    void PlaySound(int id);
    // Loads the slot's track and plays it, replacing whatever music plays.
    // loops: -1 repeats without end, 1 plays once.
    void PlayMusic(int slot, int loops);
    // Changes the volume of effects and music alike, kept within 0..128.
    void ChangeVolume(int delta);
    // Sets the volume outright (a saved setting), kept within 0..128.
    void SetVolume(int newVolume);

    int GetVolume() const { return volume; }
    bool IsSilent() const { return silent; }

    static const char* EffectPath(int id);
    static const char* MusicPath(int slot);
    // The loaded effect, or null when its file failed to load.
    static Mix_Chunk* Effect(int id);

  private:
    void ApplyVolume();

    int volume = VOLUME_START;
    bool silent = false;
};

#endif
