// Dusklick: a night shift at an ice-cream stand. The native host: it reads
// the command line, then drives the shell's frames in a loop that sleeps
// between them, a peer of the browser's host in web/webmain.cpp.
#include <cstdio>
#include <string>

#include <unistd.h>

#include "controlsreport.h"
#include "errorlog.h"
#include "options.h"
#include "shell.h"

namespace {

// The game from start-up to tear-down. Returns the exit status: a failed
// start-up's, 128 + the signal's number when a stop signal ended the game
// (the shell's convention for a program a signal ended), else 0.
int play(const Options& options) {
    Shell shell;
    shell.SetKeepProgress(true);
    shell.SetOptions(options);
    const int status = shell.Startup();
    if (status != 0) {
        shell.Teardown();
        return status;
    }
    while (!shell.QuitRequested() && !Shell::StopRequested()) {
        shell.StepFrame();
        shell.WaitForNextFrame();
    }
    const int stoppedBy = Shell::StopSignal();
    shell.Teardown();
    return stoppedBy ? 128 + stoppedBy : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Read from a log while the game runs, the commentary has to arrive in
    // whole lines, not in blocks that end mid-sentence.
    if (!isatty(fileno(stdout))) {
        setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    }
    // The command line is read before SDL starts, so a bad one changes nothing.
    Options options;
    std::string problem;
    switch (options.Parse(argc, argv, &problem)) {
        case Options::PARSED_HELP:
            fputs(Options::Usage(), stdout);
            return 0;
        case Options::PARSED_VERSION:
            fputs("dusklick " DUSKLICK_VERSION "\n", stdout);
            return 0;
        case Options::PARSED_ERROR:
            ErrorLog::Line("%s", problem.c_str());
            ErrorLog::Verbatim(Options::Usage());
            return Options::EXIT_USAGE;
        case Options::PARSED_RUN:
            break;
    }
    if (options.showControls) {
        return ControlsReport::Run();
    }
    return play(options);
}
