// Dusklick as a web page: the browser's host, a peer of the native one in
// src/main.cpp that drives the same Shell calls. The browser owns the loop
// and a page must never block, so the shell is driven from a main-loop
// callback: the splash and the black screen after it stay up for their
// times, then each callback runs a frame once the shell's 40 ms deadline
// has come, exactly as the native loop would after its sleep.
#include <emscripten.h>

#include "SDL.h"
#include "shell.h"
#include "testprobe.h"

namespace {

Shell* shell = nullptr;
PagePhase phase = PagePhase::SPLASH;
Uint32 phaseEnds = 0;

// Time's up for the screen on show, wrap-safe like the frame pacer.
bool reached(Uint32 now, Uint32 when) {
    return static_cast<Sint32>(now - when) >= 0;
}

void end(int status) {
    phase = PagePhase::ENDED;
    shell->Teardown();
    emscripten_cancel_main_loop();
    EM_ASM(
        {
            if (Module.onGameEnded)
                Module.onGameEnded($0);
        },
        status);
}

void callback() {
    const Uint32 now = SDL_GetTicks();
    switch (phase) {
        case PagePhase::SPLASH:
            if (reached(now, phaseEnds)) {
                shell->EndSplash();
                phase = PagePhase::BLACK;
                phaseEnds = now + shell->GetTiming().blackMs;
            }
            return;
        case PagePhase::BLACK:
            if (reached(now, phaseEnds)) {
                const int status = shell->StartupAfterSplash();
                if (status != 0) {
                    end(status);
                    return;
                }
                phase = PagePhase::PLAYING;
            }
            return;
        case PagePhase::PLAYING:
            if (!shell->NextFrameDue()) {
                return;
            }
            shell->StepFrame();
            shell->EndFrame();
            // A page has no process to end: the credits lead back to the
            // intro, with what was saved written out to the browser's storage.
            if (shell->QuitRequested()) {
                shell->ReturnToIntro();
                EM_ASM({
                    if (Module.keep)
                        Module.keep();
                });
            }
            return;
        case PagePhase::ENDED:
            return;
    }
}

}  // namespace

// The page's touch handler calls this as a finger lands, before it hands the
// game the finger as the mouse: the game then prompts for taps and shows no
// pointer.
extern "C" EMSCRIPTEN_KEEPALIVE void dusklick_note_touch() {
    if (shell && phase == PagePhase::PLAYING) {
        shell->NoteTouch();
    }
}

// The page calls this when it is hidden (another tab, a phone's home
// screen): a running level waits in its pause menu.
extern "C" EMSCRIPTEN_KEEPALIVE void dusklick_page_hidden() {
    if (shell && phase == PagePhase::PLAYING) {
        shell->PauseForAbsence();
    }
}

int main() {
    shell = new Shell();
    shell->SetKeepProgress(true);
    TestProbe::Watch(shell, &phase);
    const int status = shell->StartupToSplash();
    if (status != 0) {
        shell->Teardown();
        return status;
    }
    phaseEnds = SDL_GetTicks() + shell->GetTiming().splashMs;
    // The browser calls back at its own rate; the shell's deadline decides
    // which calls run a frame.
    emscripten_set_main_loop(callback, 0, 0);
    return 0;
}
