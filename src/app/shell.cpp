#include "shell.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "SDL_mixer.h"
#include "errorlog.h"
#include "graphics.h"
#include "picturecache.h"
#include "sdllibrary.h"
#include "soundplayer.h"

const char* const Shell::SPLASH_PATH = "./assets/bg/splash.png";

namespace {

bool isDirectory(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

std::string workingDirectory() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "the working directory";
}

}  // namespace

Shell::Shell() = default;

Shell::Shell(const Timing& timing) : timing(timing) {}

Shell::~Shell() {
    Teardown();
}

int Shell::Startup() {
    const int status = StartupToSplash();
    if (status != 0) {
        return status;
    }
    StopSignals::WaitUnlessStopped(timing.splashMs);
    EndSplash();
    StopSignals::WaitUnlessStopped(timing.blackMs);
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
        LoadKeptFiles();
    }
    if (!session.Start()) {
        return EXIT_SDL_INIT;
    }
    if (!window.Open(options, settings)) {
        return EXIT_VIDEO_MODE;
    }
    if (!session.HasDisplay()) {
        return EXIT_SDL_INIT;
    }
    window.HideCursor();
    ShowSplash();
    return 0;
}

void Shell::LoadKeptFiles() {
    // A pad that SDL2 hands over as a game controller numbers its buttons
    // its own way; the settings file may still say otherwise.
    settings.Load(SdlLibrary::PadInControllerOrder() ? Controls::InControllerOrder() : Controls());
    progress.Load();
    flow.SelectSavedLevel();
}

void Shell::ShowSplash() {
    SDL_Surface* splash = loadImage(SPLASH_PATH);
    ShellPictures::DrawWhole(splash, window.Screen(), 0, 0);
    window.Present();
    if (splash) {
        SDL_FreeSurface(splash);
    }
}

void Shell::EndSplash() {
    SDL_FillRect(window.Screen(), nullptr, 0);
    window.Present();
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
    // Without a joystick the stick reads as centred and only touches arrive.
    pJoystick = SDL_JoystickOpen(0);
    pictures.Load();
    pointer.Load();
    flow.Begin(window.Screen(), pSoundplayer);
    if (!pictures.Get(SHELL_PICTURE_INTRO)) {
        ErrorLog::Line(
            "couldn't load the intro picture %s from %s; the game needs its "
            "assets folder there (start it from the folder that holds assets/, or "
            "reinstall the game)",
            ShellPictures::Path(SHELL_PICTURE_INTRO), workingDirectory().c_str());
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
    input.SetKeys(settings.GetKeys());
    input.SetTouchOnly(settings.TouchOnly());
    input.SetView(window.GetView());
    intro.Begin(window.Screen(), pSoundplayer);
    return 0;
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
    flow.BeginFrame();
}

void Shell::FeedEvent(const SDL_Event& event) {
    // Volume presses and a close request act the moment they are seen.
    switch (input.HandleEvent(event)) {
        case INPUT_ACTION_VOLUME_DOWN:
            ChangeVolume(-Input::VOLUME_STEP);
            break;
        case INPUT_ACTION_VOLUME_UP:
            ChangeVolume(Input::VOLUME_STEP);
            break;
        case INPUT_ACTION_QUIT:
            // The window's close button: the credits, which a tap then ends;
            // closing again, or while the credits are up, ends the game at
            // once, as a player who closes twice means it.
            if (flow.Screen() == SCREEN_CREDITS) {
                flow.RequestQuit();
            } else {
                flow.ShowCredits();
            }
            break;
        case INPUT_ACTION_FOCUS_LOST:
            // A desktop window iconified or left for another: the level waits.
            flow.PauseOnFocusLost();
            break;
        case INPUT_ACTION_FULLSCREEN:
            ToggleFullscreen();
            break;
        case INPUT_ACTION_NONE:
            break;
    }
}

void Shell::ReturnToIntro() {
    SaveChanges();
    flow.ReturnToIntro();
    intro.Begin(window.Screen(), pSoundplayer);
}

void Shell::ChangeVolume(int step) {
    pSoundplayer->ChangeVolume(step);
    settings.SetVolume(pSoundplayer->GetVolume());
}

void Shell::ToggleFullscreen() {
#ifdef __EMSCRIPTEN__
    // The page goes fullscreen itself: a browser grants that only inside
    // the key's own event handler, which the page has.
#else
    // Made after the event pass, one switch at a time.
    window.AskToggle();
#endif
}

void Shell::MakeAskedToggle() {
    const int scale = options.scale != Options::SCALE_UNSET ? options.scale : settings.Scale();
    if (window.MakeAskedToggle(scale)) {
        input.SetView(window.GetView());
        input.NoteWindowChange();
        window.HideCursor();
    }
}

void Shell::HandleStick(Sint16 axisX, Sint16 axisY) {
    input.HandleAxes(axisX, axisY);
}

void Shell::FinishFrame() {
    MakeAskedToggle();
    if (flow.Screen() == SCREEN_INTRO) {
        intro.Frame(input);
    } else {
        flow.Frame(input);
    }
    pointer.Update(input.Device(), input.PointerUsed(), input.TouchX(), input.TouchY());
    pointer.DrawOver(window.Screen());
    window.Present();
    pointer.Restore(window.Screen());
    // Saved as the screen changes: a volume pressed ten times, or a level
    // stepped through on the intro, is one write, and a running level's
    // frames never wait for the disk.
    if (flow.ScreenChanged()) {
        SaveChanges();
    }
}

void Shell::SaveChanges(Savefile::When when) {
    if (keepProgress) {
        progress.SaveIfChanged(when);
        settings.SaveIfChanged(when);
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

void Shell::Teardown() {
    SaveChanges(Savefile::AT_EXIT);
    // Everything made on SDL goes before SDL does: the engine and the
    // popup, the sound, the font, the pictures, the joystick, the window.
    flow.End();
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
    pictures.Free();
    pointer.Free();
    PictureCache::Clear();
    if (pJoystick) {
        SDL_JoystickClose(pJoystick);
        pJoystick = nullptr;
    }
    window.Close();
    session.End();
}
