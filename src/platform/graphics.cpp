#include "graphics.h"

#include <cstdio>

#include "SDL_image.h"
#include "SDL_ttf.h"
#include "drawlog.h"
#include "errorlog.h"

const char* const FONT_PATH = "./assets/font/shlop.ttf";

static TTF_Font* font = nullptr;

namespace {

// Every blit and text of the game goes through this unit, so the log is
// filled here and nowhere else.
std::vector<DrawCall>* pDrawLog = nullptr;

// pSourceRect null for the whole picture. Does nothing while no log is set.
void recordBlit(SDL_Surface* pSource, const SDL_Rect* pSourceRect, SDL_Surface* pDestination,
                const SDL_Rect& destinationRect) {
    if (!pDrawLog) {
        return;
    }
    DrawCall call;
    call.pSource = pSource;
    call.wholeSource = pSourceRect == nullptr;
    if (pSourceRect) {
        call.sourceRect = *pSourceRect;
    }
    call.pDestination = pDestination;
    call.destinationRect = destinationRect;
    pDrawLog->push_back(call);
}

void recordText(SDL_Surface* dst, const char* text, int x, int y, const SDL_Color& colour,
                bool outlined = false) {
    if (!pDrawLog) {
        return;
    }
    DrawCall call;
    call.pDestination = dst;
    call.destinationRect = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    call.text = text;
    call.red = colour.r;
    call.green = colour.g;
    call.blue = colour.b;
    call.outlined = outlined;
    pDrawLog->push_back(call);
}

}  // namespace

static void setMagentaKey(SDL_Surface* surface) {
    if (surface) {
        SDL_SetColorKey(surface, SDL_SRCCOLORKEY, SDL_MapRGB(surface->format, 255, 0, 255));
    }
}

static int fileLoads = 0;

int imageFileLoads() {
    return fileLoads;
}

SDL_Surface* loadImage(const std::string& path) {
    ++fileLoads;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        return nullptr;
    }
    // Converting once here makes every later blit a plain 16-bit keyed copy.
    // The key is compared after conversion, so colours that round to magenta
    // in 5-6-5 are transparent too.
    SDL_Surface* converted = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    setMagentaKey(converted);
    return converted;
}

void blitSurface(SDL_Surface* src, SDL_Surface* dst, int sx, int sy, int dx, int dy, int w, int h) {
    if (!src || !dst) {
        return;
    }
    // SDL's rectangles hold 16-bit fields; larger values wrap as SDL itself would.
    SDL_Rect srcRect = {static_cast<Sint16>(sx), static_cast<Sint16>(sy), static_cast<Uint16>(w),
                        static_cast<Uint16>(h)};
    SDL_Rect dstRect = {static_cast<Sint16>(dx), static_cast<Sint16>(dy), static_cast<Uint16>(w),
                        static_cast<Uint16>(h)};
    recordBlit(src, &srcRect, dst, dstRect);
    SDL_UpperBlit(src, &srcRect, dst, &dstRect);
}

void blitPicture(SDL_Surface* src, SDL_Surface* dst, int x, int y) {
    if (!src || !dst) {
        return;
    }
    // Without a source rectangle SDL copies the whole picture; the
    // destination's size is SDL's to fill in.
    SDL_Rect dstRect = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    recordBlit(src, nullptr, dst, dstRect);
    SDL_UpperBlit(src, nullptr, dst, &dstRect);
}

int textWidth(const char* text) {
    int w = 0;
    int h = 0;
    if (!font || !text || TTF_SizeText(font, text, &w, &h) != 0) {
        return 0;
    }
    return w;
}

void drawText(SDL_Surface* dst, const char* text, int x, int y, int r, int g, int b) {
    // Without a font the game runs on silently textless rather than crashing
    // inside SDL_ttf; initFont has already reported the missing file.
    if (!font || !dst || !text || text[0] == '\0') {
        return;
    }
    SDL_Color colour = {static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b), 0};
    recordText(dst, text, x, y, colour);
    SDL_Surface* rendered = TTF_RenderText_Blended(font, text, colour);
    if (!rendered) {
        return;
    }
    SDL_Rect dstRect = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_UpperBlit(rendered, nullptr, dst, &dstRect);
    SDL_FreeSurface(rendered);
}

void drawOutlinedText(SDL_Surface* dst, const char* text, int x, int y, int r, int g, int b) {
    if (!font || !dst || !text || text[0] == '\0') {
        return;
    }
    SDL_Color colour = {static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b), 0};
    recordText(dst, text, x, y, colour, true);
    // Each colour rendered once: the ring is the ink copy blitted at the
    // eight neighbouring offsets, the text over it.
    SDL_Color ink = {static_cast<Uint8>(TEXT_OUTLINE_RGB >> 16),
                     static_cast<Uint8>((TEXT_OUTLINE_RGB >> 8) & 0xff),
                     static_cast<Uint8>(TEXT_OUTLINE_RGB & 0xff), 0};
    SDL_Surface* ring = TTF_RenderText_Blended(font, text, ink);
    SDL_Surface* rendered = TTF_RenderText_Blended(font, text, colour);
    if (ring) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx != 0 || dy != 0) {
                    SDL_Rect at = {static_cast<Sint16>(x + dx), static_cast<Sint16>(y + dy), 0, 0};
                    SDL_UpperBlit(ring, nullptr, dst, &at);
                }
            }
        }
        SDL_FreeSurface(ring);
    }
    if (rendered) {
        SDL_Rect at = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
        SDL_UpperBlit(rendered, nullptr, dst, &at);
        SDL_FreeSurface(rendered);
    }
}

void initFont() {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        ErrorLog::Line("Unable to initialize SDL_ttf: %s", TTF_GetError());
        return;
    }
    if (font) {
        TTF_CloseFont(font);
    }
    font = TTF_OpenFont(FONT_PATH, FONT_POINT_SIZE);
    if (!font) {
        ErrorLog::Line("Unable to open font: %s", TTF_GetError());
    }
}

void closeFont() {
    if (font) {
        TTF_CloseFont(font);
        font = nullptr;
    }
    if (TTF_WasInit()) {
        TTF_Quit();
    }
}

void setDrawLog(std::vector<DrawCall>* pLog) {
    pDrawLog = pLog;
}

void replayDrawCall(const DrawCall& call) {
    if (!call.pSource) {
        (call.outlined ? drawOutlinedText : drawText)(
            call.pDestination, call.text.c_str(), call.destinationRect.x, call.destinationRect.y,
            call.red, call.green, call.blue);
        return;
    }
    // SDL clips both rectangles in place: hand it copies.
    SDL_Rect source = call.sourceRect;
    SDL_Rect destination = call.destinationRect;
    SDL_UpperBlit(call.pSource, call.wholeSource ? nullptr : &source, call.pDestination,
                  &destination);
}
