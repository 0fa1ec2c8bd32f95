// The short-lived text that floats up from a customer who has just paid.
// There is one floating text in the program; a new text replaces the one
// still floating.
#ifndef DUSKLICK_FLOATTEXT_H
#define DUSKLICK_FLOATTEXT_H

#include <string>

#include "SDL.h"

class Textsprite;

// How the text moves per update. Int-sized: any int may arrive here, and
// Update reports the values it does not know.
enum FloatTextType : int {
    FLOAT_TEXT_STILL = 0,
    FLOAT_TEXT_RISE = 1,
    // Rises and sways: left for 7 pixels of height, right for 5, in every 12.
    FLOAT_TEXT_RISE_WAVE = 2,
    FLOAT_TEXT__COUNT = 3,
};

class Floattext {
  public:
    // Only one may exist at a time.
    explicit Floattext(SDL_Surface* pScreen);
    virtual ~Floattext();
    Floattext(const Floattext&) = delete;
    Floattext& operator=(const Floattext&) = delete;

    // Starts text with its top-left corner at (x, y), shown for duration
    // updates of 1. The last two numbers are accepted and not used.
    void Spawn(const std::string& text, FloatTextType type, int x, int y, int duration, int, int);
    // Moves the text by timestep frames' worth; hides it once its time is up.
    void Update(int timestep);
    void Show();
    // Hides the text at once.
    void Clear();

    FloatTextType GetType() const { return type; }
    int GetDuration() const { return duration; }
    int GetElapsed() const { return elapsed; }
    int GetX() const { return x; }
    int GetY() const { return y; }
    const std::string& GetText() const;
    bool IsVisible() const;

  private:
    FloatTextType type;
    int duration;
    int elapsed;
    int x;
    int y;
    Textsprite* pTextsprite;  // owned
    SDL_Surface* pScreen;     // not owned
};

#endif
