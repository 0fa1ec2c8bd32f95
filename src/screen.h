// The game's picture size and the screens the shell moves between. They sit
// apart from the shell so that the units under it (the player, the floating
// texts, the popups) can check positions and answer with a screen without
// reaching up for the whole frame loop.
#ifndef DUSKLICK_SCREEN_H
#define DUSKLICK_SCREEN_H

const int SCREEN_WIDTH = 320;
const int SCREEN_HEIGHT = 240;
const int SCREEN_BPP = 16;

// The shell's current screen; also what a popup answers.
enum ScreenState {
    SCREEN_INTRO = 0,
    SCREEN_PLAYING = 1,
    SCREEN_RESUME = 2,
    SCREEN_POPUP = 3,
    SCREEN_CREDITS = 4,
    SCREEN_QUIT = 5,
};

#endif
