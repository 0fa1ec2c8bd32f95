// The four texts of the in-game status bar: money earned, money goal, the
// clock and the end of the shift. The engine writes each text when its value
// changes; drawing only renders the stored strings.
//
// There is one Hud; its texts and blink counters live at file scope of this unit.
#ifndef DUSKLICK_HUD_H
#define DUSKLICK_HUD_H

#include "SDL.h"

// The status bar's texts, in drawing order.
enum HudText {
    HUD_TEXT_MONEY = 0,
    HUD_TEXT_CLOCK = 1,
    HUD_TEXT_END_TIME = 2,
    HUD_TEXT_GOAL = 3,
    HUD_TEXT_COUNT = 4,
};

class Hud {
  public:
    // Room for every text, sign and terminator included.
    static constexpr int TEXT_SIZE = 30;
    // A blinking text is on and off for this many frames each.
    static constexpr int BLINK_PHASE_FRAMES = 4;

    // Keeps the screen to draw on and starts from Reset.
    explicit Hud(SDL_Surface* pScreen);
    virtual ~Hud();
    Hud(const Hud&) = delete;
    Hud& operator=(const Hud&) = delete;

    // Money and goal 0, clock and end time 00:00, nothing blinking.
    void Reset();
    void SetMoney(int money);
    void SetMoneyGoal(int goal);
    void SetTime(int hour, int minute);
    void SetTimeEnd(int hour, int minute);
    // The money text, or the clock, blinks for the given number of frames.
    void BlinkMoney(int duration);
    void BlinkTimer(int duration);
    // Once per frame: the blink counters run down.
    void Update();
    void Draw();

    // The stored text, ready to draw.
    static const char* GetText(int which);
    // Where the text's top-left corner goes, and its colour.
    static int TextX(int which);
    static int TextY(int which);
    static SDL_Color TextColour(int which);
    // Frames of blinking left.
    static int GetMoneyBlink();
    static int GetTimerBlink();
    // False while the text is in the off half of a blink.
    static bool IsTextShown(int which);

  private:
    SDL_Surface* pScreen;  // not owned
};

#endif
