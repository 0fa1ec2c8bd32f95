// Which SDL 1.2 the game runs on, and starting it. Systems ship either the
// classic library or the one that implements the SDL 1.2 calls on SDL2; both
// run the game the same once started, but they bring up video differently and
// number a pad's buttons differently. The rules are pure functions of the
// version, the driver names and the environment's values, so they can be
// tested on whichever library the machine has.
#ifndef DUSKLICK_SDLLIBRARY_H
#define DUSKLICK_SDLLIBRARY_H

#include "SDL.h"

class SdlLibrary {
  public:
    // The variable with which the compatibility library hands pads over as
    // SDL2 game controllers, in SDL2's fixed button order.
    static const char* const CONTROLLER_HINT;

    // True for the compatibility library on SDL2: it calls itself 1.2.50 or
    // later, the classic library never went past 1.2.15.
    static bool IsOnSdl2(const SDL_version& linked);
    static bool IsOnSdl2();

    // Whether pads arrive in SDL2's game-controller order: only the
    // compatibility library does that, and only when hint (the value of
    // CONTROLLER_HINT, or null) turns it on, read as SDL2 reads a boolean hint.
    static bool PadInControllerOrder(const SDL_version& linked, const char* hint);
    static bool PadInControllerOrder();

    // A video driver that shows nothing (SDL2's offscreen or dummy) when the
    // player did not name it in asked (SDL_VIDEODRIVER, or null): the game
    // would then play on where nobody can see it.
    static bool IsUnaskedHeadlessDriver(const char* driver, const char* asked);

    // SDL_Init with the player's choice of video driver if there is one; else
    // on the compatibility library with SDL2's own choice, and on the classic
    // library with the first graphical driver that starts. Fails (-1, with
    // SDL's error set) when that leaves no display to show the game on.
    static int Init(Uint32 flags);
    // After a video mode is set: false, with SDL's error set, when the
    // library brought up a driver that shows nothing instead of a display.
    static bool HasDisplay();
};

#endif
