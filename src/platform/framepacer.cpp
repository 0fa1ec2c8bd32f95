#include "framepacer.h"

namespace {

// Signed distance from a to b on the wrapping tick counter.
Sint32 ticksAfter(Uint32 a, Uint32 b) {
    return static_cast<Sint32>(a - b);
}

}  // namespace

FramePacer::FramePacer() = default;

FramePacer::~FramePacer() = default;

void FramePacer::Start(Uint32 now) {
    frameDeadline = now;
}

Uint32 FramePacer::EndFrame(Uint32 now) {
    frameDeadline += GAME_FRAME_MS;
    if (ticksAfter(now, frameDeadline) > 0 || ClockWentBack(now)) {
        frameDeadline = now;
    }
    return frameDeadline;
}

bool FramePacer::ShouldWait(Uint32 now) {
    if (ClockWentBack(now)) {
        frameDeadline = now;
        return false;
    }
    return ticksAfter(now, frameDeadline) < 0;
}

Uint32 FramePacer::SleepStep(Uint32 now) {
    if (!ShouldWait(now)) {
        return 0;
    }
    // A sleep ends no earlier than asked, on the clock the ticks are read
    // from, and the ticks count whole milliseconds from below: a sleep of all
    // the time left cannot end before the deadline's tick. Waking a tick
    // early to step the last one would cost a second wake-up every frame and
    // start no frame sooner. Should a sleep end early all the same (a signal),
    // the caller asks again and sleeps what is left.
    return frameDeadline - now;
}

bool FramePacer::ClockWentBack(Uint32 now) const {
    // The deadline is never more than one frame ahead of a clock that only
    // runs forwards; if it is, the clock was set back (SDL's ticks follow the
    // wall clock here) and waiting for it would freeze the game.
    return ticksAfter(frameDeadline, now) > static_cast<Sint32>(GAME_FRAME_MS);
}
