// The game's command line: how large its window is, fullscreen or not, and a
// mode that shows what a pad's buttons and axes report. Read before SDL starts.
#ifndef DUSKLICK_OPTIONS_H
#define DUSKLICK_OPTIONS_H

#include <string>

class Options {
  public:
    static constexpr int SCALE_MIN = 1;
    static constexpr int SCALE_MAX = 8;
    // The scale chosen by the desktop's size: the largest whole factor
    // whose window fits it with room for the window's decorations.
    static constexpr int SCALE_AUTO = 0;
    static constexpr int SCALE_UNSET = -1;
    // The largest 4:3 picture that fits the screen (fullscreen) or the
    // desktop (a window), whole factor or not, kept sharp (FillMap).
    static constexpr int SCALE_FILL = -2;
    // Whole factors only, also where the handheld port would fill: a window
    // as without a scale, fullscreen at the largest whole factor.
    static constexpr int SCALE_INTEGER = -3;
    // The exit status of a bad command line.
    static constexpr int EXIT_USAGE = 2;

    enum Parsed {
        PARSED_RUN,      // play the game
        PARSED_HELP,     // --help: print the usage on stdout, status 0
        PARSED_VERSION,  // --version: print the version on stdout, status 0
        PARSED_ERROR,    // print problem and the usage on stderr, status 2
    };

    Options();
    virtual ~Options();

    Parsed Parse(int argc, const char* const* argv, std::string* problem);
    static const char* Usage();

    // "auto", "fill", "integer" or 1..8 into SCALE_AUTO, SCALE_FILL,
    // SCALE_INTEGER or the factor; false for anything else.
    static bool ParseScale(const std::string& text, int* scale);
    // What ParseScale takes, for the messages about a wrong one.
    static const char* const SCALE_CHOICES;

    int scale = SCALE_UNSET;  // as given, or SCALE_UNSET
    // The last of --fullscreen and --windowed; either wins over the settings.
    bool fullscreen = false;
    bool fullscreenGiven = false;
    bool showControls = false;
};

#endif
