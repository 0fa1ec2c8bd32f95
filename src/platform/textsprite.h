// One line of text in the game's gold, with a position and a visibility flag.
#ifndef DUSKLICK_TEXTSPRITE_H
#define DUSKLICK_TEXTSPRITE_H

#include <string>

#include "SDL.h"

class Textsprite {
  public:
    static constexpr int RED = 255;
    static constexpr int GREEN = 217;
    static constexpr int BLUE = 4;

    Textsprite();
    virtual ~Textsprite();

    void SetText(const std::string& newText);
    void SetPosition(int newX, int newY);
    // Kept for owners that track it; the text is always drawn from its top-left corner.
    void SetAnchor(int newAnchor);
    void Show();
    void Hide();
    void Draw(SDL_Surface* pDestination);

    const std::string& GetText() const { return text; }
    int GetAnchor() const { return anchor; }
    bool IsVisible() const { return visible; }

  private:
    std::string text;
    int anchor = 0;
    int x = 0;
    int y = 0;
    bool visible = true;
};

#endif
