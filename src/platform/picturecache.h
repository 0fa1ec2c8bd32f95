// Pictures read from disk once and shared. A level's frames must never wait
// for a file: every picture a level can show is read when the level is
// created, and a sprite that changes its picture afterwards gets the copy
// that is already in memory.
//
// SDL counts references to a surface, so sharing needs no new ownership
// rules: whoever acquires a picture frees it with SDL_FreeSurface as before,
// and a picture still shown by a sprite lives on after the cache lets go.
#ifndef DUSKLICK_PICTURECACHE_H
#define DUSKLICK_PICTURECACHE_H

#include <string>

#include "SDL.h"

class PictureCache {
  public:
    // A reference to the picture at path (relative to the working folder),
    // converted to the screen's format; null when it cannot be loaded. A file
    // that failed is not tried again until Clear.
    static SDL_Surface* Acquire(const std::string& path);
    // Loads the picture now, so that a later Acquire does not touch the disk.
    static void Preload(const std::string& path);
    // Lets go of every picture; those in use stay with their users. The
    // shell calls it before the screen goes away.
    static void Clear();
    // Off, every Acquire reads its file again, as sprites did before there
    // was a cache: the tests draw a scene both ways and compare.
    static void SetEnabled(bool enabled);
    // Pictures held, and the bytes of their pixels.
    static int Count();
    static size_t PixelBytes();
};

#endif
