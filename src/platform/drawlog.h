// The record of a frame's drawing that benchmarks, tools and tests replay
// without the game. The game itself never sets a log; keeping this out of
// graphics.h keeps the drawing interface to what the game draws with.
#ifndef DUSKLICK_DRAWLOG_H
#define DUSKLICK_DRAWLOG_H

#include <string>
#include <vector>

#include "SDL.h"

// One drawing call as blitSurface, blitPicture, drawText or
// drawOutlinedText made it.
struct DrawCall {
    SDL_Surface* pSource = nullptr;  // the picture; null for a text
    bool wholeSource = false;        // the whole picture rather than sourceRect
    SDL_Rect sourceRect = {0, 0, 0, 0};
    SDL_Surface* pDestination = nullptr;
    SDL_Rect destinationRect = {0, 0, 0, 0};  // as asked for, before SDL clips it
    std::string text;                         // a text, drawn in red, green, blue
    Uint8 red = 0;
    Uint8 green = 0;
    Uint8 blue = 0;
    bool outlined = false;  // the text inside a one-pixel ring of ink (drawOutlinedText)
};

// While a log is set, every drawing call is appended to it; null stops the
// recording. The log stays the caller's. Implemented with the drawing calls
// in graphics.cpp.
void setDrawLog(std::vector<DrawCall>* pLog);
// Makes one recorded call again, as it was made (the recording, if a log is
// set, records it again too).
void replayDrawCall(const DrawCall& call);

#endif
