// The screens the shell moves between; also what a popup answers.
#ifndef DUSKLICK_SCREENSTATE_H
#define DUSKLICK_SCREENSTATE_H

enum ScreenState {
    SCREEN_INTRO = 0,
    SCREEN_PLAYING = 1,
    SCREEN_RESUME = 2,
    SCREEN_POPUP = 3,
    SCREEN_CREDITS = 4,
    SCREEN_QUIT = 5,
};

#endif
