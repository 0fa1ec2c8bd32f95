#include "picturecache.h"

#include <unistd.h>

#include <climits>
#include <map>

#include "graphics.h"

namespace {

// What a converted picture depends on besides its file: the screen's format.
struct ScreenFormat {
    Uint8 bitsPerPixel = 0;
    Uint32 rMask = 0;
    Uint32 gMask = 0;
    Uint32 bMask = 0;
    bool operator==(const ScreenFormat& other) const {
        return bitsPerPixel == other.bitsPerPixel && rMask == other.rMask && gMask == other.gMask &&
               bMask == other.bMask;
    }
};

// Keyed by the absolute path: the game reads relative to its working folder,
// and a test or tool that changes folders must not get another folder's
// picture. Never destroyed: a map torn down at exit would leave the pictures
// it held unreachable before the last user is gone (the shell clears it).
std::map<std::string, SDL_Surface*>& pictures = *new std::map<std::string, SDL_Surface*>;
ScreenFormat cachedFor;
bool enabled = true;

bool currentFormat(ScreenFormat* format) {
    const SDL_Surface* screen = SDL_GetVideoSurface();
    if (!screen || !screen->format) {
        return false;
    }
    format->bitsPerPixel = screen->format->BitsPerPixel;
    format->rMask = screen->format->Rmask;
    format->gMask = screen->format->Gmask;
    format->bMask = screen->format->Bmask;
    return true;
}

std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') {
        return path;
    }
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) {
        return path;
    }
    return std::string(cwd) + "/" + path;
}

}  // namespace

SDL_Surface* PictureCache::Acquire(const std::string& path) {
    ScreenFormat format;
    if (!enabled || !currentFormat(&format)) {
        return loadImage(path);  // no screen to convert for: nothing worth keeping
    }
    if (!(format == cachedFor)) {
        Clear();
        cachedFor = format;
    }
    const std::string key = absolute(path);
    auto found = pictures.find(key);
    if (found == pictures.end()) {
        found = pictures.emplace(key, loadImage(path)).first;
    }
    SDL_Surface* picture = found->second;
    if (picture) {
        ++picture->refcount;
    }
    return picture;
}

void PictureCache::Preload(const std::string& path) {
    if (!enabled) {
        return;  // nothing would be kept
    }
    SDL_Surface* picture = Acquire(path);
    if (picture) {
        SDL_FreeSurface(picture);
    }
}

void PictureCache::Clear() {
    for (auto& entry : pictures) {
        if (entry.second) {
            SDL_FreeSurface(entry.second);
        }
    }
    pictures.clear();
    cachedFor = ScreenFormat();
}

void PictureCache::SetEnabled(bool on) {
    enabled = on;
    if (!on) {
        Clear();
    }
}

int PictureCache::Count() {
    int count = 0;
    for (const auto& entry : pictures) {
        count += entry.second ? 1 : 0;
    }
    return count;
}

size_t PictureCache::PixelBytes() {
    size_t bytes = 0;
    for (const auto& entry : pictures) {
        if (entry.second) {
            bytes += static_cast<size_t>(entry.second->pitch) * entry.second->h;
        }
    }
    return bytes;
}
