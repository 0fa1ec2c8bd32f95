/*
 * Runs the program's outer loop: it brings up SDL, audio, pictures and font, shows a splash, then
 * steps the intro menu frame by frame until a quit is requested. A frame gathers events and the
 * stick into the shared input object, turns a touch on a button into a highlight or a key, lets
 * the screen named by screenState act on it, flips the display and waits for the pacer. Startup
 * must succeed before frames are stepped, because they use the screen and sound player it creates.
 * Teardown releases whatever was acquired, however far Startup got.
 */
#include "shell.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "SDL_mixer.h"
#include "graphics.h"
#include "soundplayer.h"

const char* const Shell::SPLASH_PATH = "./assets/bg/splash.png";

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
};

// Checks at compile time that row i holds picture i. Startup and PicturePath index the table by
// number without looking at the picture field, so two swapped rows would otherwise load the wrong
// image into a slot unnoticed.
constexpr bool pictureRowsInOrder() {
    for (int i = 0; i < SHELL_PICTURE_COUNT; ++i) {
        if (shellPictureFiles[i].picture != i) {
            return false;
        }
    }
    return true;
}
static_assert(pictureRowsInOrder(), "picture table rows must follow ShellPicture");

const int AUDIO_RATE = 22050;
const Uint16 AUDIO_FORMAT = AUDIO_S16LSB;
const int AUDIO_CHANNELS = 1;
// Samples per mixing chunk: 1024 at 22050 per second is about 46 ms of sound.
const int AUDIO_BUFFER = 1024;

// A null picture is skipped, which is why Startup can insist on the intro picture alone.
void drawWhole(SDL_Surface* picture, SDL_Surface* screen, int x, int y) {
    if (picture) {
        blitSurface(picture, screen, 0, 0, x, y, picture->w, picture->h);
    }
}

}  // namespace

// IntroStep indexes this table with introChoice, so each row must stand at the index equal to its
// choice value.
const IntroButton introButtons[2] = {
    {INTRO_CHOICE_PLAY, 26, 99, 109, 132, SHELL_PICTURE_PLAY_HIGHLIGHT, 25, 110},
    {INTRO_CHOICE_QUIT, 26, 99, 140, 162, SHELL_PICTURE_QUIT_HIGHLIGHT, 25, 138},
};

const char* Shell::PicturePath(int picture) {
    assert(picture >= 0 && picture < SHELL_PICTURE_COUNT);
    return shellPictureFiles[picture].path;
}

Shell::Shell() = default;

Shell::Shell(const Timing& timing) : timing(timing) {}

// Covers the runs that end early with an error from Startup. After a normal Run this is a second
// Teardown, which finds nothing left to release.
Shell::~Shell() {
    Teardown();
}

int Shell::Run() {
    const int status = Startup();
    if (status != 0) {
        return status;
    }
    while (!quitRequested) {
        StepFrame();
        WaitForNextFrame();
    }
    Teardown();
    return 0;
}

// Returns 0 or an exit code. A failing return releases nothing itself: the flags and pointers set
// so far record what was acquired, and Teardown reads them later, so each has to be set as soon as
// its resource is obtained.
int Shell::Startup() {
    srand(static_cast<unsigned>(time(nullptr)));

    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        return EXIT_SDL_INIT;
    }
    sdlStarted = true;
    // Early returns below end the process; SDL must still be shut down then.
    static bool quitRegistered = false;
    // The static flag keeps a second Startup in the same process from registering the handler
    // again.
    if (!quitRegistered) {
        atexit(SDL_Quit);
        quitRegistered = true;
    }

    pScreen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP, 0);
    SDL_WM_SetCaption("Dusklick", nullptr);
    if (!pScreen) {
        fprintf(stderr, "Couldn't set video mode: %s\n", SDL_GetError());
        return EXIT_VIDEO_MODE;
    }
    SDL_ShowCursor(SDL_DISABLE);

    ShowSplash();

    if (Mix_OpenAudio(AUDIO_RATE, AUDIO_FORMAT, AUDIO_CHANNELS, AUDIO_BUFFER) < 0) {
        fprintf(stderr, "Unable to initialize audio: %s\n", SDL_GetError());
        // This failure ends the process here instead of returning to Run, so SDL is shut down by
        // the atexit handler registered above.
        exit(EXIT_AUDIO);
    }
    audioOpen = true;

    pSoundplayer = new Soundplayer();
    screenState = SCREEN_INTRO;

    // Without a joystick the stick reads as centred and only touches arrive.
    pJoystick = SDL_JoystickOpen(0);

    for (int picture = 0; picture < SHELL_PICTURE_COUNT; ++picture) {
        pictures[picture] = loadImage(shellPictureFiles[picture].path);
    }

    // The level engine and the popups are created here once they exist.

    if (!pictures[SHELL_PICTURE_INTRO]) {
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
    introChoice = INTRO_CHOICE_PLAY;
    quitRequested = false;
    return 0;
}

// Blocks for splashMs plus blackMs without handling events; what arrives meanwhile stays queued
// until Startup drains it.
void Shell::ShowSplash() {
    SDL_Surface* splash = loadImage(SPLASH_PATH);
    drawWhole(splash, pScreen, 0, 0);
    SDL_Flip(pScreen);
    SDL_Delay(timing.splashMs);
    SDL_FillRect(pScreen, nullptr, 0);
    SDL_Flip(pScreen);
    SDL_Delay(timing.blackMs);
    if (splash) {
        SDL_FreeSurface(splash);
    }
}

// Events and stick must both be in input before FinishFrame reads the frame's key. A missing
// joystick counts as axes 0 and 0.
void Shell::StepFrame() {
    PollEvents();
    Sint16 axisX = 0;
    Sint16 axisY = 0;
    if (pJoystick) {
        axisX = SDL_JoystickGetAxis(pJoystick, 0);
        axisY = SDL_JoystickGetAxis(pJoystick, 1);
    }
    HandleStick(axisX, axisY);
    FinishFrame();
}

void Shell::PollEvents() {
    input.BeginFrame();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (input.HandleEvent(event)) {
            case INPUT_ACTION_VOLUME_DOWN:
                pSoundplayer->ChangeVolume(-Input::VOLUME_STEP);
                break;
            case INPUT_ACTION_VOLUME_UP:
                pSoundplayer->ChangeVolume(Input::VOLUME_STEP);
                break;
            case INPUT_ACTION_QUIT:
                CloseRequested();
                break;
            case INPUT_ACTION_NONE:
                break;
        }
    }
}

void Shell::HandleStick(Sint16 axisX, Sint16 axisY) {
    input.HandleAxes(axisX, axisY);
}

void Shell::FinishFrame() {
    // Touches are translated before the switch because IntroTouch may set the select key, which
    // IntroStep then acts on in the same frame.
    if (screenState == SCREEN_INTRO && (input.TouchDown() || input.TouchReleased())) {
        IntroTouch();
    }
    switch (screenState) {
        case SCREEN_INTRO:
            IntroStep(input.Key());
            break;
        case SCREEN_PLAYING:
        case SCREEN_POPUP:
        case SCREEN_CREDITS:
            // The level, the popups and the credits draw themselves here once they exist.
            break;
        default:
            break;
    }
    SDL_Flip(pScreen);
}

// Sleeps in steps of 1 ms and asks the pacer again after each, since SDL_Delay may oversleep and
// one long delay could miss the frame's end.
void Shell::WaitForNextFrame() {
    pacer.EndFrame(SDL_GetTicks());
    while (pacer.ShouldWait(SDL_GetTicks())) {
        SDL_Delay(1);
    }
}

// Bounds are inclusive and the first hit wins. A touch at (60, 120) lands on play, while (60, 135)
// falls in the gap between 132 and 140 and changes nothing.
void Shell::IntroTouch() {
    const int x = input.TouchX();
    const int y = input.TouchY();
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

// Moving past either end does not wrap, and the sound plays only when the choice really changes.
// Selecting changes screenState, but the menu is still drawn for the rest of this frame.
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
    // Looked up after the key was handled, so the highlight already shows the new choice in this
    // frame.
    const IntroButton& chosen = introButtons[introChoice];
    drawWhole(pictures[chosen.highlight], pScreen, chosen.highlightX, chosen.highlightY);
}

void Shell::StartPlay() {
    // Building and running the level joins here.
    screenState = SCREEN_PLAYING;
}

void Shell::ShowCredits() {
    screenState = SCREEN_CREDITS;
}

void Shell::CloseRequested() {
    // Until the credits screen exists, closing the window simply ends the game.
    quitRequested = true;
}

// Can be called repeatedly and after a partial Startup: each resource is released only if its flag
// or pointer is set, and that is cleared at once. The joystick and the loaded surfaces go before
// SDL_Quit, which shuts down the subsystems they belong to.
void Shell::Teardown() {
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
    if (pJoystick) {
        SDL_JoystickClose(pJoystick);
        pJoystick = nullptr;
    }
    if (sdlStarted) {
        SDL_Quit();
        sdlStarted = false;
        // The screen surface belongs to SDL and went with SDL_Quit, so it is only forgotten here,
        // not freed.
        pScreen = nullptr;
    }
}
