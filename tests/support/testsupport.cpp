/*
 * Gives tests real SDL surfaces and the game's devices, and undoes what it sets up. The scoped
 * classes save a state when built and restore it when destroyed, so nested ones must end in
 * reverse order. The pixel helpers compare raw values in the surface's own format, and colours
 * given as 0xRRGGBB are mapped to that format first. The fixtures open the devices, then the trace
 * capture, then the shop floor, and take them down the other way round.
 */
#include "testsupport.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "picturecache.h"
#include "randomseed.h"
#include "soundplayer.h"
#include "trace.h"

namespace fs = std::filesystem;

namespace testsupport {

std::string BuildDir() {
    return DUSKLICK_BUILD_DIR;
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "dusklick-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in the buffer, so pattern must be writable and
    // holds the real path only after the call.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    path = pattern;
}

TempDir::~TempDir() {
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

// The old folder is read in the initialiser, before the body moves away from it.
ScopedChdir::ScopedChdir(const std::string& dir) : previous(fs::current_path().string()) {
    fs::current_path(dir);
}

ScopedChdir::~ScopedChdir() {
    fs::current_path(previous);
}

void CopyAssetsExcept(const std::string& dir, std::initializer_list<std::string> leftOut) {
    const fs::path from = fs::path(BuildDir()) / "assets";
    const fs::path to = fs::path(dir) / "assets";
    fs::copy(from, to, fs::copy_options::recursive);
    for (const std::string& relative : leftOut) {
        // A name that is not there is passed over without an error, and a folder that still has
        // files in it throws.
        fs::remove(to / relative);
    }
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name(name) {
    const char* current = getenv(name);
    // A variable set to an empty text is not the same as one that is unset: had keeps them apart,
    // so the destructor knows whether to set or to remove it. The value is copied because setenv
    // may invalidate the pointer getenv gave.
    had = current != nullptr;
    if (had) {
        old = current;
    }
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (had) {
        setenv(name.c_str(), old.c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

ScopedScreen::ScopedScreen() {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        throw std::runtime_error(SDL_GetError());
    }
    screen = SDL_SetVideoMode(320, 240, 16, 0);
    if (!screen) {
        throw std::runtime_error(SDL_GetError());
    }
}

ScopedScreen::~ScopedScreen() {
    // The cache's pictures were made for this screen.
    PictureCache::Clear();
    SDL_Quit();
}

void OpenGameDevices(SDL_Surface** screen) {
    // A failed ASSERT leaves only this function, so a caller has to check for a fatal failure
    // before it uses the screen.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO), 0) << SDL_GetError();
    *screen = SDL_SetVideoMode(320, 240, 16, 0);
    ASSERT_NE(*screen, nullptr) << SDL_GetError();
    ASSERT_EQ(Soundplayer::OpenAudio(), 0) << Mix_GetError();
}

void WriteBmp(const std::string& path, int w, int h,
              const std::function<Uint32(int, int)>& colourAt) {
    SDL_Surface* surface =
        SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xff0000, 0x00ff00, 0x0000ff, 0);
    if (!surface) {
        throw std::runtime_error(SDL_GetError());
    }
    SDL_LockSurface(surface);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Uint32 colour = colourAt(x, y);
            // Rows are pitch bytes apart, which can be more than w * 3, so the address is counted
            // in bytes. The colour 0xffd904 is stored as 04, d9, ff.
            Uint8* p = static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * 3;
            // 24-bit surfaces store the masks' bytes in memory order, low byte first.
            p[0] = colour & 0xff;
            p[1] = (colour >> 8) & 0xff;
            p[2] = (colour >> 16) & 0xff;
        }
    }
    SDL_UnlockSurface(surface);
    const int result = SDL_SaveBMP(surface, path.c_str());
    // Freed before the result is looked at, so a failed save does not leak the surface.
    SDL_FreeSurface(surface);
    if (result != 0) {
        throw std::runtime_error(SDL_GetError());
    }
}

void Fill(SDL_Surface* surface, Uint8 r, Uint8 g, Uint8 b) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, r, g, b));
}

// The caller holds the surface's lock. The value is in the surface's own format, and for one byte
// per pixel it is a palette index.
static Uint32 RawPixel(SDL_Surface* surface, int x, int y) {
    const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    switch (surface->format->BytesPerPixel) {
        case 2:
            return reinterpret_cast<const Uint16*>(row)[x];
        case 4:
            return reinterpret_cast<const Uint32*>(row)[x];
        case 3: {
            const Uint8* p = row + x * 3;
            return p[0] | (p[1] << 8) | (p[2] << 16);
        }
        default:
            return row[x];
    }
}

SDL_Color ColourAt(SDL_Surface* surface, int x, int y) {
    SDL_Color colour = {0, 0, 0, 0};
    SDL_LockSurface(surface);
    // A 16-bit pixel has fewer bits per channel than the colour it was drawn in, so the result can
    // be a little off; SameColour's tolerance allows for that.
    SDL_GetRGB(RawPixel(surface, x, y), surface->format, &colour.r, &colour.g, &colour.b);
    SDL_UnlockSurface(surface);
    return colour;
}

Uint32 MapRgb(SDL_Surface* surface, Uint32 rgb) {
    return SDL_MapRGB(surface->format, rgb >> 16, (rgb >> 8) & 0xff, rgb & 0xff);
}

bool IsExactly(SDL_Surface* surface, int x, int y, Uint32 rgb) {
    SDL_LockSurface(surface);
    const Uint32 pixel = RawPixel(surface, x, y);
    SDL_UnlockSurface(surface);
    // Both sides are in the surface's format, so colours that differ only in bits the format drops
    // count as equal.
    return pixel == MapRgb(surface, rgb);
}

bool SameColour(SDL_Color a, Uint8 r, Uint8 g, Uint8 b, int tolerance) {
    // The Uint8 operands are widened to int, so 3 - 5 is -2 and not 254.
    return std::abs(a.r - r) <= tolerance && std::abs(a.g - g) <= tolerance &&
           std::abs(a.b - b) <= tolerance;
}

// The smallest rectangle holding every pixel whose raw value passes the test.
template <typename Test>
static SDL_Rect AreaWhere(SDL_Surface* surface, Test passes) {
    // The edges start inside out, so the first passing pixel sets all four, and right stays -1
    // when none passes. A single pixel at (5, 7) gives left = right = 5 and a width of 5 - 5 + 1 =
    // 1.
    int left = surface->w, top = surface->h, right = -1, bottom = -1;
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            if (passes(RawPixel(surface, x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    SDL_UnlockSurface(surface);
    if (right < 0) {
        return SDL_Rect{0, 0, 0, 0};
    }
    return SDL_Rect{static_cast<Sint16>(left), static_cast<Sint16>(top),
                    static_cast<Uint16>(right - left + 1), static_cast<Uint16>(bottom - top + 1)};
}

SDL_Rect ChangedArea(SDL_Surface* surface, Uint32 background) {
    // The background is compared as a raw pixel value, so the caller maps it first, unlike the
    // colour ColourArea takes.
    return AreaWhere(surface, [background](Uint32 pixel) { return pixel != background; });
}

SDL_Rect ColourArea(SDL_Surface* surface, Uint32 rgb) {
    const Uint32 wanted = MapRgb(surface, rgb);
    return AreaWhere(surface, [wanted](Uint32 pixel) { return pixel == wanted; });
}

std::unique_ptr<Product> MakeProduct(const std::vector<int>& types) {
    auto product = std::make_unique<Product>();
    for (int type : types) {
        product->AddIngredient(static_cast<enIngredientType>(type));
    }
    return product;
}

bool SamePixels(SDL_Surface* a, SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h || a->format->BitsPerPixel != b->format->BitsPerPixel) {
        return false;
    }
    const int rowBytes = a->w * a->format->BytesPerPixel;
    for (int y = 0; y < a->h; ++y) {
        // Only the bytes of visible pixels are compared: the padding at a row's end has no set
        // content, and the two pitches may differ.
        if (memcmp(static_cast<Uint8*>(a->pixels) + y * a->pitch,
                   static_cast<Uint8*>(b->pixels) + y * b->pitch, rowBytes) != 0) {
            return false;
        }
    }
    return true;
}

SDL_Surface* Snapshot(SDL_Surface* surface) {
    // The copy keeps the surface's format, so SamePixels can compare the two byte for byte. The
    // caller frees it with SDL_FreeSurface.
    SDL_Surface* copy = SDL_ConvertSurface(surface, surface->format, SDL_SWSURFACE);
    if (!copy) {
        throw std::runtime_error(SDL_GetError());
    }
    return copy;
}

namespace {
// Trace holds a pointer to this string while collecting, so it has to outlive each capture.
std::string traceText;
}  // namespace

void CaptureTrace() {
    traceText.clear();
    Trace::CaptureInto(&traceText);
}

std::string TakeTrace() {
    // Collecting ends before the text is taken, and the swap leaves traceText empty.
    Trace::CaptureInto(nullptr);
    std::string said;
    said.swap(traceText);
    return said;
}

void GameDevicesTest::SetUp() {
    // The macro also leaves SetUp on failure, so no capture starts without devices.
    ASSERT_NO_FATAL_FAILURE(OpenGameDevices(&screen));
    CaptureTrace();  // the engine talks a lot
}

void GameDevicesTest::TearDown() {
    // What the game said last leads up to a failure: show that much of it.
    const size_t SHOWN_ON_FAILURE = 4000;
    const std::string said = TakeTrace();
    if (HasFailure()) {
        // Of 5000 bytes the last 4000 are shown, from byte 1000; a shorter text is shown whole.
        fputs(said.substr(said.size() > SHOWN_ON_FAILURE ? said.size() - SHOWN_ON_FAILURE : 0)
                  .c_str(),
              stdout);
    }
    // The seed source outlives the test object, so a counter set by one test would carry on into
    // the next.
    RandomSeed::SetSource(nullptr);
    Mix_CloseAudio();
    SDL_Quit();
}

void SceneTest::SetUp() {
    GameDevicesTest::SetUp();
    // A fatal failure in the base SetUp returns only from there, and the floor must not be built
    // on a null screen.
    if (!HasFatalFailure()) {
        floor = std::make_unique<harness::ShopFloor>(screen, drawing);
    }
}

void SceneTest::TearDown() {
    // The scene is freed while the screen and mixer are still open, and while its last lines are
    // still being collected.
    floor.reset();
    GameDevicesTest::TearDown();
}

void SceneTest::Choose(int type) {
    EXPECT_TRUE(floor->Choose(type)) << "type " << type << " is not offered";
}

void SceneTest::WaitFor(int place) {
    // This ends only the helper: the calling test goes on, already marked as failed.
    ASSERT_TRUE(floor->WaitFor(place)) << "the machine at place " << place << " is still busy";
}

}  // namespace testsupport
