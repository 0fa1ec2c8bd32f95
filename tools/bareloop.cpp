// The least a program like the game can do: a 320 x 240 16-bit SDL window
// filled and flipped 25 times a second, with the mixer open as the game opens
// it and, if a file is given, its music playing. tools/battery.py runs it
// beside the game and compares the two; it is the yardstick, not a game.
//
//     dusklick_bareloop [MUSIC.mp3]
//
// Each frame sleeps once, until the next 40 ms deadline. It runs until it is
// closed or sent SIGTERM.
#include <csignal>
#include <cstdio>

#include "SDL.h"
#include "SDL_mixer.h"
#include "soundplayer.h"

namespace {

volatile sig_atomic_t stop = 0;

void onSignal(int) {
    stop = 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) < 0) {
        fprintf(stderr, "bareloop: %s\n", SDL_GetError());
        return 1;
    }
    signal(SIGTERM, onSignal);
    signal(SIGINT, onSignal);
    SDL_Surface* screen = SDL_SetVideoMode(320, 240, 16, 0);
    if (!screen) {
        fprintf(stderr, "bareloop: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_WM_SetCaption("bareloop", nullptr);
    Mix_Music* music = nullptr;
    // The mixer as the game opens it (its figures only: none of the game runs here).
    if (Mix_OpenAudio(Soundplayer::AUDIO_RATE, Soundplayer::AUDIO_FORMAT,
                      Soundplayer::AUDIO_CHANNELS, Soundplayer::AUDIO_BUFFER) == 0 &&
        argc > 1) {
        music = Mix_LoadMUS(argv[1]);
        if (!music || Mix_PlayMusic(music, -1) < 0) {
            fprintf(stderr, "bareloop: %s: %s\n", argv[1], Mix_GetError());
        }
    }
    const Uint32 frameMs = 40;
    Uint32 deadline = SDL_GetTicks();
    Uint16 shade = 0;
    while (!stop) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                stop = 1;
            }
        }
        SDL_FillRect(screen, nullptr, shade);
        shade = static_cast<Uint16>(shade + 0x0841);
        SDL_Flip(screen);
        deadline += frameMs;
        const Uint32 now = SDL_GetTicks();
        const Sint32 left = static_cast<Sint32>(deadline - now);
        if (left > 0) {
            SDL_Delay(static_cast<Uint32>(left));
        } else {
            deadline = now;
        }
    }
    if (music) {
        Mix_HaltMusic();
        Mix_FreeMusic(music);
    }
    Mix_CloseAudio();
    SDL_Quit();
    return 0;
}
