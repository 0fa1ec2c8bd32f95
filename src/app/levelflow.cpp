#include "levelflow.h"

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gamescene.h"
#include "leveldata.h"
#include "popup.h"
#include "soundplayer.h"

int LevelFlow::ReadStartLevel(const char* path, int current) {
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

LevelFlow::LevelFlow(Progress& progress, const ShellPictures& pictures)
    : progress(progress), pictures(pictures) {}

LevelFlow::~LevelFlow() {
    End();
}

void LevelFlow::Begin(SDL_Surface* screen, Soundplayer* soundplayer) {
    pScreen = screen;
    pSoundplayer = soundplayer;
    pGameengine = new Gameengine(screen, soundplayer);
    pPopup = new Popup(screen);
    screenState = SCREEN_INTRO;
    quitRequested = false;
}

void LevelFlow::End() {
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
    card.Dismiss();
    pSoundplayer = nullptr;
    pScreen = nullptr;
}

void LevelFlow::SelectLevel(int level) {
    selectedLevel = level;
    progress.SetLevel(level);
}

void LevelFlow::StartPlay() {
    pGameengine->ClearLevel();
    // Read on every Play, so the file can be changed while the game runs.
    SelectLevel(ReadStartLevel(START_LEVEL_PATH, selectedLevel));
    pGameengine->CreateLevel(selectedLevel);
    pGameengine->Show();
    screenState = SCREEN_PLAYING;
    // A new player's first level starts under the card that says how to play.
    if (selectedLevel == 0 && progress.HowToPlayDue()) {
        card.Show();
    }
}

void LevelFlow::ShowCredits() {
    screenState = SCREEN_CREDITS;
    pPopup->SetKind(POPUP_CREDITS);
    pPopup->ClearTexts();
}

void LevelFlow::ReturnToIntro() {
    quitRequested = false;
    screenState = SCREEN_INTRO;
    pSoundplayer->PlayMusic(MUSIC_INTRO, -1);
}

void LevelFlow::PauseOnFocusLost() {
    if (screenState == SCREEN_PLAYING) {
        OpenPauseMenu();
        pausedThisFrame = true;
    }
}

void LevelFlow::BeginFrame() {
    screenAtFrameStart = screenState;
    pausedThisFrame = false;
}

void LevelFlow::Frame(const Input& input) {
    // The prompts name what the player holds now.
    Popup::SetDevice(input.Device());
    switch (screenState) {
        case SCREEN_PLAYING:
            PlayingFrame(input);
            break;
        case SCREEN_POPUP:
            if (pausedThisFrame) {
                pPopup->Draw();
            } else {
                PopupFrame(input);
            }
            break;
        case SCREEN_CREDITS:
            CreditsFrame(input);
            break;
        default:
            break;
    }
}

bool LevelFlow::OnClockPlate(int x, int y) {
    return x >= CLOCK_PLATE.x && x < CLOCK_PLATE.x + CLOCK_PLATE.w && y >= CLOCK_PLATE.y &&
           y < CLOCK_PLATE.y + CLOCK_PLATE.h;
}

void LevelFlow::PlayingFrame(const Input& input) {
    pictures.Draw(SHELL_PICTURE_BACKDROP, pScreen, 0, 0);
    if (card.Up()) {
        HowToPlayFrame(input);
        return;
    }
    // A tap on the clock's plate is the touch or mouse player's pause button:
    // no place lies there. With the selector open the tap is the selector's,
    // as every other tap is.
    if (input.TouchReleased() && !scene::IsSelectorVisible() &&
        OnClockPlate(input.TouchX(), input.TouchY())) {
        UpdateGame(GAMEKEY_MENU, -1, -1);
        return;
    }
    // The engine finds what any other touch meant itself; it is not turned
    // into a key here.
    if (input.TouchReleased()) {
        UpdateGame(input.Key(), input.TouchX(), input.TouchY());
    } else {
        UpdateGame(input.Key(), -1, -1);
    }
    // A finger still down as a popup opens was meant for the level.
    touchHeldIntoPopup = screenState == SCREEN_POPUP && input.TouchDown();
}

void LevelFlow::HowToPlayFrame(const Input& input) {
    // The level is drawn but not run: its clock waits for the player. A
    // finger or click takes the card away as it lifts, so that the release
    // does not land on the level.
    if (input.Key() != GAMEKEY_NONE || input.TouchReleased()) {
        card.Dismiss();
        progress.HowToPlayShown();
        pGameengine->Show();
        return;
    }
    pGameengine->Show();
    card.Draw(pScreen, input.Device());
}

void LevelFlow::UpdateGame(GameKey key, int x, int y) {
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
                SelectLevel(selectedLevel + 1);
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

void LevelFlow::OpenPauseMenu() {
    screenState = SCREEN_POPUP;
    pPopup->SetKind(POPUP_PAUSE);
    pPopup->SetupPauseMenu();
}

void LevelFlow::PopupFrame(const Input& input) {
    pPopup->Draw();
    // "Click to continue": a message popup takes a click or tap anywhere on
    // it, not only on its middle rows; the pause menu's rows are its choices.
    const bool anywhere =
        input.TouchReleased() && !touchHeldIntoPopup && pPopup->GetKind() != POPUP_PAUSE;
    if (!input.TouchDown()) {
        touchHeldIntoPopup = false;
    }
    const ScreenState result =
        anywhere ? pPopup->HandleInput(GAMEKEY_SELECT, -1, -1, false, false)
                 : pPopup->HandleInput(input.Key(), input.TouchX(), input.TouchY(),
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

void LevelFlow::CreditsFrame(const Input& input) {
    pPopup->Draw();
    const GameKey key = input.TouchReleased() ? GAMEKEY_SELECT : input.Key();
    if (pPopup->HandleInput(key, -1, -1, false, false) == SCREEN_QUIT) {
        quitRequested = true;
    }
}
