#include "gamewindow.h"

#include <algorithm>

#include "errorlog.h"
#include "scaler.h"
#include "sdllibrary.h"

GameWindow::~GameWindow() {
    Close();
}

bool GameWindow::HandheldPort() {
#if defined(DUSKLICK_HANDHELD_PORT)
    return true;
#else
    return false;
#endif
}

namespace {

// The largest rectangle of the picture's shape in width x height, to the
// nearest whole pixel.
void fitPicture(int width, int height, int* pictureW, int* pictureH) {
    if (width * SCREEN_HEIGHT >= height * SCREEN_WIDTH) {
        *pictureH = height;
        *pictureW = (2 * height * SCREEN_WIDTH + SCREEN_HEIGHT) / (2 * SCREEN_HEIGHT);
    } else {
        *pictureW = width;
        *pictureH = (2 * width * SCREEN_HEIGHT + SCREEN_WIDTH) / (2 * SCREEN_WIDTH);
    }
}

}  // namespace

GameWindow::VideoLayout GameWindow::ChooseLayout(int scale, bool fullscreen, int desktopW,
                                                 int desktopH, bool handheldPort) {
    VideoLayout layout;
    // A screen smaller than the game cannot show it whole at any factor.
    fullscreen = fullscreen && desktopW >= SCREEN_WIDTH && desktopH >= SCREEN_HEIGHT;
    layout.fullscreen = fullscreen;
    bool fill = scale == Options::SCALE_FILL;
    // Where a filled picture has to fit.
    int roomW = desktopW;
    int roomH = desktopH;
    if (fullscreen) {
        layout.width = desktopW;
        layout.height = desktopH;
        layout.factor = std::min(desktopW / SCREEN_WIDTH, desktopH / SCREEN_HEIGHT);
        if (scale == Options::SCALE_UNSET && handheldPort) {
            int pictureW = 0;
            int pictureH = 0;
            fitPicture(desktopW, desktopH, &pictureW, &pictureH);
            const long long percent = 100;
            const long long whole = static_cast<long long>(SCREEN_WIDTH) * layout.factor *
                                    SCREEN_HEIGHT * layout.factor;
            fill =
                whole * percent < FILL_BELOW_PERCENT * static_cast<long long>(pictureW) * pictureH;
        }
    } else if (fill) {
        roomW = desktopW - DECORATION_WIDTH;
        roomH = desktopH - DECORATION_HEIGHT;
    } else if (scale == Options::SCALE_AUTO) {
        // Room for the title bar, the borders and a panel.
        layout.factor = std::min((desktopW - DECORATION_WIDTH) / SCREEN_WIDTH,
                                 (desktopH - DECORATION_HEIGHT) / SCREEN_HEIGHT);
    } else if (scale >= Options::SCALE_MIN) {
        layout.factor = scale;
    }
    layout.factor = std::max(Options::SCALE_MIN, std::min(Options::SCALE_MAX, layout.factor));
    if (fill && roomW >= SCREEN_WIDTH && roomH >= SCREEN_HEIGHT) {
        int pictureW = 0;
        int pictureH = 0;
        fitPicture(roomW, roomH, &pictureW, &pictureH);
        const int whole = pictureW / SCREEN_WIDTH;
        if (pictureW == SCREEN_WIDTH * whole && pictureH == SCREEN_HEIGHT * whole &&
            whole <= Options::SCALE_MAX) {
            layout.factor = whole;  // exact: the plain enlargement shows the same
        } else {
            layout.factor = 1;
            layout.fill = true;
            layout.fillWidth = pictureW;
            layout.fillHeight = pictureH;
        }
    }
    if (!fullscreen) {
        layout.width = layout.PictureWidth();
        layout.height = layout.PictureHeight();
    }
    layout.x = std::max(0, (layout.width - layout.PictureWidth()) / 2);
    layout.y = std::max(0, (layout.height - layout.PictureHeight()) / 2);
    return layout;
}

bool GameWindow::Open(const Options& options, const Settings& settings) {
    const int scale = options.scale != Options::SCALE_UNSET ? options.scale : settings.Scale();
    const bool fullscreen = options.fullscreenGiven ? options.fullscreen : settings.Fullscreen();
    // Asked before a mode is set, this is the desktop's own size.
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    desktopW = info && info->current_w > 0 ? info->current_w : SCREEN_WIDTH;
    desktopH = info && info->current_h > 0 ? info->current_h : SCREEN_HEIGHT;
    if (!OpenScaled(scale, fullscreen)) {
        pScreen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP, 0);
        if (!pScreen) {
            ErrorLog::Line("Couldn't set video mode: %s", SDL_GetError());
            return false;
        }
    }
    SDL_WM_SetCaption("Dusklick", nullptr);
    return true;
}

bool GameWindow::OpenScaled(int scale, bool fullscreen) {
    if (!fullscreen &&
        (scale == 1 || scale == Options::SCALE_UNSET || scale == Options::SCALE_INTEGER)) {
        return false;  // the game draws straight into its window, as on a handheld
    }
    const VideoLayout layout = ChooseLayout(scale, fullscreen, desktopW, desktopH, HandheldPort());
    if (fullscreen && !layout.fullscreen) {
        ErrorLog::Line(
            "the screen (%d x %d) is smaller than the game's %d x %d; playing in a "
            "window",
            desktopW, desktopH, SCREEN_WIDTH, SCREEN_HEIGHT);
    }
    if (layout.factor == 1 && !layout.fill && !layout.fullscreen) {
        return false;
    }
    pVideo = SetMode(layout);
    if (!pVideo) {
        ErrorLog::Line("couldn't open a %d x %d %s (%s); using a 320 x 240 window", layout.width,
                       layout.height, layout.fullscreen ? "screen" : "window", SDL_GetError());
        return false;
    }
    const SDL_PixelFormat* format = pVideo->format;
    pScreen = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP,
                                   format->Rmask, format->Gmask, format->Bmask, 0);
    if (!pScreen || !Fits(pVideo, layout)) {
        ErrorLog::Line("couldn't scale the picture (%s); using a 320 x 240 window", SDL_GetError());
        if (pScreen) {
            SDL_FreeSurface(pScreen);
        }
        pScreen = nullptr;
        pVideo = nullptr;
        return false;
    }
    Adopt(layout);
    return true;
}

SDL_Surface* GameWindow::SetMode(const VideoLayout& layout) {
    return SDL_SetVideoMode(layout.width, layout.height, SCREEN_BPP,
                            layout.fullscreen ? SDL_FULLSCREEN : 0);
}

bool GameWindow::Fits(const SDL_Surface* video, const VideoLayout& layout) {
    // The enlarged picture must fit the surface SDL gave, whatever was asked.
    return video->format->BitsPerPixel == SCREEN_BPP &&
           video->w >= layout.x + layout.PictureWidth() &&
           video->h >= layout.y + layout.PictureHeight();
}

void GameWindow::Adopt(const VideoLayout& layout) {
    SDL_FillRect(pVideo, nullptr, 0);  // the borders stay black
    fullscreenWindow = layout.fullscreen;
    view = View();
    view.factor = layout.factor;
    view.offsetX = layout.x;
    view.offsetY = layout.y;
    if (layout.fill) {
        view.fillWidth = layout.fillWidth;
        view.fillHeight = layout.fillHeight;
        if (fillMap.Width() != layout.fillWidth || fillMap.Height() != layout.fillHeight) {
            fillMap = FillMap(SCREEN_WIDTH, SCREEN_HEIGHT, layout.fillWidth, layout.fillHeight);
        }
    }
    shown = layout;
}

void GameWindow::HideCursor() {
    if (pBlankCursor) {
        SDL_FreeCursor(pBlankCursor);
        pBlankCursor = nullptr;
    }
    if (Fullscreen()) {
        // A hidden cursor in a fullscreen (input-grabbing) window makes SDL
        // report the mouse in relative steps from the middle of the screen,
        // and a touch would land where the pointer never was: the cursor is
        // shown instead, as a picture with no pixels.
        static Uint8 none[8] = {};
        pBlankCursor = SDL_CreateCursor(none, none, 8, 8, 0, 0);
        if (pBlankCursor) {
            SDL_SetCursor(pBlankCursor);
        }
        SDL_ShowCursor(pBlankCursor ? SDL_ENABLE : SDL_DISABLE);
    } else {
        SDL_ShowCursor(SDL_DISABLE);
    }
}

bool GameWindow::Fullscreen() const {
    const SDL_Surface* window = Surface();
    return window && (window->flags & SDL_FULLSCREEN) != 0;
}

bool GameWindow::MakeAskedToggle(int scale) {
    if (!toggleAsked || framesSinceToggle < TOGGLE_SETTLE_FRAMES) {
        return false;
    }
    toggleAsked = false;
    framesSinceToggle = 0;
    return ToggleFullscreen(scale);
}

bool GameWindow::ToggleFullscreen(int scale) {
    if (!pScreen || windowLost) {
        return false;
    }
    // The first failure says why; the same press again is no news.
    const bool say = !toggleFailureSaid;
    if (!pVideo) {
        // Everything the game draws holds this very surface, so it cannot be
        // traded for another window's; the classic SDL's own toggle keeps
        // it. (The compatibility library's toggle leaves the window showing
        // a corner of the picture enlarged once it is windowed again.)
        if (!SdlLibrary::IsOnSdl2() && SDL_WM_ToggleFullScreen(pScreen)) {
            return true;
        }
        if (say) {
            ErrorLog::Line(
                "this window can't go fullscreen here; start the game with --fullscreen or "
                "--scale auto to have F11 switch");
        }
        toggleFailureSaid = true;
        return false;
    }
    const bool toFullscreen = !fullscreenWindow;
    VideoLayout layout = ChooseLayout(scale, toFullscreen, desktopW, desktopH, HandheldPort());
    if (toFullscreen && !layout.fullscreen) {
        if (say) {
            ErrorLog::Line("the screen (%d x %d) is smaller than the game's %d x %d", desktopW,
                           desktopH, SCREEN_WIDTH, SCREEN_HEIGHT);
        }
        toggleFailureSaid = true;
        return false;
    }
    const VideoLayout before = shown;
    SDL_Surface* video = SetMode(layout);
    if (!video || !Fits(video, layout)) {
        if (say) {
            ErrorLog::Line("couldn't open a %d x %d %s (%s); staying as it was", layout.width,
                           layout.height, layout.fullscreen ? "screen" : "window", SDL_GetError());
        }
        toggleFailureSaid = true;
        layout = before;
        video = SetMode(layout);
        if (!video) {
            // Not even the old window again: SDL keeps no window, and the
            // game draws on unseen until it ends.
            ErrorLog::Line("couldn't reopen the window: %s", SDL_GetError());
            pVideo = nullptr;
            windowLost = true;
            return false;
        }
    }
    pVideo = video;
    Adopt(layout);
    SDL_WM_SetCaption("Dusklick", nullptr);
    return true;
}

void GameWindow::Present() {
    framesSinceToggle = std::min(framesSinceToggle + 1, TOGGLE_SETTLE_FRAMES);
    if (windowLost) {
        return;
    }
    if (pVideo && shown.fill) {
        Scaler::PresentFill(pScreen, pVideo, fillMap, view.offsetX, view.offsetY);
        SDL_Flip(pVideo);
    } else if (pVideo) {
        Scaler::Present(pScreen, pVideo, view.factor, view.offsetX, view.offsetY);
        SDL_Flip(pVideo);
    } else {
        SDL_Flip(pScreen);
    }
}

void GameWindow::Close() {
    if (pBlankCursor) {
        SDL_FreeCursor(pBlankCursor);
        pBlankCursor = nullptr;
    }
    fullscreenWindow = false;
    view = View();
    shown = VideoLayout();
    if (pVideo || windowLost) {
        // The game's own surface is ours; the window's is SDL's, gone with SDL_Quit.
        SDL_FreeSurface(pScreen);
        pVideo = nullptr;
    }
    windowLost = false;
    toggleAsked = false;
    framesSinceToggle = TOGGLE_SETTLE_FRAMES;
    toggleFailureSaid = false;
    pScreen = nullptr;
}
