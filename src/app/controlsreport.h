// The --show-controls tool: a window of its own (events arrive only for
// one) and, on standard output, the joysticks SDL finds and then a line for
// each button pressed, hat pushed and axis pushed past the point where the
// game takes it, until the window is closed. It tells a player which numbers
// to put in the settings file; the game itself is not started.
#ifndef DUSKLICK_CONTROLSREPORT_H
#define DUSKLICK_CONTROLSREPORT_H

#include <map>
#include <utility>

#include "SDL.h"

class ControlsReport {
  public:
    // The whole tool. Returns the exit status: 0 once the window is closed,
    // SdlSession::EXIT_SDL_INIT or GameWindow::EXIT_VIDEO_MODE (explained on
    // stderr) when SDL or the window cannot be had.
    static int Run();

    ControlsReport() = default;
    virtual ~ControlsReport();

    // Prints the event's line, if it has one; false for the window's close
    // request. An axis is reported once per push to a side, not for every
    // reading on the way.
    bool Report(const SDL_Event& event);

  private:
    void ReportAxis(const SDL_JoyAxisEvent& axis);

    // Which side each axis (joystick, axis) was last on: -1, 0 or +1.
    std::map<std::pair<int, int>, int> axisSide;
};

#endif
