// The game past the intro menu: Play starting a level, the level's frames,
// the popups between levels (won, lost, paused, the whole game complete),
// the credits that end the game, and which level Play starts (the one
// selected, unless the start-level file names another). It keeps the screen
// the shell is on, and owns the engine and the popup.
#ifndef DUSKLICK_LEVELFLOW_H
#define DUSKLICK_LEVELFLOW_H

#include <cstddef>

#include "SDL.h"
#include "howtoplaycard.h"
#include "input.h"
#include "progress.h"
#include "screenstate.h"
#include "shellpictures.h"

class Gameengine;
class Popup;
class Soundplayer;

class LevelFlow {
  public:
    // The start-level file, read on every Play: a number in 0..19 there
    // starts that level instead of the selected one.
    static constexpr const char* START_LEVEL_PATH = "assets/start_level.txt";
    static constexpr size_t START_LEVEL_MAX_BYTES = 4096;
    // The level the next Play starts with: the number in the start-level
    // file when it holds one in 0..19, else current. Only a regular file is
    // read, and only its first START_LEVEL_MAX_BYTES bytes (a number needs a
    // few); a UTF-8 byte-order mark before the number is skipped.
    static int ReadStartLevel(const char* path, int current);

    // progress keeps the level Play starts and the highest reached; a level
    // is drawn over the backdrop among pictures.
    LevelFlow(Progress& progress, const ShellPictures& pictures);
    virtual ~LevelFlow();
    LevelFlow(const LevelFlow&) = delete;
    LevelFlow& operator=(const LevelFlow&) = delete;

    // Makes the engine and the popup, drawing on screen with sound from
    // soundplayer (neither owned, both kept until End), and goes to the intro.
    void Begin(SDL_Surface* screen, Soundplayer* soundplayer);
    // Deletes the engine and the popup and frees what they share (the
    // scene, the popup's pictures); before SDL quits. Safe to call more
    // than once.
    void End();

    // Play starts where the player left off, as progress was read.
    void SelectSavedLevel() { selectedLevel = progress.Level(); }
    // Play will start level (0..LAST_LEVEL); progress keeps it.
    void SelectLevel(int level);
    // Clears what was left of a level and builds the one Play starts.
    void StartPlay();
    // The credits, from which a tap or the select button ends the game; a
    // running level is left as it is.
    void ShowCredits();
    // The window lost the focus: a running level pauses, and the pause menu
    // takes no input until the next frame, so that a press that came with
    // the loss cannot pick a choice at once.
    void PauseOnFocusLost();

    // Marks the start of a frame, before its events.
    void BeginFrame();
    // The frame of the screen past the intro that is on: a level's, a
    // popup's or the credits'.
    void Frame(const Input& input);
    // Whether the screen changed since BeginFrame, in the event pass or the frame.
    bool ScreenChanged() const { return screenState != screenAtFrameStart; }

    ScreenState Screen() const { return screenState; }
    int SelectedLevel() const { return selectedLevel; }
    bool QuitRequested() const { return quitRequested; }
    // The plate under the level's clock, where a tap opens the pause menu.
    static constexpr SDL_Rect CLOCK_PLATE = {124, 185, 68, 55};
    static bool OnClockPlate(int x, int y);
    // The game ends at the end of this frame, progress saved as it ends.
    void RequestQuit() { quitRequested = true; }
    // Where the game cannot end (a web page), the end of the credits leads
    // back to the intro and its music instead.
    void ReturnToIntro();
    // The how-to-play card is up over the level.
    bool HowToPlayUp() const { return card.Up(); }
    Gameengine* GetGameengine() const { return pGameengine; }
    Popup* GetPopup() const { return pPopup; }

  private:
    void PlayingFrame(const Input& input);
    void HowToPlayFrame(const Input& input);
    void UpdateGame(GameKey key, int x, int y);
    void OpenPauseMenu();
    void PopupFrame(const Input& input);
    void CreditsFrame(const Input& input);

    Progress& progress;
    const ShellPictures& pictures;
    SDL_Surface* pScreen = nullptr;
    Soundplayer* pSoundplayer = nullptr;
    Gameengine* pGameengine = nullptr;
    Popup* pPopup = nullptr;
    HowToPlayCard card;
    int selectedLevel = 0;
    ScreenState screenState = SCREEN_INTRO;
    // The screen as the frame began: a change anywhere in the frame, the
    // event pass included, is saved at its end.
    ScreenState screenAtFrameStart = SCREEN_INTRO;
    // The level was paused by an event of this frame (PauseOnFocusLost).
    bool pausedThisFrame = false;
    // The finger of the level's last frame was still down as a popup opened.
    bool touchHeldIntoPopup = false;
    bool quitRequested = false;
};

#endif
