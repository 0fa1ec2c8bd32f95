// The coordinator the hosts drive: it brings the game up (settings and
// progress, SDL, the window, the splash, sound, the pad, the pictures, the
// engine), offers the frame step, and takes it all down again. The hosts are
// peers that make the same calls: src/main.cpp's native loop sleeps between
// frames, web/webmain.cpp is called back by the browser. Within a frame,
// Input reads the events, IntroMenu or LevelFlow runs the screen, GameWindow
// shows it, and what changed is saved when the screen changes.
#ifndef DUSKLICK_SHELL_H
#define DUSKLICK_SHELL_H

#include <cstddef>

#include "SDL.h"
#include "framepacer.h"
#include "gamewindow.h"
#include "input.h"
#include "intromenu.h"
#include "levelflow.h"
#include "options.h"
#include "pointer.h"
#include "progress.h"
#include "screenstate.h"
#include "sdlsession.h"
#include "settings.h"
#include "shellpictures.h"
#include "stopsignals.h"

class Soundplayer;
class Gameengine;
class Popup;

class Shell {
  public:
    // Exit statuses of a failed start-up.
    static constexpr int EXIT_SDL_INIT = SdlSession::EXIT_SDL_INIT;
    static constexpr int EXIT_VIDEO_MODE = GameWindow::EXIT_VIDEO_MODE;
    static constexpr int EXIT_INTRO_PICTURE = -4;

    static const char* const SPLASH_PATH;
    static const char* PicturePath(int picture) { return ShellPictures::Path(picture); }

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

    // Brings everything up. Returns 0 when the frames may start, otherwise
    // the exit status; each failure is explained on stderr. Without an audio
    // device the game plays silently. Success or not, Teardown (or the
    // destructor) releases what was made, SDL included.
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
    // Releases what Startup made and quits SDL; safe to call more than once.
    void Teardown();

    // SIGTERM, SIGINT and SIGHUP (a closed terminal or session) end the game
    // at the end of the frame, saving as it ends (the native host then exits
    // with 128 + the signal's number) instead of asking for the credits;
    // these tell whether one arrived since Startup, and which (StopSignals).
    static bool StopRequested() { return StopSignals::Requested(); }
    static int StopSignal() { return StopSignals::Signal(); }

    // Whether progress and settings are read at start-up and kept for the
    // next run (the player's files under the XDG folders). Off unless asked
    // for: the game's main asks, tests and tools play without them.
    void SetKeepProgress(bool on) { keepProgress = on; }
    // The command line's choices of window; they win over the settings file.
    void SetOptions(const Options& newOptions) { options = newOptions; }

    // The window's layout rules, as GameWindow has them.
    using VideoLayout = GameWindow::VideoLayout;
    static constexpr int DECORATION_WIDTH = GameWindow::DECORATION_WIDTH;
    static constexpr int DECORATION_HEIGHT = GameWindow::DECORATION_HEIGHT;
    static VideoLayout ChooseLayout(int scale, bool fullscreen, int desktopW, int desktopH) {
        return GameWindow::ChooseLayout(scale, fullscreen, desktopW, desktopH);
    }

    // Writes progress and settings that changed; Teardown (AT_EXIT) and
    // every change of screen do this, never a running level's frames. A save
    // point never waits for another copy's lock: what it could not write
    // waits for the next one.
    void SaveChanges(Savefile::When when = Savefile::SAVE_POINT);

    // StepFrame in steps, so that tests and tools can hand in scripted events
    // and stick readings: BeginInput, any number of FeedEvent, HandleStick,
    // FinishFrame. PollEvents is BeginInput plus every event SDL has queued.
    void PollEvents();
    void BeginInput();
    void FeedEvent(const SDL_Event& event);
    void HandleStick(Sint16 axisX, Sint16 axisY);
    void FinishFrame();

    // The start-level file's rules, as LevelFlow has them.
    static int ReadStartLevel(const char* path, int current) {
        return LevelFlow::ReadStartLevel(path, current);
    }
    static constexpr size_t START_LEVEL_MAX_BYTES = LevelFlow::START_LEVEL_MAX_BYTES;
    static constexpr const char* START_LEVEL_PATH = LevelFlow::START_LEVEL_PATH;

    ScreenState GetScreenState() const { return flow.Screen(); }
    int GetIntroChoice() const { return intro.Choice(); }
    bool QuitRequested() const { return flow.QuitRequested(); }
    // For a host that cannot end (a web page): once QuitRequested, the game
    // saves and goes back to the intro, Play highlighted, as a new start.
    void ReturnToIntro();
    // A host's own word that the player left (a hidden page): a running
    // level pauses, as when a desktop window loses the focus.
    void PauseForAbsence() { flow.PauseOnFocusLost(); }
    const Input& GetInput() const { return input; }
    const Pointer& GetPointer() const { return pointer; }
    bool HowToPlayUp() const { return flow.HowToPlayUp(); }
    // The page saw a finger on the game (the browser's SDL reports it as the mouse).
    void NoteTouch() { input.NoteTouch(); }
    // The game's 320 x 240 picture, and the window's surface: the same one
    // unless the window is scaled.
    SDL_Surface* GetScreen() const { return window.Screen(); }
    SDL_Surface* GetWindowSurface() const { return window.Surface(); }
    const View& GetView() const { return window.GetView(); }
    Soundplayer* GetSoundplayer() const { return pSoundplayer; }
    Gameengine* GetGameengine() const { return flow.GetGameengine(); }
    Popup* GetPopup() const { return flow.GetPopup(); }
    int GetSelectedLevel() const { return flow.SelectedLevel(); }
    const Progress& GetProgress() const { return progress; }
    const Settings& GetSettings() const { return settings; }

  private:
    void LoadKeptFiles();
    void ShowSplash();
    void ChangeVolume(int step);
    void ToggleFullscreen();
    void MakeAskedToggle();

    Timing timing;
    bool keepProgress = false;
    Options options;
    Progress progress;
    Settings settings;
    SdlSession session;
    GameWindow window;
    ShellPictures pictures;
    bool audioOpen = false;
    Soundplayer* pSoundplayer = nullptr;
    SDL_Joystick* pJoystick = nullptr;
    bool fontOpen = false;
    Input input;
    Pointer pointer;
    FramePacer pacer;
    LevelFlow flow{progress, pictures};
    IntroMenu intro{flow, progress, pictures};
};

#endif
