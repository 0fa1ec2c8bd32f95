#include "webcompat.h"

#include <emscripten.h>

#include "SDL_ttf.h"

namespace {

// The music is left out of the page's data (web/CMakeLists.txt): the player
// waits for the data before the first frame, and the music would be half of
// it. The browser's mixer plays a file it finds among the preloaded sounds
// as the <audio> element kept there, so an element streaming the file from
// beside the page is put under its name before the game can ask for it. It
// starts fetching at once, while the player is at "Click to start" and the
// splash; should the game ask sooner, the music starts as soon as enough of
// it has come.
struct StreamedMusic {
    StreamedMusic() {
        EM_ASM(
            {
                UTF8ToString($0).split(',').forEach(function(name) {
                    var audio = new Audio('assets/' + name);
                    audio.preload = 'auto';
                    Module['preloadedAudios']['/assets/' + name] = audio;
                });
            },
            DUSKLICK_WEB_STREAMED);
    }
};
const StreamedMusic streamedMusic;

// What a 16-bit screen keeps of a channel, n bits, widened back to eight
// the way SDL shows such a screen on a deeper display: low bits zero.
Uint8 widen(Uint8 value, int bits) {
    return static_cast<Uint8>(value >> (8 - bits) << (8 - bits));
}

}  // namespace

void WebCompat::ConvertPixel(const Uint8* in, Uint8* out) {
    const bool key = (in[0] >> 3) == 31 && (in[1] >> 2) == 0 && (in[2] >> 3) == 31;
    out[0] = widen(in[0], 5);
    out[1] = widen(in[1], 6);
    out[2] = widen(in[2], 5);
    out[3] = key ? 0 : 255;
}

SDL_Surface* WebCompat::DisplayFormat(SDL_Surface* source) {
    if (!source) {
        return nullptr;
    }
    // The browser's surfaces keep their pixels as RGBA bytes.
    SDL_Surface* converted = SDL_CreateRGBSurface(SDL_SWSURFACE, source->w, source->h, 32,
                                                  0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000);
    if (!converted) {
        return nullptr;
    }
    SDL_LockSurface(source);
    SDL_LockSurface(converted);
    for (int y = 0; y < source->h; ++y) {
        const Uint8* in = static_cast<const Uint8*>(source->pixels) + y * source->pitch;
        Uint8* out = static_cast<Uint8*>(converted->pixels) + y * converted->pitch;
        for (int x = 0; x < source->w; ++x) {
            ConvertPixel(in + 4 * x, out + 4 * x);
        }
    }
    SDL_UnlockSurface(converted);
    SDL_UnlockSurface(source);
    return converted;
}

extern "C" {

SDL_Surface* SDL_DisplayFormat(SDL_Surface* surface) {
    return WebCompat::DisplayFormat(surface);
}

// TTF_Init may be called again in the browser; nothing is ever left to quit.
int TTF_WasInit(void) {
    return 0;
}

// The page has no cursor of its own to replace: the canvas shows the browser's.
SDL_Cursor* SDL_CreateCursor(const Uint8*, const Uint8*, int, int, int, int) {
    return nullptr;
}
void SDL_SetCursor(SDL_Cursor*) {}
void SDL_FreeCursor(SDL_Cursor*) {}

}  // extern "C"
