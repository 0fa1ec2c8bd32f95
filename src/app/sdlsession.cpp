#include "sdlsession.h"

#include "errorlog.h"
#include "sdllibrary.h"

namespace {

void reportNoSdl() {
    ErrorLog::Line(
        "couldn't start SDL: %s. Run the game in a desktop session (DISPLAY "
        "set) or on a framebuffer console, or name a video driver in SDL_VIDEODRIVER",
        SDL_GetError());
}

}  // namespace

SdlSession::~SdlSession() {
    End();
}

bool SdlSession::Start() {
    if (SdlLibrary::Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        reportNoSdl();
        return false;
    }
    started = true;
    // After SDL_Init, which installs its own handlers for these signals.
    stopSignals.Catch();
    return true;
}

bool SdlSession::HasDisplay() const {
    if (!SdlLibrary::HasDisplay()) {
        reportNoSdl();
        return false;
    }
    return true;
}

void SdlSession::End() {
    // SDL's own handlers go back before SDL_Quit, which then removes them.
    stopSignals.Release();
    if (started) {
        SDL_Quit();
        started = false;
    }
}
