// The one-time card over a first-time player's first level: what the shift
// asks (the goal) and the three steps of a sale, with the controls of the
// device in hand. The level waits under it, its clock stopped, until any
// input takes the card away; that input does nothing else.
#ifndef DUSKLICK_HOWTOPLAYCARD_H
#define DUSKLICK_HOWTOPLAYCARD_H

#include "SDL.h"
#include "input.h"

class HowToPlayCard {
  public:
    static constexpr int LINE_COUNT = 7;
    static constexpr int CONTROLS_LINE = 5;
    // Drawn centred on x = 160, at these heights: the title, four lines on
    // the goal and the sale, the controls, and the way to go on.
    static constexpr int lineY[LINE_COUNT] = {20, 68, 90, 112, 134, 156, 200};

    // Puts the card up, and takes it down.
    void Show();
    void Dismiss();
    bool Up() const { return up; }
    // Draws the card over what screen shows (the level, stopped), on the
    // popups' background.
    void Draw(SDL_Surface* screen, InputDevice device) const;

    // The card's texts for a device, top to bottom.
    static const char* Line(int line, InputDevice device);

  private:
    bool up = false;
};

#endif
