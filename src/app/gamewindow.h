// The window the game is shown in: the plain 320 x 240 one the game draws
// straight into, or a larger or fullscreen one the game's picture is
// enlarged into by a whole factor or filled into (Scaler), as the command
// line or the settings ask; its caption, the pointer hidden over it, and
// presenting each frame.
#ifndef DUSKLICK_GAMEWINDOW_H
#define DUSKLICK_GAMEWINDOW_H

#include "SDL.h"
#include "fillmap.h"
#include "input.h"
#include "options.h"
#include "screensize.h"
#include "settings.h"

class GameWindow {
  public:
    // The exit status of a start-up that could open no window at all.
    static constexpr int EXIT_VIDEO_MODE = -2;

    // The window the game's picture is shown in: its size, and the whole
    // factor (or the size it is filled to) and offset of the picture in it.
    struct VideoLayout {
        int width = SCREEN_WIDTH;
        int height = SCREEN_HEIGHT;
        int factor = 1;  // 1 when filled
        int x = 0;
        int y = 0;
        // False also when fullscreen was asked on a screen too small for
        // the game: it then plays in a window.
        bool fullscreen = false;
        // Filled to a size no whole factor gives (an exact one is a factor).
        bool fill = false;
        int fillWidth = 0;
        int fillHeight = 0;
        int PictureWidth() const { return fill ? fillWidth : SCREEN_WIDTH * factor; }
        int PictureHeight() const { return fill ? fillHeight : SCREEN_HEIGHT * factor; }
    };
    // The room a window's decorations (title bar, borders, a panel) take
    // from the desktop when the scale is chosen automatically.
    static constexpr int DECORATION_WIDTH = 32;
    static constexpr int DECORATION_HEIGHT = 96;
    // Fullscreen on the handheld port with no scale chosen fills the screen
    // where the largest whole factor shows less than this share of the
    // largest picture the screen can hold (480 x 320, 720 x 720, 960 x 544,
    // 1920 x 1152), and keeps the whole factor elsewhere (640 x 480 and
    // 1280 x 720 exactly). Measured by area: by height alone 960 x 544 would
    // keep 2x and two fifths of the screen black.
    static constexpr int FILL_BELOW_PERCENT = 80;
    // Whether this is the handheld port's build (DUSKLICK_HANDHELD_PORT).
    static bool HandheldPort();
    // scale: any of Options' SCALE_ values or 1..8; handheldPort: the
    // port's choice when none is made.
    static VideoLayout ChooseLayout(int scale, bool fullscreen, int desktopW, int desktopH,
                                    bool handheldPort = false);

    GameWindow() = default;
    virtual ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Opens the window the options ask for, or else the settings; a scaled
    // window that cannot be had falls back to the plain one, saying why on
    // stderr. False, reported, when not even that opens. SDL's video must
    // be up.
    bool Open(const Options& options, const Settings& settings);
    // Keeps the system's pointer from being drawn over the game; again
    // after a toggle, as fullscreen needs its own way.
    void HideCursor();
    // F11: fullscreen on or off. A scaled window is opened anew at the
    // other layout (windowed at scale, as the options and settings ask);
    // the game's picture stays the same surface. The plain window the game
    // draws straight into asks SDL to toggle it in place. False, said on
    // stderr, when nothing changed.
    bool ToggleFullscreen(int scale);
    // F11 as a player presses it: asked for, then made by MakeAskedToggle
    // once the last switch has settled. A switch takes the library a while
    // (SDL2 builds its window anew), and one asked for meanwhile only turns
    // what is wanted round, so a storm of presses makes one switch at a
    // time, never a pile of them, and ends where its count says. A switch
    // that fails is dropped, and said only the first time in a session.
    void AskToggle() { toggleAsked = !toggleAsked; }
    // Once a frame, before it is drawn. True when the window changed.
    bool MakeAskedToggle(int scale);
    // Frames a new window is shown before it may switch again.
    static constexpr int TOGGLE_SETTLE_FRAMES = 1;
    bool Fullscreen() const;
    // Shows the game's picture: flipped, or enlarged into the window first.
    void Present();
    // Frees what Open and HideCursor made and forgets the window, so that
    // the next Open chooses afresh; before SDL quits. Safe to call more than
    // once.
    void Close();

    // The game's 320 x 240 picture; in a scaled window, a surface of its own.
    SDL_Surface* Screen() const { return pScreen; }
    // The window's surface: the game's picture itself when not scaled.
    SDL_Surface* Surface() const { return pVideo ? pVideo : pScreen; }
    // Where the game's picture lies in the window.
    const View& GetView() const { return view; }

  private:
    // False when the plain window will do, or the scaled one cannot be had.
    bool OpenScaled(int scale, bool fullscreen);
    // The video mode a layout asks for, and whether the surface SDL gave
    // holds the enlarged picture at the layout's place.
    static SDL_Surface* SetMode(const VideoLayout& layout);
    static bool Fits(const SDL_Surface* video, const VideoLayout& layout);
    // The window's surface (pVideo) now shows layout: black borders, the view.
    void Adopt(const VideoLayout& layout);

    SDL_Surface* pScreen = nullptr;
    SDL_Surface* pVideo = nullptr;  // the window's surface when it is not pScreen
    bool fullscreenWindow = false;
    // A toggle could open neither window: the game draws on, unseen.
    bool windowLost = false;
    bool toggleAsked = false;
    int framesSinceToggle = TOGGLE_SETTLE_FRAMES;
    // A failed switch was explained already.
    bool toggleFailureSaid = false;
    // The desktop's size before any window was opened.
    int desktopW = SCREEN_WIDTH;
    int desktopH = SCREEN_HEIGHT;
    SDL_Cursor* pBlankCursor = nullptr;
    View view;
    // What the window shows now, and the tables of a filled picture.
    VideoLayout shown;
    FillMap fillMap;
};

#endif
