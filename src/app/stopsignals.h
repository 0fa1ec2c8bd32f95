// The stop signals: SIGTERM, SIGINT and SIGHUP (a closed terminal or
// session) end the game at the end of its frame, saving as it ends, where
// SDL's own handlers would turn them into a window-close request (the
// credits, waiting for a tap, so that a logout or a Ctrl-C would never end
// the game). Caught once SDL has started, given back before it quits.
#ifndef DUSKLICK_STOPSIGNALS_H
#define DUSKLICK_STOPSIGNALS_H

#include <csignal>

#include "SDL.h"

class StopSignals {
  public:
    StopSignals() = default;
    virtual ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Installs the handlers over whatever was there (SDL's, after SDL_Init)
    // and forgets any signal from before. SIGPIPE is ignored from here on: a
    // reader of the commentary that went away must not end the game.
    void Catch();
    // Puts back the handlers Catch found; safe to call more than once.
    void Release();

    // Whether a stop signal arrived since the last Catch, and which (0: none).
    static bool Requested();
    static int Signal();
    // Sleeps ms milliseconds, but not past a stop signal.
    static void WaitUnlessStopped(Uint32 ms);

  private:
    bool caught = false;
    struct sigaction savedTerm = {};
    struct sigaction savedInt = {};
    struct sigaction savedHup = {};
};

#endif
