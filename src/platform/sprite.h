// A picture with a position, an anchor and a visibility flag. Owners draw
// their sprites themselves, back to front; a sprite never draws on its own.
#ifndef DUSKLICK_SPRITE_H
#define DUSKLICK_SPRITE_H

#include <string>

#include "SDL.h"

// Which point of the picture the sprite's (x, y) names.
enum SpriteAnchor {
    ANCHOR_TOP_LEFT = 0,
    ANCHOR_CENTER = 1,
    ANCHOR_MIDDLE_LEFT = 2,
    ANCHOR_BOTTOM_CENTER = 3,
};

class Sprite {
  public:
    Sprite();
    Sprite(const std::string& path, int anchor, int x, int y);
    virtual ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    // Replaces the picture; a file that cannot be loaded leaves no picture.
    // Anchor, position and visibility stay. The picture comes from the
    // picture cache: a file already read is not read again.
    void LoadImage(const std::string& path);
    void SetPosition(int x, int y);
    void SetAnchor(int anchor);
    void Show();
    void Hide();
    void Draw(SDL_Surface* pDestination);

    int GetX() const { return x; }
    int GetY() const { return y; }
    int GetAnchor() const { return anchor; }
    bool IsVisible() const { return visible; }
    // The picture in the display format; null when none is loaded. Shared
    // with every sprite of the same file; the sprite holds a reference.
    SDL_Surface* GetSurface() const { return pSurface; }

  private:
    SDL_Surface* pSurface = nullptr;
    int anchor = ANCHOR_TOP_LEFT;
    int x = 0;
    int y = 0;
    bool visible = true;
};

#endif
