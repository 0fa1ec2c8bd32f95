/*
 * An enum value indexes both the table of paths and the array of surfaces. Load fills the array
 * from the table, and drawing only borrows what it holds. Free, which the destructor also calls,
 * empties it.
 */
#include "shellpictures.h"

#include <cassert>

#include "graphics.h"
#include "tablerows.h"

namespace {

struct ShellPictureFile {
    ShellPicture picture;
    const char* path;
};

constexpr ShellPictureFile shellPictureFiles[SHELL_PICTURE_COUNT] = {
    {SHELL_PICTURE_INTRO, "./assets/bg/intro.bmp"},
    {SHELL_PICTURE_BACKDROP, "./assets/bg/world1_0.bmp"},
    {SHELL_PICTURE_PLAY_HIGHLIGHT, "./assets/osd/introbutton_play.bmp"},
    {SHELL_PICTURE_QUIT_HIGHLIGHT, "./assets/osd/introbutton_quit.bmp"},
    {SHELL_PICTURE_LEVEL_SIGN, "./assets/osd/intro_levelsign.bmp"},
};

// Lookups go by position and never read the picture column, so a swapped row would silently load
// the wrong file.
static_assert(RowsInOrder(shellPictureFiles, &ShellPictureFile::picture),
              "picture table rows must follow ShellPicture");

}  // namespace

const char* ShellPictures::Path(int picture) {
    assert(picture >= 0 && picture < SHELL_PICTURE_COUNT);
    return shellPictureFiles[picture].path;
}

ShellPictures::~ShellPictures() {
    Free();
}

// Overwrites the slots without freeing them, so a repeated Load needs Free first.
void ShellPictures::Load() {
    for (int picture = 0; picture < SHELL_PICTURE_COUNT; ++picture) {
        pictures[picture] = loadImage(shellPictureFiles[picture].path);
    }
}

void ShellPictures::Free() {
    // A reference, so that the null lands in the array and a second Free skips the slot.
    for (SDL_Surface*& picture : pictures) {
        if (picture) {
            SDL_FreeSurface(picture);
            picture = nullptr;
        }
    }
}

void ShellPictures::Draw(ShellPicture picture, SDL_Surface* screen, int x, int y) const {
    DrawWhole(pictures[picture], screen, x, y);
}

void ShellPictures::DrawWhole(SDL_Surface* picture, SDL_Surface* screen, int x, int y) {
    if (picture) {
        blitSurface(picture, screen, 0, 0, x, y, picture->w, picture->h);
    }
}
