// The bin for products that cannot be used. It keeps nothing: the engine
// takes the product from the player and deletes it.
#ifndef DUSKLICK_TRASHCAN_H
#define DUSKLICK_TRASHCAN_H

#include "actor.h"

class Sprite;

class Trashcan : public Actor {
  public:
    // (x, y) is the centre of the bin's picture.
    Trashcan(SDL_Surface* pScreen, int x, int y);

    void update() override;
    void show() override;
    void highlight() override;
    void dehighlight() override;
    ~Trashcan() override;

    bool IsHighlighted() const { return highlighted; }

    // The bin's picture, or its highlight.
    static const char* ImagePath(bool highlight);

  private:
    Sprite* pSprite;           // owned
    Sprite* pHighlightSprite;  // drawn over the bin while highlighted; owned
    bool highlighted = false;
};

#endif
