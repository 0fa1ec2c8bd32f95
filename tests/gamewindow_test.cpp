// The window's layout rules; the windows themselves are opened in
// flow_test's DesktopTest through the shell.
#include "gamewindow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GameWindowLayout, FullscreenOnAScreenSmallerThanTheGamePlaysInAWindow) {
    struct Case {
        int scale, desktopW, desktopH;
    };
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
    EXPECT_TRUE(GameWindow::ChooseLayout(1, true, 320, 240).fullscreen);
    EXPECT_FALSE(GameWindow::ChooseLayout(1, false, 1920, 1080).fullscreen);
}

}  // namespace
