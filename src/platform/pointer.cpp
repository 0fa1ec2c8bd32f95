/*
 * Paints the mouse pointer into the frame and takes it out again. Update decides from the frame's
 * input whether and where it shows; DrawOver saves the pixels beneath before painting, and Restore
 * copies them back. A Restore must come between two DrawOver calls, or the saved pixels would
 * contain the pointer itself.
 */
#include "pointer.h"

#include "graphics.h"

const char* const Pointer::PATH = "./assets/osd/pointer.bmp";

Pointer::~Pointer() {
    Free();
}

void Pointer::Load() {
    if (!picture) {
        picture = loadImage(PATH);
    }
}

void Pointer::Free() {
    if (picture) {
        SDL_FreeSurface(picture);
        picture = nullptr;
    }
    if (under) {
        SDL_FreeSurface(under);
        under = nullptr;
    }
    // With the saved pixels gone, a later Restore must find nothing to put back.
    drawn = false;
    visible = false;
}

void Pointer::Update(InputDevice device, bool used, int newX, int newY) {
    if (device != INPUT_DEVICE_MOUSE) {
        // The pad, the keyboard or a finger took over: gone at once.
        visible = false;
        // Coming back to the mouse is not enough to show it: that takes a move or click.
        return;
    }
    if (used) {
        idleFrames = 0;
        visible = true;
        x = newX;
        y = newY;
    } else if (visible && ++idleFrames >= IDLE_FRAMES) {
        visible = false;
    }
}

void Pointer::DrawOver(SDL_Surface* screen) {
    if (!visible || !picture || !screen || x < 0 || y < 0) {
        return;
    }
    if (!under || under->w != picture->w || under->h != picture->h ||
        under->format->BitsPerPixel != screen->format->BitsPerPixel) {
        if (under) {
            SDL_FreeSurface(under);
        }
        const SDL_PixelFormat* format = screen->format;
        under = SDL_CreateRGBSurface(SDL_SWSURFACE, picture->w, picture->h, format->BitsPerPixel,
                                     format->Rmask, format->Gmask, format->Bmask, format->Amask);
        if (!under) {
            return;
        }
    }
    SDL_Rect from = {static_cast<Sint16>(x), static_cast<Sint16>(y),
                     static_cast<Uint16>(picture->w), static_cast<Uint16>(picture->h)};
    SDL_Rect to = {0, 0, 0, 0};
    // Near the right or bottom edge only the part on the screen is kept.
    if (SDL_BlitSurface(screen, &from, under, &to) != 0) {
        return;
    }
    // The blit wrote the clipped size into to: a picture 16 wide at x 310 on a screen 320 wide
    // leaves w at 10.
    covered = {static_cast<Sint16>(x), static_cast<Sint16>(y), to.w, to.h};
    blitPicture(picture, screen, x, y);
    drawn = true;
}

void Pointer::Restore(SDL_Surface* screen) {
    if (!drawn || !screen) {
        return;
    }
    // A second call before the next DrawOver then does nothing, rather than paste old pixels over
    // a newer frame.
    drawn = false;
    SDL_Rect from = {0, 0, covered.w, covered.h};
    SDL_Rect to = covered;
    SDL_BlitSurface(under, &from, screen, &to);
}
