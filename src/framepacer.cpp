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
    if (ticksAfter(now, frameDeadline) > 0) {
        frameDeadline = now;
    }
    return frameDeadline;
}

bool FramePacer::ShouldWait(Uint32 now) const {
    return ticksAfter(now, frameDeadline) < 0;
}
