// The overlay screens of the shell: the level-complete and level-failed
// messages, the final congratulations, the pause menu and the credits.
#ifndef DUSKLICK_POPUP_H
#define DUSKLICK_POPUP_H

#include "SDL.h"
#include "input.h"
#include "screensize.h"
#include "screenstate.h"

class Sprite;

enum PopupKind {
    POPUP_LEVEL_COMPLETE = 0,
    POPUP_LEVEL_FAILED = 1,
    POPUP_GAME_COMPLETE = 2,
    POPUP_PAUSE = 3,
    POPUP_CREDITS = 4,
    POPUP__COUNT = 5,
};

// Which text of a popup.
enum PopupText {
    POPUP_TEXT_LINE1 = 0,
    POPUP_TEXT_LINE2 = 1,
    POPUP_TEXT_LINE3 = 2,
    POPUP_TEXT_TITLE = 3,
    POPUP_TEXT_MESSAGE = 4,
    POPUP_TEXT_COUNT = 5,
};

// There is one popup; its texts and pictures live at file scope of its unit.
class Popup {
  public:
    static constexpr int LINE_SIZE = 100;  // each formatted line, terminator included
    static constexpr int menuX = 90;
    static constexpr int menuRowY[3] = {80, 110, 140};
    // All popup text is drawn in this colour.
    static constexpr int RED = 100;
    static constexpr int GREEN = 160;
    static constexpr int BLUE = 230;

    explicit Popup(SDL_Surface* pScreen);
    virtual ~Popup();
    Popup(const Popup&) = delete;
    Popup& operator=(const Popup&) = delete;

    void SetKind(PopupKind newKind);
    void ClearTexts();
    // n: the 1-based number of the level just won.
    void SetupLevelComplete(int n);
    // level: the 0-based index of the level lost.
    void SetupLevelFailed(int level);
    void SetupGameComplete();
    void SetupPauseMenu();
    // The device the prompts name: the texts above for the pad, others for
    // the keyboard, the mouse and touch. Follows the player from frame to frame.
    static void SetDevice(InputDevice newDevice);
    static InputDevice GetDevice();
    // Where the prompt for a device other than the pad may be drawn: centred
    // in the strip between the background's bottom corners.
    static constexpr SDL_Rect PROMPT_BOX = {48, 194, 224, 32};
    // The credits' button for a device other than the pad covers the
    // picture's own here.
    static constexpr SDL_Rect CREDITS_BUTTON = {112, 203, 96, 24};
    static const char* CreditsButtonPath(InputDevice device);
    void Draw();
    // Turns a frame's input into the shell's next screen.
    ScreenState HandleInput(GameKey key, int x, int y, bool touching, bool released);

    PopupKind GetKind() const;
    // The popups' background (magenta corners let the screen show through),
    // for another card drawn as a popup is; nothing while no popup exists.
    static void DrawBackground(SDL_Surface* screen);
    static int GetArrowIndex();
    // The message is the prompt for the device set.
    static const char* GetText(PopupText which);
    // The prompt a kind shows for a device; empty where the kind has none.
    static const char* Prompt(PopupKind kind, InputDevice device);
    // Where a kind draws a text; x < 0 when the kind does not draw it. A
    // prompt for a device other than the pad is centred on PROMPT_BOX at
    // the message's height instead.
    static SDL_Rect TextPosition(PopupKind kind, PopupText which);

    static const char* const BACKGROUND_PATH;
    static const char* const CREDITS_PATH;
    static const char* const ARROW_PATH;

    // Frees the shared pictures; the next popup made loads them again.
    static void Release();

  private:
    SDL_Surface* pScreen;  // not owned
};

#endif
