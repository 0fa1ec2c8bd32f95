#include "intromenu.h"

#include <string>

#include "graphics.h"
#include "soundplayer.h"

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

IntroMenu::IntroMenu(LevelFlow& flow, const Progress& progress, const ShellPictures& pictures)
    : flow(flow), progress(progress), pictures(pictures) {}

IntroMenu::~IntroMenu() = default;

void IntroMenu::Begin(SDL_Surface* screen, Soundplayer* soundplayer) {
    pScreen = screen;
    pSoundplayer = soundplayer;
    choice = INTRO_CHOICE_PLAY;
}

void IntroMenu::Frame(Input& input) {
    if (input.TouchDown() || input.TouchReleased()) {
        Touch(input);
    }
    Step(input.Key());
}

void IntroMenu::Touch(Input& input) {
    const int x = input.TouchX();
    const int y = input.TouchY();
    if (progress.Reached() > 0 && input.TouchReleased()) {
        for (const LevelArrow& arrow : levelArrows) {
            if (x >= arrow.left && x <= arrow.right && y >= arrow.top && y <= arrow.bottom) {
                // The arrows belong to Play: touching one highlights it too.
                choice = INTRO_CHOICE_PLAY;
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
            choice = button.choice;
            if (input.TouchReleased()) {
                input.SetKey(GAMEKEY_SELECT);
            }
            return;
        }
    }
}

void IntroMenu::Step(GameKey key) {
    pictures.Draw(SHELL_PICTURE_INTRO, pScreen, 0, 0);
    switch (key) {
        case GAMEKEY_DOWN:
            if (choice == INTRO_CHOICE_PLAY) {
                choice = INTRO_CHOICE_QUIT;
                pSoundplayer->PlaySound(SFX_PRODUCT_COOKED1);
            }
            break;
        case GAMEKEY_UP:
            if (choice == INTRO_CHOICE_QUIT) {
                choice = INTRO_CHOICE_PLAY;
                pSoundplayer->PlaySound(SFX_PRODUCT_COOKED1);
            }
            break;
        case GAMEKEY_LEFT:
        case GAMEKEY_RIGHT:
            // Sideways steps the level Play starts, once there is a choice.
            if (choice == INTRO_CHOICE_PLAY && StepLevel(key == GAMEKEY_LEFT ? -1 : 1)) {
                pSoundplayer->PlaySound(SFX_PRODUCT_COOKED1);
            }
            break;
        case GAMEKEY_SELECT:
            if (choice == INTRO_CHOICE_PLAY) {
                flow.StartPlay();
            } else {
                flow.ShowCredits();
            }
            break;
        default:
            break;
    }
    // Drawn also on the frame that chose: over the level's first picture,
    // or the intro the credits come over.
    const IntroButton& chosen = introButtons[choice];
    pictures.Draw(chosen.highlight, pScreen, chosen.highlightX, chosen.highlightY);
    DrawLevelSign();
}

bool IntroMenu::StepLevel(int step) {
    const int level = flow.SelectedLevel() + step;
    if (level < 0 || level > progress.Reached()) {
        return false;
    }
    flow.SelectLevel(level);
    return true;
}

void IntroMenu::DrawLevelSign() {
    // Until a second level is reached there is nothing to choose, and the
    // intro is exactly the menu board it always was.
    if (progress.Reached() == 0 || flow.Screen() != SCREEN_INTRO) {
        return;
    }
    pictures.Draw(SHELL_PICTURE_LEVEL_SIGN, pScreen, levelSign.x, levelSign.y);
    const std::string text = "Level " + std::to_string(flow.SelectedLevel() + 1);
    drawText(pScreen, text.c_str(), levelSign.textCentreX - textWidth(text.c_str()) / 2,
             levelSign.textY, levelSign.red, levelSign.green, levelSign.blue);
}
