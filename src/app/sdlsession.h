// SDL for one run of the shell, from SDL_Init to SDL_Quit: started on the
// player's video driver or the first one that shows something (SdlLibrary
// chooses), the stop signals caught over SDL's own handlers, a display
// checked for once the window is open, and everything given back by End.
// SDL is quit there and only there, explicitly: the shell's Teardown (also
// run by its destructor) calls End on every path, a failed start-up
// included.
#ifndef DUSKLICK_SDLSESSION_H
#define DUSKLICK_SDLSESSION_H

#include "stopsignals.h"

class SdlSession {
  public:
    // The exit status of a start-up without a display to show the game on.
    static constexpr int EXIT_SDL_INIT = -1;

    SdlSession() = default;
    virtual ~SdlSession();
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;

    // Starts SDL's audio, video and joystick, then catches the stop
    // signals. False, with the cause and its fix on stderr, when SDL found
    // no display; SDL is then not running.
    bool Start();
    // After the video mode is set: false, reported like a failed Start, when
    // SDL brought up a driver that shows nothing (SDL2 may start its video
    // only with the mode).
    bool HasDisplay() const;
    // Gives the stop signals back, then quits SDL; nothing when not started,
    // so safe to call more than once. Every surface and cursor must be freed
    // before.
    void End();
    bool Started() const { return started; }

  private:
    StopSignals stopSignals;
    bool started = false;
};

#endif
