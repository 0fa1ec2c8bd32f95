// The game's picture: 320 x 240 at 16 bits per pixel, whatever the window.
#ifndef DUSKLICK_SCREENSIZE_H
#define DUSKLICK_SCREENSIZE_H

const int SCREEN_WIDTH = 320;
const int SCREEN_HEIGHT = 240;
const int SCREEN_BPP = 16;

#endif
