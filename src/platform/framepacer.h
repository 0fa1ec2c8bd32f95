// Keeps frames 40 ms apart against a running deadline. A late frame moves the
// deadline to the moment it ended, so the game slows down instead of running
// a burst of catch-up frames. Clock readings are handed in.
#ifndef DUSKLICK_FRAMEPACER_H
#define DUSKLICK_FRAMEPACER_H

#include "SDL.h"

class FramePacer {
  public:
    static constexpr Uint32 GAME_FRAME_MS = 40;
    static constexpr int FRAMES_PER_SECOND = 1000 / GAME_FRAME_MS;

    FramePacer();
    virtual ~FramePacer();

    void Start(Uint32 now);
    // Called when a frame's work is done; returns the tick at which the next
    // frame may begin (now itself when the frame overran).
    Uint32 EndFrame(Uint32 now);
    // True while now is still before the deadline. Safe across the 49-day
    // wrap of SDL's tick counter. A clock that went back (the deadline more
    // than a frame ahead) counts as an overrun: the deadline moves to now and
    // the next frame begins at once, so no wait is ever longer than a frame.
    bool ShouldWait(Uint32 now);

    // How long to sleep from now before looking at the clock again: all of
    // the time left, in one sleep, so that a handheld's processor rests for
    // the rest of the frame. 0 when the next frame may begin.
    Uint32 SleepStep(Uint32 now);
    // The shell's wait: reads clock() and calls sleep(ms) until the next frame
    // may begin. Returns how many sleeps it took.
    template <typename Clock, typename Sleep>
    int WaitForDeadline(Clock clock, Sleep sleep) {
        int sleeps = 0;
        for (Uint32 ms = SleepStep(clock()); ms > 0; ms = SleepStep(clock())) {
            sleep(ms);
            ++sleeps;
        }
        return sleeps;
    }

    Uint32 Deadline() const { return frameDeadline; }

  private:
    bool ClockWentBack(Uint32 now) const;

    Uint32 frameDeadline = 0;
};

#endif
