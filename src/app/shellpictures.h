// The pictures the shell loads at start-up: the intro's menu board, its two
// highlights and its level sign, and the backdrop a level is drawn over.
// Loaded in the order of their table, kept until the shell's Teardown.
#ifndef DUSKLICK_SHELLPICTURES_H
#define DUSKLICK_SHELLPICTURES_H

#include "SDL.h"

// The pictures, in load order.
enum ShellPicture {
    SHELL_PICTURE_INTRO = 0,
    SHELL_PICTURE_BACKDROP = 1,
    SHELL_PICTURE_PLAY_HIGHLIGHT = 2,
    SHELL_PICTURE_QUIT_HIGHLIGHT = 3,
    SHELL_PICTURE_LEVEL_SIGN = 4,  // under the menu board, once a second level is reached
    SHELL_PICTURE_COUNT = 5,
};

class ShellPictures {
  public:
    static const char* Path(int picture);

    ShellPictures() = default;
    virtual ~ShellPictures();
    ShellPictures(const ShellPictures&) = delete;
    ShellPictures& operator=(const ShellPictures&) = delete;

    // Loads every picture in order; one that cannot be read stays null and
    // is drawn as nothing.
    void Load();
    // Frees them; before SDL quits. Safe to call more than once.
    void Free();
    SDL_Surface* Get(ShellPicture picture) const { return pictures[picture]; }

    // Draws the picture whole with its top-left corner at (x, y) of screen.
    void Draw(ShellPicture picture, SDL_Surface* screen, int x, int y) const;
    // The same for any picture; nothing for a null one.
    static void DrawWhole(SDL_Surface* picture, SDL_Surface* screen, int x, int y);

  private:
    SDL_Surface* pictures[SHELL_PICTURE_COUNT] = {};
};

#endif
