// Dusklick: a night shift at an ice-cream stand.
#include <cstdio>
#include <string>

#include <unistd.h>

#include "errorlog.h"
#include "options.h"
#include "shell.h"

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
        return Shell::ShowControls();
    }
    Shell shell;
    shell.SetKeepProgress(true);
    shell.SetOptions(options);
    return shell.Run();
}
