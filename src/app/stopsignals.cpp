#include "stopsignals.h"

namespace {

// The signal that asked the game to stop (SIGTERM, SIGINT, SIGHUP), or 0.
volatile sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int signal) {
    stopSignal = signal;
}

}  // namespace

StopSignals::~StopSignals() {
    Release();
}

void StopSignals::Catch() {
    // A reader that went away must not kill the game at its next line of
    // output; the write fails instead, and the game does not depend on it.
    signal(SIGPIPE, SIG_IGN);
    stopSignal = 0;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, &savedTerm);
    sigaction(SIGINT, &action, &savedInt);
    sigaction(SIGHUP, &action, &savedHup);
    caught = true;
}

void StopSignals::Release() {
    if (caught) {
        sigaction(SIGTERM, &savedTerm, nullptr);
        sigaction(SIGINT, &savedInt, nullptr);
        sigaction(SIGHUP, &savedHup, nullptr);
        caught = false;
    }
}

bool StopSignals::Requested() {
    return stopSignal != 0;
}

int StopSignals::Signal() {
    return stopSignal;
}

void StopSignals::WaitUnlessStopped(Uint32 ms) {
    const Uint32 step = 10;
    while (ms > 0 && !Requested()) {
        const Uint32 now = ms < step ? ms : step;
        SDL_Delay(now);
        ms -= now;
    }
}
