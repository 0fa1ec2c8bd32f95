// The intro menu: the board with Play and Quit, chosen by the stick, the
// pad or a touch, and the level sign under it that shows and steps the
// level Play starts once the player has reached more than the first. Play
// and Quit hand over to the level flow.
#ifndef DUSKLICK_INTROMENU_H
#define DUSKLICK_INTROMENU_H

#include "SDL.h"
#include "input.h"
#include "levelflow.h"
#include "progress.h"
#include "shellpictures.h"

class Soundplayer;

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

class IntroMenu {
  public:
    // Play and Quit go to flow; progress tells how far the level may be
    // stepped; the board, highlights and sign come from pictures.
    IntroMenu(LevelFlow& flow, const Progress& progress, const ShellPictures& pictures);
    virtual ~IntroMenu();
    IntroMenu(const IntroMenu&) = delete;
    IntroMenu& operator=(const IntroMenu&) = delete;

    // Draws on screen with sound from soundplayer (neither owned, both kept
    // until the shell's Teardown), Play highlighted.
    void Begin(SDL_Surface* screen, Soundplayer* soundplayer);
    // One frame of the intro: a touch chooses (the input's key becomes
    // select when it is lifted on an entry), then the key moves the
    // highlight, steps the level or chooses, and the menu is drawn.
    void Frame(Input& input);
    // INTRO_CHOICE_PLAY or INTRO_CHOICE_QUIT: the entry highlighted.
    int Choice() const { return choice; }

  private:
    void Touch(Input& input);
    void Step(GameKey key);
    // Steps the level Play starts among those reached; true when it moved.
    bool StepLevel(int step);
    void DrawLevelSign();

    LevelFlow& flow;
    const Progress& progress;
    const ShellPictures& pictures;
    SDL_Surface* pScreen = nullptr;
    Soundplayer* pSoundplayer = nullptr;
    int choice = INTRO_CHOICE_PLAY;
};

#endif
