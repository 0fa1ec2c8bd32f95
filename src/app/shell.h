// The program's spine: start-up, the 40 ms frame loop, the intro menu and
// tear-down. SDL's devices are reached only here and in the drawing and sound
// units; the rules for input and pacing live in Input and FramePacer.
#ifndef DUSKLICK_SHELL_H
#define DUSKLICK_SHELL_H

#include <csignal>

#include "SDL.h"
#include "framepacer.h"
#include "input.h"
#include "options.h"
#include "progress.h"
#include "screensize.h"
#include "screenstate.h"
#include "settings.h"

class Soundplayer;
class Gameengine;
class Popup;

// The pictures the shell loads at start-up, in load order.
enum ShellPicture {
    SHELL_PICTURE_INTRO = 0,
    SHELL_PICTURE_BACKDROP = 1,
    SHELL_PICTURE_PLAY_HIGHLIGHT = 2,
    SHELL_PICTURE_QUIT_HIGHLIGHT = 3,
    SHELL_PICTURE_LEVEL_SIGN = 4,  // under the menu board, once a second level is reached
    SHELL_PICTURE_COUNT = 5,
};

// The two intro entries: where a touch chooses them and where their highlight goes.
struct IntroButton {
    int choice;
    int left, right, top, bottom;  // touch box, inclusive
    ShellPicture highlight;
    int highlightX, highlightY;
};

const int INTRO_CHOICE_PLAY = 0;
const int INTRO_CHOICE_QUIT = 1;
extern const IntroButton introButtons[2];

// The sign under the menu board that shows and steps the level Play starts,
// once the player has reached more than the first: "Level N" between two
// arrows a touch steps it by.
struct LevelSign {
    int x, y;         // where the sign picture goes
    int textCentreX;  // "Level N" is centred on this column
    int textY;
    int red, green, blue;
};
struct LevelArrow {
    int step;                      // -1 or +1
    int left, right, top, bottom;  // touch box, inclusive
};
extern const LevelSign levelSign;
extern const LevelArrow levelArrows[2];

class Shell {
  public:
    // Exit statuses of a failed start-up.
    static constexpr int EXIT_SDL_INIT = -1;
    static constexpr int EXIT_VIDEO_MODE = -2;
    static constexpr int EXIT_INTRO_PICTURE = -4;

    static const char* const SPLASH_PATH;
    static const char* PicturePath(int picture);

    // How long the splash and the black screen after it stay up.
    struct Timing {
        Uint32 splashMs = 2000;
        Uint32 blackMs = 1000;
    };

    Shell();
    explicit Shell(const Timing& timing);
    virtual ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // The whole program: start-up, the frame loop, tear-down. Returns the exit status.
    int Run();

    // Brings everything up. Returns 0 when the frame loop may start, otherwise
    // the exit status; each failure is explained on stderr. Without an audio
    // device the game plays silently.
    int Startup();
    // Startup in its three steps, for a host that must not block while the
    // splash is up (a browser's main loop): StartupToSplash shows the splash,
    // EndSplash blacks it out after timing.splashMs, StartupAfterSplash does
    // the rest after timing.blackMs. Startup is the three with those waits.
    int StartupToSplash();
    void EndSplash();
    int StartupAfterSplash();
    const Timing& GetTiming() const { return timing; }
    // One frame without the wait: input, the current screen, flip.
    void StepFrame();
    // Sleeps until the next frame is due, in one sleep.
    void WaitForNextFrame();
    // WaitForNextFrame in two halves, for a host whose loop calls back
    // rather than sleeps: the frame's end, and whether the next may begin.
    void EndFrame();
    bool NextFrameDue();
    // Releases what Startup made; safe to call more than once.
    void Teardown();

    // SIGTERM, SIGINT and SIGHUP (a closed terminal or session) end the game
    // at the end of the frame, saving as it ends (Run returns 128 + the
    // signal's number) instead of asking for the credits; these
    // tell whether one arrived since Startup, and which.
    static bool StopRequested();
    static int StopSignal();

    // Whether progress and settings are read at start-up and kept for the
    // next run (the player's files under the XDG folders). Off unless asked
    // for: the game's main asks, tests and tools play without them.
    void SetKeepProgress(bool on) { keepProgress = on; }
    // The command line's choices of window; they win over the settings file.
    void SetOptions(const Options& newOptions) { options = newOptions; }

    // The window the game's picture is shown in: its size, and the whole
    // factor and offset of the picture in it.
    struct VideoLayout {
        int width = SCREEN_WIDTH;
        int height = SCREEN_HEIGHT;
        int factor = 1;
        int x = 0;
        int y = 0;
        // False also when fullscreen was asked on a screen too small for
        // the game: it then plays in a window.
        bool fullscreen = false;
    };
    // The room a window's decorations (title bar, borders, a panel) take
    // from the desktop when the scale is chosen automatically.
    static constexpr int DECORATION_WIDTH = 32;
    static constexpr int DECORATION_HEIGHT = 96;
    // scale: Options::SCALE_AUTO or 1..8.
    static VideoLayout ChooseLayout(int scale, bool fullscreen, int desktopW, int desktopH);

    // Prints what a pad's buttons, hat and axes report until the window is closed.
    static int ShowControls();
    // Writes progress and settings that changed; Teardown and every change
    // of screen do this, never a running level's frames.
    void SaveChanges();

    // StepFrame in steps, so that tests and tools can hand in scripted events
    // and stick readings: BeginInput, any number of FeedEvent, HandleStick,
    // FinishFrame. PollEvents is BeginInput plus every event SDL has queued.
    void PollEvents();
    void BeginInput();
    void FeedEvent(const SDL_Event& event);
    void HandleStick(Sint16 axisX, Sint16 axisY);
    void FinishFrame();

    // The level the next Play starts with: the number in the start-level
    // file when it holds one in 0..19, else current. Only a regular file is
    // read, and only its first START_LEVEL_MAX_BYTES bytes (a number needs a
    // few); a UTF-8 byte-order mark before the number is skipped.
    static int ReadStartLevel(const char* path, int current);
    static constexpr size_t START_LEVEL_MAX_BYTES = 4096;
    static const char* const START_LEVEL_PATH;

    ScreenState GetScreenState() const { return screenState; }
    int GetIntroChoice() const { return introChoice; }
    bool QuitRequested() const { return quitRequested; }
    const Input& GetInput() const { return input; }
    // The game's 320 x 240 picture; in a scaled window, the window's surface.
    SDL_Surface* GetScreen() const { return pScreen; }
    SDL_Surface* GetWindowSurface() const { return pVideo ? pVideo : pScreen; }
    const View& GetView() const { return view; }
    Soundplayer* GetSoundplayer() const { return pSoundplayer; }
    Gameengine* GetGameengine() const { return pGameengine; }
    Popup* GetPopup() const { return pPopup; }
    int GetSelectedLevel() const { return selectedLevel; }
    const Progress& GetProgress() const { return progress; }
    const Settings& GetSettings() const { return settings; }

  private:
    void CatchStopSignals();
    void ReleaseStopSignals();
    // Sleeps, but not past a stop signal.
    static void WaitUnlessStopped(Uint32 ms);
    void ShowSplash();
    bool OpenScaledWindow();
    // Shows the game's picture: flipped, or enlarged into the window first.
    void Present();
    void OpenPauseMenu();
    void IntroTouch();
    void IntroStep(GameKey key);
    // Steps the level Play starts among those reached; true when it moved.
    bool StepLevel(int step);
    void DrawLevelSign();
    void SetSelectedLevel(int level);
    void StartPlay();
    void ShowCredits();
    void CloseRequested();
    void PlayingFrame();
    void UpdateGame(GameKey key, int x, int y);
    void PopupFrame();
    void CreditsFrame();

    Timing timing;
    SDL_Surface* pScreen = nullptr;
    Soundplayer* pSoundplayer = nullptr;
    SDL_Joystick* pJoystick = nullptr;
    Gameengine* pGameengine = nullptr;
    Popup* pPopup = nullptr;
    int selectedLevel = 0;
    SDL_Surface* pictures[SHELL_PICTURE_COUNT] = {};
    bool audioOpen = false;
    bool fontOpen = false;
    bool sdlStarted = false;
    bool signalsCaught = false;
    bool keepProgress = false;
    Options options;
    SDL_Surface* pVideo = nullptr;  // the window's surface when it is not pScreen
    bool fullscreenWindow = false;
    SDL_Cursor* pBlankCursor = nullptr;
    View view;
    Progress progress;
    Settings settings;
    struct sigaction savedTerm = {};
    struct sigaction savedInt = {};
    struct sigaction savedHup = {};

    ScreenState screenState = SCREEN_INTRO;
    // The screen as the frame began: a change anywhere in the frame, the
    // event pass included, is saved at its end.
    ScreenState screenAtFrameStart = SCREEN_INTRO;
    // The level was paused by an event of this frame (the window lost the
    // focus): the pause menu takes no input until the next frame, so a press
    // that came with it cannot pick a choice at once.
    bool pausedThisFrame = false;
    bool quitRequested = false;
    int introChoice = INTRO_CHOICE_PLAY;
    Input input;
    FramePacer pacer;
};

#endif
