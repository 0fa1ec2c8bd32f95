// The mouse player's pointer. The system's own pointer stays hidden over the
// window (a pad or touch player must never see one); this one is drawn into
// the game's 320 x 240 picture, so that it is enlarged with it and as crisp
// as the rest of the art. It shows while the mouse is the device in use and
// has moved or clicked lately, and is taken out of the picture again once the
// frame is shown, since not every screen redraws all of its picture every
// frame.
#ifndef DUSKLICK_POINTER_H
#define DUSKLICK_POINTER_H

#include "SDL.h"
#include "input.h"

class Pointer {
  public:
    static const char* const PATH;
    // Three seconds at 25 frames a second without a move hide it, as the
    // mouse is then put down.
    static constexpr int IDLE_FRAMES = Input::MOUSE_IDLE_FRAMES;

    Pointer() = default;
    virtual ~Pointer();
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;

    // Loads the picture; without it the pointer is never drawn.
    void Load();
    void Free();

    // Once a frame, after its events: the device in use, whether the mouse
    // moved or clicked, and where it is in game pixels (its tip).
    void Update(InputDevice device, bool used, int x, int y);
    bool Visible() const { return visible; }
    int X() const { return x; }
    int Y() const { return y; }

    // Draws it into screen, keeping what it covers...
    void DrawOver(SDL_Surface* screen);
    // ...and puts that back, once the frame is shown.
    void Restore(SDL_Surface* screen);

  private:
    SDL_Surface* picture = nullptr;
    SDL_Surface* under = nullptr;  // what the pointer covers, while it is drawn
    SDL_Rect covered = {0, 0, 0, 0};
    bool drawn = false;
    bool visible = false;
    int idleFrames = 0;
    int x = 0;
    int y = 0;
};

#endif
