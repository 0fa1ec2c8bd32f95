// Picture loading, blitting and the game's one font.
#ifndef DUSKLICK_GRAPHICS_H
#define DUSKLICK_GRAPHICS_H

#include <string>
#include <vector>

#include "SDL.h"

// The one font every text of the game is drawn with, at 20 points.
extern const char* const FONT_PATH;
const int FONT_POINT_SIZE = 20;

// Loads a BMP or PNG, converts it to the screen format and makes magenta
// (255, 0, 255) transparent. Returns null when the file cannot be read.
// The caller owns the surface and frees it with SDL_FreeSurface.
SDL_Surface* loadImage(const std::string& path);
// How many times loadImage has read a picture file (a seam for the tests
// that check that a running level reads none).
int imageFileLoads();

// Copies the w x h rectangle at (sx, sy) of src to (dx, dy) of dst, clipped by SDL.
void blitSurface(SDL_Surface* src, SDL_Surface* dst, int sx, int sy, int dx, int dy, int w, int h);

// Draws one line of Latin-1 text with its top-left corner at (x, y).
// Draws nothing for an empty text or when the font could not be opened.
void drawText(SDL_Surface* dst, const char* text, int x, int y, int r, int g, int b);

// How wide drawText would draw text, in pixels; 0 without a font.
int textWidth(const char* text);

// The same with a one-pixel ring of the ink colour around every letter, so
// that a text reads over light and dark alike.
void drawOutlinedText(SDL_Surface* dst, const char* text, int x, int y, int r, int g, int b);
// The outlines' ink.
const Uint32 TEXT_OUTLINE_RGB = 0x1a1026;

// Starts SDL_ttf and opens the shared font; closeFont undoes both.
void initFont();
void closeFont();

// One drawing call as blitSurface, drawText or Sprite::Draw made it, so that
// benchmarks and tools can replay a frame's drawing without the game.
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
// recording. The log stays the caller's.
void setDrawLog(std::vector<DrawCall>* pLog);
// How a blit made outside this unit reports itself; pSourceRect null for the
// whole picture. Does nothing while no log is set.
void recordBlit(SDL_Surface* pSource, const SDL_Rect* pSourceRect, SDL_Surface* pDestination,
                const SDL_Rect& destinationRect);

#endif
