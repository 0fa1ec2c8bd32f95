// A record of what every frame showed, small enough to keep in the
// repository: one 64-bit hash of the game's picture per frame, with a run of
// identical frames written once with its length. Two runs that show the same
// pixels write the same file.
#ifndef DUSKLICK_FRAMEHASHES_H
#define DUSKLICK_FRAMEHASHES_H

#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "SDL.h"

class FrameHashes {
  public:
    FrameHashes() = default;
    ~FrameHashes() { Close(); }
    FrameHashes(const FrameHashes&) = delete;
    FrameHashes& operator=(const FrameHashes&) = delete;

    // False when the file cannot be written.
    bool Open(const char* path) {
        file = fopen(path, "w");
        return file != nullptr;
    }
    bool IsOpen() const { return file != nullptr; }

    // FNV-1a over the visible pixels, row by row (the pitch's padding left out).
    static uint64_t Hash(SDL_Surface* surface) {
        uint64_t hash = 1469598103934665603ull;
        if (!surface) {
            return hash;
        }
        if (SDL_MUSTLOCK(surface)) {
            SDL_LockSurface(surface);
        }
        const int rowBytes = surface->w * surface->format->BytesPerPixel;
        for (int y = 0; y < surface->h; ++y) {
            const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
            for (int x = 0; x < rowBytes; ++x) {
                hash = (hash ^ row[x]) * 1099511628211ull;
            }
        }
        if (SDL_MUSTLOCK(surface)) {
            SDL_UnlockSurface(surface);
        }
        return hash;
    }

    // A frame shown: its picture's hash, or a marker when there is none
    // (no screen between two runs of the game).
    void Add(SDL_Surface* surface) {
        if (!file) {
            return;
        }
        const uint64_t hash = Hash(surface);
        if (count > 0 && hash == last) {
            ++count;
            return;
        }
        Flush();
        last = hash;
        count = 1;
    }

    void Close() {
        if (file) {
            Flush();
            fclose(file);
            file = nullptr;
        }
    }

  private:
    void Flush() {
        if (count > 0) {
            fprintf(file, "%016" PRIx64 " %ld\n", last, count);
        }
        count = 0;
    }

    FILE* file = nullptr;
    uint64_t last = 0;
    long count = 0;
};

#endif
