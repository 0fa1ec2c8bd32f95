// The command line and the window it asks for.
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell.h"

namespace {

// One row of the command line table. The last three fields are compared only when parsed is
// PARSED_RUN; in the other rows they are filler, so the 2 beside "--scale 2 --version" is not
// checked.
struct OptionsCase {
    std::vector<const char*> args;
    Options::Parsed parsed;
    int scale;
    bool fullscreen;
    bool showControls;
};

// The arguments after the program's name, as a shell would have split them.
Options::Parsed Parse(const std::vector<const char*>& args, Options* options,
                      std::string* problem) {
    // The program's name fills argv[0], so "--scale 3" arrives with a count of 3. Unlike the argv
    // of main, this array has no null pointer after its last element, so the parser has to stop at
    // the count.
    std::vector<const char*> argv = {"dusklick"};
    argv.insert(argv.end(), args.begin(), args.end());
    return options->Parse(static_cast<int>(argv.size()), argv.data(), problem);
}

// Labels a failing row. Each argument gets a space in front, so {"--scale", "3"} becomes " --scale
// 3" and the row without arguments gives an empty label.
std::string Joined(const std::vector<const char*>& args) {
    std::string line;
    for (const char* arg : args) {
        line += std::string(" ") + arg;
    }
    return line;
}

TEST(Options, CommandLines) {
    // What scale must still hold after a run whose arguments never mention --scale.
    const int unset = Options::SCALE_UNSET;
    // Order matters in the mixed rows: the first argument that settles the outcome wins, so
    // "--version --bogus" gives the version while "--bogus --version" is an error. Numbers are
    // accepted from 1 to 8, with 0 and 9 just outside. "22" and "fill2" catch a parser that stops
    // reading after a valid beginning.
    const OptionsCase cases[] = {
        {{}, Options::PARSED_RUN, unset, false, false},
        {{"--scale", "3"}, Options::PARSED_RUN, 3, false, false},
        {{"--scale=8"}, Options::PARSED_RUN, 8, false, false},
        {{"--scale", "1"}, Options::PARSED_RUN, 1, false, false},
        {{"--scale", "auto"}, Options::PARSED_RUN, Options::SCALE_AUTO, false, false},
        {{"--scale", "fill"}, Options::PARSED_RUN, Options::SCALE_FILL, false, false},
        {{"--scale=fill", "--fullscreen"}, Options::PARSED_RUN, Options::SCALE_FILL, true, false},
        {{"--scale", "integer"}, Options::PARSED_RUN, Options::SCALE_INTEGER, false, false},
        {{"--scale", "Fill"}, Options::PARSED_ERROR, unset, false, false},
        {{"--scale", "fill2"}, Options::PARSED_ERROR, unset, false, false},
        {{"--fullscreen", "--scale", "2"}, Options::PARSED_RUN, 2, true, false},
        {{"--windowed"}, Options::PARSED_RUN, unset, false, false},
        {{"--version"}, Options::PARSED_VERSION, unset, false, false},
        {{"--scale", "2", "--version"}, Options::PARSED_VERSION, 2, false, false},
        {{"--version", "--help"}, Options::PARSED_VERSION, unset, false, false},
        {{"--help", "--version"}, Options::PARSED_HELP, unset, false, false},
        {{"--version", "--bogus"}, Options::PARSED_VERSION, unset, false, false},
        {{"--bogus", "--version"}, Options::PARSED_ERROR, unset, false, false},
        {{"--version=1"}, Options::PARSED_ERROR, unset, false, false},
        {{"--show-controls"}, Options::PARSED_RUN, unset, false, true},
        {{"--help"}, Options::PARSED_HELP, unset, false, false},
        {{"--scale", "2", "-h"}, Options::PARSED_HELP, 2, false, false},
        {{"--scale", "0"}, Options::PARSED_ERROR, unset, false, false},
        {{"--scale", "9"}, Options::PARSED_ERROR, unset, false, false},
        {{"--scale", "x"}, Options::PARSED_ERROR, unset, false, false},
        {{"--scale", "22"}, Options::PARSED_ERROR, unset, false, false},
        {{"--scale", "-1"}, Options::PARSED_ERROR, unset, false, false},
        {{"--scale"}, Options::PARSED_ERROR, unset, false, false},
        {{"--scale="}, Options::PARSED_ERROR, unset, false, false},
        {{"--window"}, Options::PARSED_ERROR, unset, false, false},
        {{"3"}, Options::PARSED_ERROR, unset, false, false},
    };
    for (const OptionsCase& c : cases) {
        const std::string line = Joined(c.args);
        // Fresh for each row, so that no setting or message carries over from the row before.
        Options options;
        std::string problem;
        EXPECT_EQ(Parse(c.args, &options, &problem), c.parsed) << line;
        // Holds in both directions: an error must explain itself, and a run, version or help
        // result must leave the message empty.
        EXPECT_EQ(problem.empty(), c.parsed != Options::PARSED_ERROR) << line;
        if (c.parsed == Options::PARSED_RUN) {
            EXPECT_EQ(options.scale, c.scale) << line;
            EXPECT_EQ(options.fullscreen, c.fullscreen) << line;
            EXPECT_EQ(options.showControls, c.showControls) << line;
        }
    }
}

// Whether a fullscreen choice was made, and which: the last one given wins,
// and any one of them wins over the settings file.
TEST(Options, FullscreenOrWindowed) {
    // given tells an explicit --windowed from no choice at all, since fullscreen is false in both
    // cases.
    struct ChoiceCase {
        std::vector<const char*> args;
        bool given;
        bool fullscreen;
    };
    const ChoiceCase cases[] = {
        {{}, false, false},
        {{"--scale", "2"}, false, false},
        {{"--fullscreen"}, true, true},
        {{"--windowed"}, true, false},
        {{"--fullscreen", "--windowed"}, true, false},
        {{"--windowed", "--fullscreen"}, true, true},
        {{"--windowed", "--scale", "3", "--fullscreen", "--windowed"}, true, false},
    };
    for (const ChoiceCase& c : cases) {
        const std::string line = Joined(c.args);
        Options options;
        std::string problem;
        // An assertion rather than an expectation, because the flags of a command line that failed
        // to parse would mean nothing.
        ASSERT_EQ(Parse(c.args, &options, &problem), Options::PARSED_RUN) << line;
        EXPECT_EQ(options.fullscreenGiven, c.given) << line;
        EXPECT_EQ(options.fullscreen, c.fullscreen) << line;
    }
}

// The usage names every option the game takes.
TEST(Options, UsageNamesEveryOption) {
    const std::string usage = Options::Usage();
    // Looked up as literal text, so the spacing counts as well. The forms of --scale are listed
    // one by one because finding one says nothing about the others.
    for (const char* option :
         {"--scale N", "--scale auto", "--scale fill", "--scale integer", "--fullscreen",
          "--windowed", "--show-controls", "--version", "--help"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

TEST(Options, WindowLayouts) {
    // In a window, width and height are the 320 x 240 game times the factor. In fullscreen they
    // are the whole desktop, and x and y are the borders that centre the picture in it.
    struct LayoutCase {
        const char* what;
        int scale;
        bool fullscreen;
        int desktopW, desktopH;
        Shell::VideoLayout layout;  // width, height, factor, x, y
    };
    // Fullscreen takes the largest whole factor that fits and ignores the scale asked for: 1920 x
    // 1080 allows 6 across but 4 down, so 4, with borders (1920 - 1280) / 2 = 320 and (1080 - 960)
    // / 2 = 60. Auto in a window also wants room to spare: 3x is 720 high and would fit into 768,
    // yet 2 is expected. A scale given as a number is kept even when the window outgrows the
    // desktop.
    const LayoutCase cases[] = {
        {"scale 3", 3, false, 1920, 1080, {960, 720, 3, 0, 0}},
        {"scale 8 even past the desktop", 8, false, 1024, 768, {2560, 1920, 8, 0, 0}},
        {"auto on full HD", Options::SCALE_AUTO, false, 1920, 1080, {1280, 960, 4, 0, 0}},
        {"auto on 1366 x 768: 3x would not leave room",
         Options::SCALE_AUTO,
         false,
         1366,
         768,
         {640, 480, 2, 0, 0}},
        {"auto on a 4K screen stops at 8",
         Options::SCALE_AUTO,
         false,
         3840,
         2160,
         {2560, 1920, 8, 0, 0}},
        {"auto on a tiny desktop is 1", Options::SCALE_AUTO, false, 320, 240, {320, 240, 1, 0, 0}},
        {"fullscreen 1280 x 1024", 1, true, 1280, 1024, {1280, 1024, 4, 0, 32}},
        {"fullscreen full HD", 3, true, 1920, 1080, {1920, 1080, 4, 320, 60}},
        {"fullscreen 800 x 600", 1, true, 800, 600, {800, 600, 2, 80, 60}},
    };
    for (const LayoutCase& c : cases) {
        // The desktop size is passed in, so the rows do not depend on the screen the test runs on.
        const Shell::VideoLayout got =
            Shell::ChooseLayout(c.scale, c.fullscreen, c.desktopW, c.desktopH);
        EXPECT_EQ(got.width, c.layout.width) << c.what;
        EXPECT_EQ(got.height, c.layout.height) << c.what;
        EXPECT_EQ(got.factor, c.layout.factor) << c.what;
        EXPECT_EQ(got.x, c.layout.x) << c.what;
        EXPECT_EQ(got.y, c.layout.y) << c.what;
    }
}

// Where a pointer lands in the game at every factor, borders included.
TEST(Options, PointerPositionsMapToGamePixels) {
    // The view holds the factor, then the left and top borders; wx and wy are window pixels, x and
    // y game pixels. Where inside is false, x and y are filler.
    struct MapCase {
        View view;
        int wx, wy;
        bool inside;
        int x, y;
    };
    // The border comes off before the division, which rounds down: with {4, 0, 32}, the point
    // 1279, 991 gives 1279 / 4 = 319 and (991 - 32) / 4 = 239, the last game pixel. The rows one
    // pixel before a border matter because (31 - 32) / 4 is 0 in integer division, so a range
    // check on the quotient alone would take that point for row 0.
    const MapCase cases[] = {
        {{1, 0, 0}, 0, 0, true, 0, 0},
        {{1, 0, 0}, 319, 239, true, 319, 239},
        {{2, 0, 0}, 1, 1, true, 0, 0},
        {{2, 0, 0}, 2, 3, true, 1, 1},
        {{2, 0, 0}, 639, 479, true, 319, 239},
        {{2, 0, 0}, 640, 10, false, 0, 0},
        {{3, 0, 0}, 180, 360, true, 60, 120},
        {{3, 0, 0}, 959, 719, true, 319, 239},
        {{4, 0, 32}, 100, 31, false, 0, 0},  // the top border
        {{4, 0, 32}, 100, 32, true, 25, 0},
        {{4, 0, 32}, 1279, 991, true, 319, 239},
        {{4, 0, 32}, 640, 992, false, 0, 0},  // the bottom border
        {{4, 320, 60}, 319, 500, false, 0, 0},
        {{4, 320, 60}, 320, 60, true, 0, 0},
        {{4, 320, 60}, 1599, 1019, true, 319, 239},
        {{4, 320, 60}, 1600, 500, false, 0, 0},
        {{8, 0, 0}, 2559, 1919, true, 319, 239},
    };
    for (const MapCase& c : cases) {
        // No row expects -5, so a ToGame that returns true without writing the position fails the
        // comparisons below.
        int x = -5;
        int y = -5;
        EXPECT_EQ(c.view.ToGame(c.wx, c.wy, &x, &y), c.inside)
            << c.view.factor << "x at " << c.wx << "," << c.wy;
        // For a point outside, only the return value is checked, not what x and y hold afterwards.
        if (c.inside) {
            EXPECT_EQ(x, c.x) << c.view.factor << "x at " << c.wx << "," << c.wy;
            EXPECT_EQ(y, c.y) << c.view.factor << "x at " << c.wx << "," << c.wy;
        }
    }
}

}  // namespace
