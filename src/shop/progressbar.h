// The small timer shown beside a time-based machine while it works: nine
// pictures, one step every few frames, then it reports that it is done.
#ifndef DUSKLICK_PROGRESSBAR_H
#define DUSKLICK_PROGRESSBAR_H

#include "SDL.h"

class Sprite;

// Pictures timer0 (empty) to timer8 (full).
const int PROGRESSBAR_IMAGES = 9;

class Progressbar {
  public:
    // Centred on (x, y); hidden until Start.
    Progressbar(int x, int y, SDL_Surface* pScreen);
    virtual ~Progressbar();
    Progressbar(const Progressbar&) = delete;
    Progressbar& operator=(const Progressbar&) = delete;

    // Runs from the empty picture again, one step every interval updates.
    void Start(int interval);
    // One frame of progress; the first update after Start shows picture 0.
    void Update();
    bool IsDone() const;
    void Hide();
    void Draw();
    int GetX() const;
    int GetY() const;

    bool IsVisible() const;
    // Whether the next update shows the next picture.
    bool StepsOnNextUpdate() const { return countdown <= 1; }

    // "assets/osd/timer<index>.bmp", index 0..8.
    static const char* ImagePath(int index);

  private:
    int interval = 0;
    int countdown = 0;
    int x;
    int y;
    bool done = false;
    SDL_Surface* pScreen;  // not owned
    Sprite* pSprite;       // owned
    int imageIndex = 0;
};

#endif
