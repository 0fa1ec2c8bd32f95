/*
 * Turns the command line into the public fields of Options and a result telling the caller whether
 * to play, print something or fail. Parse walks the arguments once, left to right, and hands each
 * scale value to ParseScale. Fields set before an early return keep their values, so only
 * PARSED_RUN means the whole line was read.
 */
#include "options.h"

#include <cstring>

Options::Options() = default;

Options::~Options() = default;

// Completes the sentence "--scale takes ..." in Parse. The range is spelled out here and in Usage,
// so both must change with SCALE_MIN and SCALE_MAX.
const char* const Options::SCALE_CHOICES =
    "a whole number from 1 to 8, \"auto\", \"fill\" or \"integer\"";

const char* Options::Usage() {
    return "usage: dusklick [--scale N | --scale auto | --scale fill | --scale integer]\n"
           "                [--fullscreen | --windowed] [--show-controls] [--version]\n"
           "                [--help]\n"
           "  --scale N        a window N times the game's 320 x 240 (N from 1 to 8)\n"
           "  --scale auto     the largest such window that fits the desktop\n"
           "  --scale fill     the largest 4:3 window that fits the desktop, whole factor or\n"
           "                   not, kept sharp; with --fullscreen, the screen filled so\n"
           "  --scale integer  whole factors only, fullscreen too\n"
           "  --fullscreen     the whole screen, the game as large as it fits, black borders\n"
           "  --windowed       a window this time, even if the settings say fullscreen\n"
           "  --show-controls  print what a pad's buttons, hat and axes report, to set\n"
           "                   them up in the settings file; close the window to end\n"
           "  --version        the game's version\n"
           "  --help           this text\n"
           "The same choices can be kept in $XDG_CONFIG_HOME/dusklick/settings.txt\n"
           "(\"scale 3\", \"scale auto\", \"scale fill\", \"fullscreen 1\"); the command line "
           "wins.\n";
}

bool Options::ParseScale(const std::string& text, int* scale) {
    if (text == "auto") {
        *scale = SCALE_AUTO;
        return true;
    }
    if (text == "fill") {
        *scale = SCALE_FILL;
        return true;
    }
    if (text == "integer") {
        *scale = SCALE_INTEGER;
        return true;
    }
    // Exactly one character, so "10" and "03" are refused. The bounds are compared as digits ('0'
    // + 8 is '8'), which holds only while SCALE_MAX is at most 9.
    if (text.size() == 1 && text[0] >= '0' + SCALE_MIN && text[0] <= '0' + SCALE_MAX) {
        *scale = text[0] - '0';
        return true;
    }
    // *scale is left untouched on failure.
    return false;
}

Options::Parsed Options::Parse(int argc, const char* const* argv, std::string* problem) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Returns at once: "--help --bogus" gives the help, "--bogus --help" an error.
        if (arg == "--help" || arg == "-h") {
            return PARSED_HELP;
        }
        if (arg == "--version") {
            return PARSED_VERSION;
        }
        if (arg == "--fullscreen" || arg == "--windowed") {
            fullscreen = arg == "--fullscreen";
            // Tells --windowed from neither option given, as fullscreen is false in both cases.
            fullscreenGiven = true;
        } else if (arg == "--show-controls") {
            showControls = true;
        } else if (arg == "--scale" || arg.compare(0, 8, "--scale=") == 0) {
            std::string value;
            if (arg == "--scale") {
                if (i + 1 >= argc) {
                    *problem = "--scale needs a value";
                    return PARSED_ERROR;
                }
                // The next argument is taken whatever it is: "--scale --windowed" fails as a bad
                // scale value.
                value = argv[++i];
            } else {
                value = arg.substr(8);
            }
            if (!ParseScale(value, &scale)) {
                *problem =
                    std::string("--scale takes ") + SCALE_CHOICES + ", not \"" + value + "\"";
                return PARSED_ERROR;
            }
        } else {
            *problem = "unknown option \"" + arg + "\"";
            return PARSED_ERROR;
        }
    }
    return PARSED_RUN;
}
