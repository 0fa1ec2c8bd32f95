// Dusklick: a night shift at an ice-cream stand.
#include <cstdio>
#include <string>

#include "options.h"
#include "shell.h"

int main(int argc, char** argv) {
    // The command line is read before SDL starts, so a bad one changes nothing.
    Options options;
    std::string problem;
    switch (options.Parse(argc, argv, &problem)) {
        case Options::PARSED_HELP:
            fputs(Options::Usage(), stdout);
            return 0;
        case Options::PARSED_ERROR:
            fprintf(stderr, "dusklick: %s\n%s", problem.c_str(), Options::Usage());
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
