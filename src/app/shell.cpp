#include "shell.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SDL_mixer.h"
#include "errorlog.h"
#include "gamescene.h"
#include "graphics.h"
#include "leveldata.h"
#include "picturecache.h"
#include "popup.h"
#include "scaler.h"
#include "sdllibrary.h"
#include "soundplayer.h"
#include "tablerows.h"
#include "trace.h"

const char* const Shell::SPLASH_PATH = "./assets/bg/splash.png";
const char* const Shell::START_LEVEL_PATH = "assets/start_level.txt";

namespace {

struct ShellPictureFile {
    ShellPicture picture;
    const char* path;
};

constexpr ShellPictureFile shellPictureFiles[SHELL_PICTURE_COUNT] = {
    {SHELL_PICTURE_INTRO, "./assets/bg/intro.bmp"},
    {SHELL_PICTURE_BACKDROP, "./assets/bg/world1_0.bmp"},
    {SHELL_PICTURE_PLAY_HIGHLIGHT, "./assets/osd/introbutton_play.bmp"},
    {SHELL_PICTURE_QUIT_HIGHLIGHT, "./assets/osd/introbutton_quit.bmp"},
    {SHELL_PICTURE_LEVEL_SIGN, "./assets/osd/intro_levelsign.bmp"},
};

static_assert(RowsInOrder(shellPictureFiles, &ShellPictureFile::picture),
              "picture table rows must follow ShellPicture");

// The signal that asked the game to stop (SIGTERM, SIGINT, SIGHUP), or 0.
volatile sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int signal) {
    stopSignal = signal;
}

void reportNoSdl() {
    ErrorLog::Line(
        "couldn't start SDL: %s. Run the game in a desktop session (DISPLAY "
        "set) or on a framebuffer console, or name a video driver in SDL_VIDEODRIVER",
        SDL_GetError());
}

bool isDirectory(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

std::string workingDirectory() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "the working directory";
}

void drawWhole(SDL_Surface* picture, SDL_Surface* screen, int x, int y) {
    if (picture) {
        blitSurface(picture, screen, 0, 0, x, y, picture->w, picture->h);
    }
}

}  // namespace

const IntroButton introButtons[2] = {
    {INTRO_CHOICE_PLAY, 26, 99, 109, 132, SHELL_PICTURE_PLAY_HIGHLIGHT, 25, 110},
    {INTRO_CHOICE_QUIT, 26, 99, 140, 162, SHELL_PICTURE_QUIT_HIGHLIGHT, 25, 138},
};

// clang-format off
const LevelSign levelSign = {14, 179, 63, 180, 243, 236, 217};
const LevelArrow levelArrows[2] = {
    //step left right top bottom
    {-1,   10,   32, 175,  208},
    {+1,   94,  116, 175,  208},
};
// clang-format on

const char* Shell::PicturePath(int picture) {
    assert(picture >= 0 && picture < SHELL_PICTURE_COUNT);
    return shellPictureFiles[picture].path;
}

Shell::Shell() = default;

Shell::Shell(const Timing& timing) : timing(timing) {}

Shell::~Shell() {
    Teardown();
}

int Shell::Run() {
    const int status = Startup();
    if (status != 0) {
        Teardown();
        return status;
    }
    while (!quitRequested && !StopRequested()) {
        StepFrame();
        WaitForNextFrame();
    }
    const int stoppedBy = stopSignal;
    Teardown();
    // The shell's convention for a program ended by a signal.
    return stoppedBy ? 128 + stoppedBy : 0;
}

bool Shell::StopRequested() {
    return stopSignal != 0;
}

int Shell::StopSignal() {
    return stopSignal;
}

void Shell::CatchStopSignals() {
    // A reader that went away must not kill the game at its next line of
    // output; the write fails instead, and the game does not depend on it.
    signal(SIGPIPE, SIG_IGN);
    stopSignal = 0;
    // Installed after SDL_Init, which turns these signals into a window-close
    // request: that would show the credits and wait for a tap, and a logout
    // or a Ctrl-C would never end the game.
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, &savedTerm);
    sigaction(SIGINT, &action, &savedInt);
    sigaction(SIGHUP, &action, &savedHup);
    signalsCaught = true;
}

void Shell::ReleaseStopSignals() {
    if (signalsCaught) {
        sigaction(SIGTERM, &savedTerm, nullptr);
        sigaction(SIGINT, &savedInt, nullptr);
        sigaction(SIGHUP, &savedHup, nullptr);
        signalsCaught = false;
    }
}

void Shell::WaitUnlessStopped(Uint32 ms) {
    const Uint32 step = 10;
    while (ms > 0 && !StopRequested()) {
        const Uint32 now = ms < step ? ms : step;
        SDL_Delay(now);
        ms -= now;
    }
}

int Shell::Startup() {
    const int status = StartupToSplash();
    if (status != 0) {
        return status;
    }
    WaitUnlessStopped(timing.splashMs);
    EndSplash();
    WaitUnlessStopped(timing.blackMs);
    return StartupAfterSplash();
}

int Shell::StartupToSplash() {
    srand(static_cast<unsigned>(time(nullptr)));

    if (!isDirectory("assets")) {
        ErrorLog::Line(
            "there is no assets folder in %s; the game reads its pictures and "
            "sounds from there: start it from the folder that holds assets/ (the installed "
            "launcher does this)",
            workingDirectory().c_str());
    }

    // The settings choose the window, so they come before it.
    if (keepProgress) {
        // A pad that SDL2 hands over as a game controller numbers its
        // buttons its own way; the settings file may still say otherwise.
        settings.Load(SdlLibrary::PadInControllerOrder() ? Controls::InControllerOrder()
                                                         : Controls());
        progress.Load();
        selectedLevel = progress.Level();
    }

    if (SdlLibrary::Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        reportNoSdl();
        return EXIT_SDL_INIT;
    }
    sdlStarted = true;
    CatchStopSignals();
    // Early returns below end the process; SDL must still be shut down then.
    static bool quitRegistered = false;
    if (!quitRegistered) {
        atexit(SDL_Quit);
        quitRegistered = true;
    }

    if (!OpenScaledWindow()) {
        pScreen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP, 0);
        SDL_WM_SetCaption("Dusklick", nullptr);
        if (!pScreen) {
            ErrorLog::Line("Couldn't set video mode: %s", SDL_GetError());
            return EXIT_VIDEO_MODE;
        }
    }
    // SDL2 may start its video only with the mode, and then fall back to a
    // driver that draws into memory: the game must not play on unseen.
    if (!SdlLibrary::HasDisplay()) {
        reportNoSdl();
        return EXIT_SDL_INIT;
    }
    if (fullscreenWindow) {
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

    ShowSplash();
    return 0;
}

int Shell::StartupAfterSplash() {
    // Without a sound device (no card, a busy device, a broken sound server)
    // the game plays on in silence, as it does without any other missing part.
    if (Soundplayer::OpenAudio() < 0) {
        ErrorLog::Line("Unable to initialize audio: %s (playing without sound)", SDL_GetError());
    } else {
        audioOpen = true;
    }

    // The saved volume holds from the intro music's first sample.
    pSoundplayer = new Soundplayer(settings.Volume());
    screenState = SCREEN_INTRO;

    // Without a joystick the stick reads as centred and only touches arrive.
    pJoystick = SDL_JoystickOpen(0);

    for (int picture = 0; picture < SHELL_PICTURE_COUNT; ++picture) {
        pictures[picture] = loadImage(shellPictureFiles[picture].path);
    }

    pGameengine = new Gameengine(pScreen, pSoundplayer);
    pPopup = new Popup(pScreen);

    if (!pictures[SHELL_PICTURE_INTRO]) {
        ErrorLog::Line(
            "couldn't load the intro picture %s from %s; the game needs its "
            "assets folder there (start it from the folder that holds assets/, or "
            "reinstall the game)",
            shellPictureFiles[SHELL_PICTURE_INTRO].path, workingDirectory().c_str());
        return EXIT_INTRO_PICTURE;
    }

    initFont();
    fontOpen = true;

    pacer.Start(SDL_GetTicks());
    // Input that arrived during the splash is not meant for the menu.
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    input = Input();
    input.SetControls(settings.GetControls());
    input.SetView(view);
    introChoice = INTRO_CHOICE_PLAY;
    quitRequested = false;
    return 0;
}

bool Shell::OpenScaledWindow() {
    int scale = options.scale != Options::SCALE_UNSET ? options.scale : settings.Scale();
    const bool fullscreen = options.fullscreenGiven ? options.fullscreen : settings.Fullscreen();
    if (scale == Options::SCALE_UNSET) {
        scale = 1;
    }
    if (scale == 1 && !fullscreen) {
        return false;  // the game draws straight into its window, as on a handheld
    }
    // Asked before the mode is set, this is the desktop's own size.
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    const int desktopW = info && info->current_w > 0 ? info->current_w : SCREEN_WIDTH;
    const int desktopH = info && info->current_h > 0 ? info->current_h : SCREEN_HEIGHT;
    const VideoLayout layout = ChooseLayout(scale, fullscreen, desktopW, desktopH);
    if (fullscreen && !layout.fullscreen) {
        ErrorLog::Line(
            "the screen (%d x %d) is smaller than the game's %d x %d; playing in a "
            "window",
            desktopW, desktopH, SCREEN_WIDTH, SCREEN_HEIGHT);
    }
    if (layout.factor == 1 && !layout.fullscreen) {
        return false;
    }
    pVideo = SDL_SetVideoMode(layout.width, layout.height, SCREEN_BPP,
                              layout.fullscreen ? SDL_FULLSCREEN : 0);
    SDL_WM_SetCaption("Dusklick", nullptr);
    if (!pVideo) {
        ErrorLog::Line("couldn't open a %d x %d %s (%s); using a 320 x 240 window", layout.width,
                       layout.height, layout.fullscreen ? "screen" : "window", SDL_GetError());
        return false;
    }
    const SDL_PixelFormat* format = pVideo->format;
    pScreen = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP,
                                   format->Rmask, format->Gmask, format->Bmask, 0);
    // The enlarged picture must fit the surface SDL gave, whatever was asked.
    const bool fits = pVideo->w >= layout.x + SCREEN_WIDTH * layout.factor &&
                      pVideo->h >= layout.y + SCREEN_HEIGHT * layout.factor;
    if (!pScreen || pVideo->format->BitsPerPixel != SCREEN_BPP || !fits) {
        ErrorLog::Line("couldn't scale the picture (%s); using a 320 x 240 window", SDL_GetError());
        if (pScreen) {
            SDL_FreeSurface(pScreen);
        }
        pScreen = nullptr;
        pVideo = nullptr;
        return false;
    }
    SDL_FillRect(pVideo, nullptr, 0);  // the borders stay black
    fullscreenWindow = layout.fullscreen;
    view.factor = layout.factor;
    view.offsetX = layout.x;
    view.offsetY = layout.y;
    return true;
}

Shell::VideoLayout Shell::ChooseLayout(int scale, bool fullscreen, int desktopW, int desktopH) {
    VideoLayout layout;
    // A screen smaller than the game cannot show it whole at any factor.
    fullscreen = fullscreen && desktopW >= SCREEN_WIDTH && desktopH >= SCREEN_HEIGHT;
    layout.fullscreen = fullscreen;
    if (fullscreen) {
        layout.width = desktopW;
        layout.height = desktopH;
        layout.factor = std::min(desktopW / SCREEN_WIDTH, desktopH / SCREEN_HEIGHT);
    } else if (scale == Options::SCALE_AUTO) {
        // Room for the title bar, the borders and a panel.
        layout.factor = std::min((desktopW - DECORATION_WIDTH) / SCREEN_WIDTH,
                                 (desktopH - DECORATION_HEIGHT) / SCREEN_HEIGHT);
    } else {
        layout.factor = scale;
    }
    layout.factor = std::max(Options::SCALE_MIN, std::min(Options::SCALE_MAX, layout.factor));
    if (!fullscreen) {
        layout.width = SCREEN_WIDTH * layout.factor;
        layout.height = SCREEN_HEIGHT * layout.factor;
    }
    layout.x = std::max(0, (layout.width - SCREEN_WIDTH * layout.factor) / 2);
    layout.y = std::max(0, (layout.height - SCREEN_HEIGHT * layout.factor) / 2);
    return layout;
}

void Shell::Present() {
    if (pVideo) {
        Scaler::Present(pScreen, pVideo, view.factor, view.offsetX, view.offsetY);
        SDL_Flip(pVideo);
    } else {
        SDL_Flip(pScreen);
    }
}

void Shell::ShowSplash() {
    SDL_Surface* splash = loadImage(SPLASH_PATH);
    drawWhole(splash, pScreen, 0, 0);
    Present();
    if (splash) {
        SDL_FreeSurface(splash);
    }
}

void Shell::EndSplash() {
    SDL_FillRect(pScreen, nullptr, 0);
    Present();
}

void Shell::StepFrame() {
    PollEvents();
    Sint16 axisX = 0;
    Sint16 axisY = 0;
    if (pJoystick) {
        axisX = SDL_JoystickGetAxis(pJoystick, input.GetControls().axisX);
        axisY = SDL_JoystickGetAxis(pJoystick, input.GetControls().axisY);
    }
    HandleStick(axisX, axisY);
    FinishFrame();
}

void Shell::PollEvents() {
    BeginInput();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        FeedEvent(event);
    }
}

void Shell::BeginInput() {
    input.BeginFrame();
    screenAtFrameStart = screenState;
    pausedThisFrame = false;
}

void Shell::FeedEvent(const SDL_Event& event) {
    // Volume presses and a close request act the moment they are seen.
    switch (input.HandleEvent(event)) {
        case INPUT_ACTION_VOLUME_DOWN:
            pSoundplayer->ChangeVolume(-Input::VOLUME_STEP);
            settings.SetVolume(pSoundplayer->GetVolume());
            break;
        case INPUT_ACTION_VOLUME_UP:
            pSoundplayer->ChangeVolume(Input::VOLUME_STEP);
            settings.SetVolume(pSoundplayer->GetVolume());
            break;
        case INPUT_ACTION_QUIT:
            CloseRequested();
            break;
        case INPUT_ACTION_FOCUS_LOST:
            // A desktop window iconified or left for another: the level waits.
            if (screenState == SCREEN_PLAYING) {
                OpenPauseMenu();
                pausedThisFrame = true;
            }
            break;
        case INPUT_ACTION_NONE:
            break;
    }
}

void Shell::HandleStick(Sint16 axisX, Sint16 axisY) {
    input.HandleAxes(axisX, axisY);
}

void Shell::FinishFrame() {
    if (screenState == SCREEN_INTRO && (input.TouchDown() || input.TouchReleased())) {
        IntroTouch();
    }
    switch (screenState) {
        case SCREEN_INTRO:
            IntroStep(input.Key());
            break;
        case SCREEN_PLAYING:
            PlayingFrame();
            break;
        case SCREEN_POPUP:
            if (pausedThisFrame) {
                pPopup->Draw();
            } else {
                PopupFrame();
            }
            break;
        case SCREEN_CREDITS:
            CreditsFrame();
            break;
        default:
            break;
    }
    Present();
    // Saved as the screen changes: a volume pressed ten times, or a level
    // stepped through on the intro, is one write, and a running level's
    // frames never wait for the disk.
    if (screenState != screenAtFrameStart) {
        SaveChanges();
    }
}

void Shell::SaveChanges() {
    if (keepProgress) {
        progress.SaveIfChanged();
        settings.SaveIfChanged();
    }
}

void Shell::WaitForNextFrame() {
    pacer.EndFrame(SDL_GetTicks());
    pacer.WaitForDeadline(SDL_GetTicks, SDL_Delay);
}

void Shell::EndFrame() {
    pacer.EndFrame(SDL_GetTicks());
}

bool Shell::NextFrameDue() {
    return !pacer.ShouldWait(SDL_GetTicks());
}

void Shell::IntroTouch() {
    const int x = input.TouchX();
    const int y = input.TouchY();
    if (progress.Reached() > 0 && input.TouchReleased()) {
        for (const LevelArrow& arrow : levelArrows) {
            if (x >= arrow.left && x <= arrow.right && y >= arrow.top && y <= arrow.bottom) {
                // The arrows belong to Play: touching one highlights it too.
                introChoice = INTRO_CHOICE_PLAY;
                if (StepLevel(arrow.step)) {
                    pSoundplayer->PlaySound(SFX_PRODUCT_COOKED1);
                }
                return;
            }
        }
    }
    for (const IntroButton& button : introButtons) {
        if (x >= button.left && x <= button.right && y >= button.top && y <= button.bottom) {
            // Holding only moves the highlight, silently; lifting the finger chooses.
            introChoice = button.choice;
            if (input.TouchReleased()) {
                input.SetKey(GAMEKEY_SELECT);
            }
            return;
        }
    }
}

void Shell::IntroStep(GameKey key) {
    drawWhole(pictures[SHELL_PICTURE_INTRO], pScreen, 0, 0);
    switch (key) {
        case GAMEKEY_DOWN:
            if (introChoice == INTRO_CHOICE_PLAY) {
                introChoice = INTRO_CHOICE_QUIT;
                pSoundplayer->PlaySound(SFX_PRODUCT_COOKED1);
            }
            break;
        case GAMEKEY_UP:
            if (introChoice == INTRO_CHOICE_QUIT) {
                introChoice = INTRO_CHOICE_PLAY;
                pSoundplayer->PlaySound(SFX_PRODUCT_COOKED1);
            }
            break;
        case GAMEKEY_LEFT:
        case GAMEKEY_RIGHT:
            // Sideways steps the level Play starts, once there is a choice.
            if (introChoice == INTRO_CHOICE_PLAY && StepLevel(key == GAMEKEY_LEFT ? -1 : 1)) {
                pSoundplayer->PlaySound(SFX_PRODUCT_COOKED1);
            }
            break;
        case GAMEKEY_SELECT:
            if (introChoice == INTRO_CHOICE_PLAY) {
                StartPlay();
            } else {
                ShowCredits();
            }
            break;
        default:
            break;
    }
    const IntroButton& chosen = introButtons[introChoice];
    drawWhole(pictures[chosen.highlight], pScreen, chosen.highlightX, chosen.highlightY);
    DrawLevelSign();
}

bool Shell::StepLevel(int step) {
    const int level = selectedLevel + step;
    if (level < 0 || level > progress.Reached()) {
        return false;
    }
    SetSelectedLevel(level);
    return true;
}

void Shell::SetSelectedLevel(int level) {
    selectedLevel = level;
    progress.SetLevel(level);
}

void Shell::DrawLevelSign() {
    // Until a second level is reached there is nothing to choose, and the
    // intro is exactly the menu board it always was.
    if (progress.Reached() == 0 || screenState != SCREEN_INTRO) {
        return;
    }
    drawWhole(pictures[SHELL_PICTURE_LEVEL_SIGN], pScreen, levelSign.x, levelSign.y);
    const std::string text = "Level " + std::to_string(selectedLevel + 1);
    drawText(pScreen, text.c_str(), levelSign.textCentreX - textWidth(text.c_str()) / 2,
             levelSign.textY, levelSign.red, levelSign.green, levelSign.blue);
}

int Shell::ReadStartLevel(const char* path, int current) {
    // Only a regular file is read, opened without blocking: a FIFO or a
    // device in its place would otherwise hang the game on Play.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return current;
    }
    struct stat info;
    std::string text;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        char buffer[256];
        ssize_t got;
        while (text.size() < START_LEVEL_MAX_BYTES &&
               (got = read(fd, buffer,
                           std::min(sizeof buffer, START_LEVEL_MAX_BYTES - text.size()))) != 0) {
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                break;
            }
            text.append(buffer, static_cast<size_t>(got));
        }
    }
    close(fd);
    // Some editors put a byte-order mark before the number.
    static const char bom[] = "\xEF\xBB\xBF";
    if (text.compare(0, 3, bom) == 0) {
        text.erase(0, 3);
    }
    std::istringstream in(text);
    int level = 0;
    // Negative numbers become huge as unsigned and are refused with the rest.
    if (in >> level && static_cast<unsigned int>(level) <= static_cast<unsigned int>(LAST_LEVEL)) {
        return level;
    }
    return current;
}

void Shell::StartPlay() {
    pGameengine->ClearLevel();
    // Read on every Play, so the file can be changed while the game runs.
    SetSelectedLevel(ReadStartLevel(START_LEVEL_PATH, selectedLevel));
    pGameengine->CreateLevel(selectedLevel);
    pGameengine->Show();
    screenState = SCREEN_PLAYING;
}

void Shell::ShowCredits() {
    // A running level is left as it is; the credits lead only to the end.
    screenState = SCREEN_CREDITS;
    pPopup->SetKind(POPUP_CREDITS);
    pPopup->ClearTexts();
}

void Shell::CloseRequested() {
    ShowCredits();
}

void Shell::PlayingFrame() {
    drawWhole(pictures[SHELL_PICTURE_BACKDROP], pScreen, 0, 0);
    // The engine finds what a touch meant itself; it is not turned into a key here.
    if (input.TouchReleased()) {
        UpdateGame(input.Key(), input.TouchX(), input.TouchY());
    } else {
        UpdateGame(input.Key(), -1, -1);
    }
}

void Shell::UpdateGame(GameKey key, int x, int y) {
    const GameState state = pGameengine->Update(key, x, y);
    // The scene of this frame is drawn before any popup is set up; the popup
    // appears over it from the next frame.
    pGameengine->Show();
    switch (state) {
        case GAMESTATE_LOST:
            screenState = SCREEN_POPUP;
            pPopup->SetKind(POPUP_LEVEL_FAILED);
            pPopup->SetupLevelFailed(selectedLevel);
            pSoundplayer->PlayMusic(MUSIC_LOST, 1);
            break;
        case GAMESTATE_WON:
            screenState = SCREEN_POPUP;
            if (selectedLevel == LAST_LEVEL) {
                pPopup->SetKind(POPUP_GAME_COMPLETE);
                pPopup->SetupGameComplete();
            } else {
                SetSelectedLevel(selectedLevel + 1);
                pPopup->SetKind(POPUP_LEVEL_COMPLETE);
                // The new index is the 1-based number of the level just won.
                pPopup->SetupLevelComplete(selectedLevel);
            }
            break;
        case GAMESTATE_PAUSED:
            OpenPauseMenu();
            break;
        default:
            break;
    }
}

void Shell::OpenPauseMenu() {
    screenState = SCREEN_POPUP;
    pPopup->SetKind(POPUP_PAUSE);
    pPopup->SetupPauseMenu();
}

void Shell::PopupFrame() {
    pPopup->Draw();
    const ScreenState result = pPopup->HandleInput(input.Key(), input.TouchX(), input.TouchY(),
                                                   input.TouchDown(), input.TouchReleased());
    screenState = result;
    switch (result) {
        case SCREEN_PLAYING:
            pGameengine->ClearLevel();
            pGameengine->CreateLevel(selectedLevel);
            pGameengine->Show();
            break;
        case SCREEN_RESUME:
            screenState = SCREEN_PLAYING;
            pGameengine->Show();
            break;
        case SCREEN_INTRO:
            // The level stays until the next Play clears it.
            pSoundplayer->PlayMusic(MUSIC_INTRO, -1);
            break;
        default:
            break;
    }
}

void Shell::CreditsFrame() {
    pPopup->Draw();
    const GameKey key = input.TouchReleased() ? GAMEKEY_SELECT : input.Key();
    if (pPopup->HandleInput(key, -1, -1, false, false) == SCREEN_QUIT) {
        quitRequested = true;
    }
}

void Shell::Teardown() {
    SaveChanges();
    // The engine's scene and the popup's pictures go before SDL does.
    if (pGameengine) {
        Gameengine::Release();
        delete pGameengine;
        pGameengine = nullptr;
    }
    if (pPopup) {
        delete pPopup;
        pPopup = nullptr;
        Popup::Release();
    }
    if (pSoundplayer) {
        delete pSoundplayer;
        pSoundplayer = nullptr;
    }
    if (audioOpen) {
        Mix_CloseAudio();
        audioOpen = false;
    }
    if (fontOpen) {
        closeFont();
        fontOpen = false;
    }
    for (SDL_Surface*& picture : pictures) {
        if (picture) {
            SDL_FreeSurface(picture);
            picture = nullptr;
        }
    }
    PictureCache::Clear();
    if (pJoystick) {
        SDL_JoystickClose(pJoystick);
        pJoystick = nullptr;
    }
    // SDL's own handlers go back before SDL_Quit, which then removes them.
    ReleaseStopSignals();
    if (pBlankCursor) {
        SDL_FreeCursor(pBlankCursor);
        pBlankCursor = nullptr;
    }
    fullscreenWindow = false;
    view = View();  // the next start chooses its window afresh
    if (pVideo) {
        // The game's own surface is ours; the window's is SDL's.
        SDL_FreeSurface(pScreen);
        pScreen = nullptr;
        pVideo = nullptr;
    }
    if (sdlStarted) {
        SDL_Quit();
        sdlStarted = false;
        pScreen = nullptr;
    }
}

int Shell::ShowControls() {
    if (SdlLibrary::Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        ErrorLog::Line("couldn't start SDL: %s", SDL_GetError());
        return EXIT_SDL_INIT;
    }
    // Events only arrive for a window.
    SDL_Surface* window = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP, 0);
    SDL_WM_SetCaption("Dusklick: press the pad's buttons", nullptr);
    if (!window) {
        ErrorLog::Line("Couldn't set video mode: %s", SDL_GetError());
        SDL_Quit();
        return EXIT_VIDEO_MODE;
    }
    if (!SdlLibrary::HasDisplay()) {
        ErrorLog::Line("couldn't start SDL: %s", SDL_GetError());
        SDL_Quit();
        return EXIT_SDL_INIT;
    }
    if (SdlLibrary::PadInControllerOrder()) {
        ErrorLog::Line(
            "pads known to SDL2 report their buttons in its game-controller "
            "order (%s is on); set it to 0 to see a pad's own numbers",
            SdlLibrary::CONTROLLER_HINT);
    }
    SDL_JoystickEventState(SDL_ENABLE);
    const int count = SDL_NumJoysticks();
    std::vector<SDL_Joystick*> sticks;
    Trace::Format("%d joystick%s\n", count, count == 1 ? "" : "s");
    for (int i = 0; i < count; ++i) {
        SDL_Joystick* stick = SDL_JoystickOpen(i);
        sticks.push_back(stick);
        Trace::Format(
            "joystick %d: %s: %d buttons, %d axes, %d hats%s\n", i, SDL_JoystickName(i),
            stick ? SDL_JoystickNumButtons(stick) : 0, stick ? SDL_JoystickNumAxes(stick) : 0,
            stick ? SDL_JoystickNumHats(stick) : 0, i == 0 ? " (the one the game reads)" : "");
    }
    Trace::Format("press buttons, push the stick and the d-pad; close the window to end\n");
    fflush(stdout);
    signal(SIGPIPE, SIG_IGN);
    bool running = true;
    // Which side each axis was last reported on, so a push prints once.
    std::map<std::pair<int, int>, int> axisSide;
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
                case SDL_JOYBUTTONDOWN:
                    Trace::Format("joystick %d: button %d\n", event.jbutton.which,
                                  event.jbutton.button);
                    break;
                case SDL_JOYHATMOTION:
                    if (event.jhat.value != SDL_HAT_CENTERED) {
                        Trace::Format("joystick %d: hat %d:%s%s%s%s\n", event.jhat.which,
                                      event.jhat.hat, event.jhat.value & SDL_HAT_UP ? " up" : "",
                                      event.jhat.value & SDL_HAT_DOWN ? " down" : "",
                                      event.jhat.value & SDL_HAT_LEFT ? " left" : "",
                                      event.jhat.value & SDL_HAT_RIGHT ? " right" : "");
                    }
                    break;
                case SDL_JOYAXISMOTION: {
                    const int value = event.jaxis.value;
                    const int side = value > Input::AXIS_FIRE    ? 1
                                     : value < -Input::AXIS_FIRE ? -1
                                                                 : 0;
                    int& last = axisSide[{event.jaxis.which, event.jaxis.axis}];
                    if (side != 0 && side != last) {
                        Trace::Format("joystick %d: axis %d %s\n", event.jaxis.which,
                                      event.jaxis.axis,
                                      side > 0 ? "+ (right or down)" : "- (left or up)");
                    }
                    last = side;
                    break;
                }
                case SDL_QUIT:
                    running = false;
                    break;
                default:
                    break;
            }
        }
        fflush(stdout);
        if (StopRequested()) {
            running = false;
        }
        SDL_Delay(10);
    }
    for (SDL_Joystick* stick : sticks) {
        if (stick) {
            SDL_JoystickClose(stick);
        }
    }
    SDL_Quit();
    return 0;
}
