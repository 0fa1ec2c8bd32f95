// What the browser's SDL 1.2 lacks or does otherwise than the real one in
// what the player sees, made good for the web page (built into it only):
// its screen is 32-bit and it ignores colour keys, so pictures are converted
// as the game's 16-bit screen shows them, the key colour turned transparent;
// and it lacks SDL_DisplayFormat, TTF_WasInit and the cursor calls, defined
// here. The music, served beside the page instead of in its data, is handed
// to the mixer as a streaming <audio> element (webcompat.cpp).
#ifndef DUSKLICK_WEBCOMPAT_H
#define DUSKLICK_WEBCOMPAT_H

#include "SDL.h"

class WebCompat {
  public:
    // A new 32-bit picture with alpha: each colour cut to 5-6-5 bits as a 16-bit
    // screen keeps it, and every pixel that rounds
    // to the key colour (magenta) transparent. Null when source is null or
    // no surface can be made.
    static SDL_Surface* DisplayFormat(SDL_Surface* source);
    // One RGBA pixel (bytes in that order) as above.
    static void ConvertPixel(const Uint8* in, Uint8* out);
};

#endif
