// Picture loading, blitting and the game's one font.
#ifndef DUSKLICK_GRAPHICS_H
#define DUSKLICK_GRAPHICS_H

#include <string>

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
// Copies the whole of src with its top-left corner at (x, y) of dst, clipped by SDL.
void blitPicture(SDL_Surface* src, SDL_Surface* dst, int x, int y);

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

#endif
