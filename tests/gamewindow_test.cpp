// The window's layout rules; the windows themselves are opened in
// flow_test's DesktopTest through the shell.
#include "gamewindow.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "fillmap.h"

namespace {

// Asking for fullscreen is a request that ChooseLayout can turn down. If the desktop is narrower
// than SCREEN_WIDTH or lower than SCREEN_HEIGHT, even the plain 1x picture would be cut off, so
// the layout comes back windowed.
TEST(GameWindowLayout, FullscreenOnAScreenSmallerThanTheGamePlaysInAWindow) {
    struct Case {
        int scale, desktopW, desktopH;
    };
    // One side being short is enough: 320 x 239 lacks a single row, and 319 x 1080 a single column
    // despite its ample height. A larger factor or SCALE_AUTO must not get round the rule.
    const Case cases[] = {
        {1, 320, 200}, {1, 320, 239},  {1, 200, 150},
        {1, 640, 200}, {3, 319, 1080}, {Options::SCALE_AUTO, 640, 200},
    };
    for (const Case& c : cases) {
        const GameWindow::VideoLayout layout =
            GameWindow::ChooseLayout(c.scale, true, c.desktopW, c.desktopH);
        const std::string what = std::to_string(c.desktopW) + " x " + std::to_string(c.desktopH);
        EXPECT_FALSE(layout.fullscreen) << what;
        // Whatever the factor, the enlarged picture fits the window asked for.
        EXPECT_GE(layout.width, layout.x + SCREEN_WIDTH * layout.factor) << what;
        EXPECT_GE(layout.height, layout.y + SCREEN_HEIGHT * layout.factor) << what;
    }
    // The limit itself still counts as fitting: 320 x 240 holds the 1x picture exactly. The second
    // check shows that a large desktop never turns a windowed request into fullscreen.
    EXPECT_TRUE(GameWindow::ChooseLayout(1, true, 320, 240).fullscreen);
    EXPECT_FALSE(GameWindow::ChooseLayout(1, false, 1920, 1080).fullscreen);
}

// Which screens are filled and to what: the picture as large as its shape
// fits, centred; exact whole factors stay plain enlargements. The handheld
// port's fullscreen with no scale chosen fills where the whole factor would
// leave more than a fifth of the height black; the desktop's never does.
TEST(GameWindowLayout, FillChoosesTheLargestPictureOfTheGamesShape) {
    // The fields up to desktopH are the input, the rest the expected layout. Picture size and
    // width x height differ by the black borders: 480 x 320 gives a picture 320 * 4 / 3 = 427
    // wide, leaving 53 columns. The percentages in the labels compare picture areas: at 960 x 544,
    // 640 x 480 covers 78 % of 725 x 544.
    struct Case {
        const char* what;
        int scale;
        bool fullscreen, port;
        int desktopW, desktopH;
        bool fill;
        int factor, pictureW, pictureH, width, height, x, y;
    };
    // Unset is the value whose result depends on the port flag. At 480 x 320 the port fills with
    // 427 x 320, while the desktop keeps 320 x 240 with borders of 80 and 40, just as an explicit
    // integer scale does on both.
    const int unset = Options::SCALE_UNSET;
    const int fill = Options::SCALE_FILL;
    const int integer = Options::SCALE_INTEGER;
    // clang-format off
    const Case cases[] = {
        {"fill 480 x 320",          fill, true, false, 480, 320,    true, 1, 427, 320, 480, 320, 26, 0},
        {"fill 720 x 720",          fill, true, false, 720, 720,    true, 1, 720, 540, 720, 720, 0, 90},
        {"fill 960 x 544",          fill, true, false, 960, 544,    true, 1, 725, 544, 960, 544, 117, 0},
        {"fill 1920 x 1152",        fill, true, false, 1920, 1152,  true, 1, 1536, 1152, 1920, 1152, 192, 0},
        {"fill 640 x 480 is 2x",    fill, true, false, 640, 480,    false, 2, 640, 480, 640, 480, 0, 0},
        {"fill 1280 x 720 is 3x",   fill, true, false, 1280, 720,   false, 3, 960, 720, 1280, 720, 160, 0},
        {"fill full HD",            fill, true, false, 1920, 1080,  true, 1, 1440, 1080, 1920, 1080, 240, 0},
        {"port 480 x 320 fills",    unset, true, true, 480, 320,    true, 1, 427, 320, 480, 320, 26, 0},
        {"port 720 x 720 fills",    unset, true, true, 720, 720,    true, 1, 720, 540, 720, 720, 0, 90},
        {"port 960 x 544: 2x shows 78 %", unset, true, true, 960, 544, true, 1, 725, 544, 960, 544, 117, 0},
        {"port 1920 x 1152: 4x shows 69 %", unset, true, true, 1920, 1152, true, 1, 1536, 1152, 1920, 1152, 192, 0},
        {"port 1920 x 1080: 4x shows 79 %", unset, true, true, 1920, 1080, true, 1, 1440, 1080, 1920, 1080, 240, 0},
        {"port 800 x 480: 2x is all",  unset, true, true, 800, 480,    false, 2, 640, 480, 800, 480, 80, 0},
        {"port 640 x 480 exact",    unset, true, true, 640, 480,    false, 2, 640, 480, 640, 480, 0, 0},
        {"port 1280 x 720 exact",   unset, true, true, 1280, 720,   false, 3, 960, 720, 1280, 720, 160, 0},
        {"port, scale integer",     integer, true, true, 480, 320,  false, 1, 320, 240, 480, 320, 80, 40},
        {"desktop 480 x 320",       unset, true, false, 480, 320,   false, 1, 320, 240, 480, 320, 80, 40},
        {"desktop, scale integer",  integer, true, false, 720, 720, false, 2, 640, 480, 720, 720, 40, 120},
        {"a fill window",           fill, false, false, 1920, 1080, true, 1, 1312, 984, 1312, 984, 0, 0},
        {"a fill window, exact",    fill, false, false, 672, 576,   false, 2, 640, 480, 640, 480, 0, 0},
        {"a fill window, no room",  fill, false, false, 340, 300,   false, 1, 320, 240, 320, 240, 0, 0},
        {"integer windowed is 1x",  integer, false, true, 1920, 1080, false, 1, 320, 240, 320, 240, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        const GameWindow::VideoLayout got =
            GameWindow::ChooseLayout(c.scale, c.fullscreen, c.desktopW, c.desktopH, c.port);
        EXPECT_EQ(got.fill, c.fill) << c.what;
        // The request is kept in all these rows, since no desktop here is smaller than the game.
        EXPECT_EQ(got.fullscreen, c.fullscreen) << c.what;
        // A filled layout reports factor 1 whatever its real enlargement, so code that needs the
        // size on screen has to ask PictureWidth and PictureHeight, which hold for both kinds.
        EXPECT_EQ(got.factor, c.factor) << c.what;
        EXPECT_EQ(got.PictureWidth(), c.pictureW) << c.what;
        EXPECT_EQ(got.PictureHeight(), c.pictureH) << c.what;
        // For a fill in a window the window shrinks to the picture, so x and y are 0. On a 1080
        // high desktop it is 984 high, 96 less; 576 less 96 is 480, which is exactly 2x and
        // therefore no fill.
        EXPECT_EQ(got.width, c.width) << c.what;
        EXPECT_EQ(got.height, c.height) << c.what;
        // An odd remainder is rounded down: 53 spare columns put the picture at 26, with 27 left
        // on the right.
        EXPECT_EQ(got.x, c.x) << c.what;
        EXPECT_EQ(got.y, c.y) << c.what;
    }
}

// In a filled picture a pointer lands on the game pixel the window shows
// there: where the fill shows a game pixel alone, that pixel, and where it
// blends two, the one it shows more of.
TEST(GameWindowLayout, PointerPositionsLandOnWhatTheFillShows) {
    // Neither size is a whole multiple of the game's, so neighbouring game pixels get blended and
    // the mapping has to round.
    for (const auto& size : {std::make_pair(480, 320), std::make_pair(960, 544)}) {
        const GameWindow::VideoLayout layout =
            GameWindow::ChooseLayout(Options::SCALE_FILL, true, size.first, size.second);
        ASSERT_TRUE(layout.fill);
        View view;
        view.offsetX = layout.x;
        view.offsetY = layout.y;
        view.fillWidth = layout.fillWidth;
        view.fillHeight = layout.fillHeight;
        // The map works in picture coordinates starting at 0, whereas the view takes window
        // coordinates; hence the offsets added in the ToGame call below.
        const FillMap map(SCREEN_WIDTH, SCREEN_HEIGHT, layout.fillWidth, layout.fillHeight);
        // A step mixes the pixel at index with the following one, and next is the share of that
        // second pixel out of BLEND_STEPS. At three quarters the answer is index + 1, at one
        // quarter index.
        const auto shown = [](const FillMap::Step& step) {
            return step.index + (step.next > FillMap::BLEND_STEPS / 2 ? 1 : 0);
        };
        // Mismatches are counted and checked once per size, as 427 x 320 alone has 136640
        // positions that could each report a failure.
        int wrong = 0;
        for (int y = 0; y < map.Height(); ++y) {
            for (int x = 0; x < map.Width(); ++x) {
                const FillMap::Step column = map.Columns()[static_cast<size_t>(x)];
                const FillMap::Step row = map.Rows()[static_cast<size_t>(y)];
                if (column.next == FillMap::BLEND_STEPS / 2 ||
                    row.next == FillMap::BLEND_STEPS / 2) {
                    continue;  // half and half: either is right
                }
                int gx = -1;
                int gy = -1;
                const bool inside = view.ToGame(layout.x + x, layout.y + y, &gx, &gy);
                wrong += !inside || gx != shown(column) || gy != shown(row);
            }
        }
        EXPECT_EQ(wrong, 0) << size.first << " x " << size.second;
        int gx = 0;
        int gy = 0;
        // The picture's right and bottom edges are exclusive. At 480 x 320 the columns 26 to 452
        // belong to the game, so 25 and 453 must be refused, as must row 320.
        EXPECT_FALSE(view.ToGame(layout.x - 1, layout.y, &gx, &gy));
        EXPECT_FALSE(view.ToGame(layout.x + layout.fillWidth, layout.y, &gx, &gy));
        EXPECT_FALSE(view.ToGame(layout.x, layout.y + layout.fillHeight, &gx, &gy));
        EXPECT_FALSE(view.Identity());
    }
}

}  // namespace
