/*
 * Opens a plain SDL window and all joysticks, then turns joystick events into text lines until a
 * close request or a stop signal ends the loop. Run drives it: openWindow must succeed before
 * openSticks, and each polled event then passes through Report, which hands axis motion to
 * ReportAxis. The only state kept between events is the side each axis was last on, so one
 * ControlsReport has to serve the whole loop.
 */
#include "controlsreport.h"

#include <csignal>
#include <cstdio>
#include <vector>

#include "errorlog.h"
#include "gamewindow.h"
#include "input.h"
#include "screensize.h"
#include "sdllibrary.h"
#include "sdlsession.h"
#include "stopsignals.h"
#include "trace.h"

namespace {

// SDL and its window for the tool, with SDL quit again on failure; 0 or the exit status.
int openWindow() {
    if (SdlLibrary::Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        ErrorLog::Line("couldn't start SDL: %s", SDL_GetError());
        return SdlSession::EXIT_SDL_INIT;
    }
    SDL_Surface* window = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP, 0);
    SDL_WM_SetCaption("Dusklick: press the pad's buttons", nullptr);
    if (!window) {
        ErrorLog::Line("Couldn't set video mode: %s", SDL_GetError());
        SDL_Quit();
        return GameWindow::EXIT_VIDEO_MODE;
    }
    if (!SdlLibrary::HasDisplay()) {
        ErrorLog::Line("couldn't start SDL: %s", SDL_GetError());
        SDL_Quit();
        return SdlSession::EXIT_SDL_INIT;
    }
    if (SdlLibrary::PadInControllerOrder()) {
        ErrorLog::Line(
            "pads known to SDL2 report their buttons in its game-controller "
            "order (%s is on); set it to 0 to see a pad's own numbers",
            SdlLibrary::CONTROLLER_HINT);
    }
    return 0;
}

// Opens every joystick and lists them; a null entry for one that would not open.
std::vector<SDL_Joystick*> openSticks() {
    // Lets SDL queue events for the sticks opened below; without it SDL_PollEvent would bring none
    // from them.
    SDL_JoystickEventState(SDL_ENABLE);
    const int count = SDL_NumJoysticks();
    std::vector<SDL_Joystick*> sticks;
    Trace::Format("%d joystick%s\n", count, count == 1 ? "" : "s");
    for (int i = 0; i < count; ++i) {
        SDL_Joystick* stick = SDL_JoystickOpen(i);
        sticks.push_back(stick);
        // The name is looked up by index, so a stick that failed to open is still listed by name,
        // with zero counts.
        Trace::Format(
            "joystick %d: %s: %d buttons, %d axes, %d hats%s\n", i, SDL_JoystickName(i),
            stick ? SDL_JoystickNumButtons(stick) : 0, stick ? SDL_JoystickNumAxes(stick) : 0,
            stick ? SDL_JoystickNumHats(stick) : 0, i == 0 ? " (the one the game reads)" : "");
    }
    return sticks;
}

}  // namespace

int ControlsReport::Run() {
    const int status = openWindow();
    if (status != 0) {
        return status;
    }
    const std::vector<SDL_Joystick*> sticks = openSticks();
    Trace::Format("press buttons, push the stick and the d-pad; close the window to end\n");
    // Standard output into a pipe or file is buffered in blocks; flushing here and after each
    // round of events makes lines show up as they happen.
    fflush(stdout);
    // If the reader of a pipe goes away, writes now fail instead of killing the process, and the
    // clean-up after the loop still runs.
    signal(SIGPIPE, SIG_IGN);
    ControlsReport report;
    bool running = true;
    while (running) {
        SDL_Event event;
        // Empties the queue even after a close request, so events queued behind it are still
        // reported.
        while (SDL_PollEvent(&event)) {
            if (!report.Report(event)) {
                running = false;
            }
        }
        fflush(stdout);
        // SDL turns SIGINT and SIGTERM into the close request itself; a stop
        // signal a host caught ends the tool too.
        if (StopSignals::Requested()) {
            running = false;
        }
        SDL_Delay(10);
    }
    // Sticks are closed before SDL_Quit, which shuts down the joystick subsystem they belong to.
    for (SDL_Joystick* stick : sticks) {
        if (stick) {
            SDL_JoystickClose(stick);
        }
    }
    SDL_Quit();
    return 0;
}

ControlsReport::~ControlsReport() = default;

bool ControlsReport::Report(const SDL_Event& event) {
    switch (event.type) {
        case SDL_JOYBUTTONDOWN:
            Trace::Format("joystick %d: button %d\n", event.jbutton.which, event.jbutton.button);
            break;
        case SDL_JOYHATMOTION:
            // A hat let go sends a centred value, which gets no line. A diagonal sets two bits, so
            // up with right prints "hat 0: up right".
            if (event.jhat.value != SDL_HAT_CENTERED) {
                Trace::Format("joystick %d: hat %d:%s%s%s%s\n", event.jhat.which, event.jhat.hat,
                              event.jhat.value & SDL_HAT_UP ? " up" : "",
                              event.jhat.value & SDL_HAT_DOWN ? " down" : "",
                              event.jhat.value & SDL_HAT_LEFT ? " left" : "",
                              event.jhat.value & SDL_HAT_RIGHT ? " right" : "");
            }
            break;
        case SDL_JOYAXISMOTION:
            ReportAxis(event.jaxis);
            break;
        case SDL_QUIT:
            return false;
        default:
            break;
    }
    return true;
}

void ControlsReport::ReportAxis(const SDL_JoyAxisEvent& axis) {
    const int value = axis.value;
    const int side = value > Input::AXIS_FIRE ? 1 : value < -Input::AXIS_FIRE ? -1 : 0;
    // A new axis is inserted as 0, so its first push counts as leaving the centre.
    int& last = axisSide[{axis.which, axis.axis}];
    // Sides 0, 1, 1, 0, 1, -1 print +, + and -: holding is silent, while a jump straight across is
    // reported.
    if (side != 0 && side != last) {
        Trace::Format("joystick %d: axis %d %s\n", axis.which, axis.axis,
                      side > 0 ? "+ (right or down)" : "- (left or up)");
    }
    // Stored for the centre too, so that a second push to the same side prints again.
    last = side;
}
