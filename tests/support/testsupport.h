// Shared helpers for the in-process tests: real SDL surfaces under the dummy
// drivers, scratch folders, fixture pictures, pixel probes, and the fixtures
// that open the game's devices and build the shop floor on them.
#ifndef DUSKLICK_TESTSUPPORT_H
#define DUSKLICK_TESTSUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SDL.h"
#include "product.h"
#include "shopfloor.h"

namespace testsupport {

// The build tree, which holds the generated assets/ folder.
std::string BuildDir();

// A fresh folder that is removed with everything in it at the end of its scope.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path; }

  private:
    std::string path;
};

// Changes the working directory for its scope, as the game reads every file relative to it.
class ScopedChdir {
  public:
    explicit ScopedChdir(const std::string& dir);
    ~ScopedChdir();

  private:
    std::string previous;
};

// Copies the built assets/ into dir/assets, leaving out the given relative paths.
void CopyAssetsExcept(const std::string& dir, std::initializer_list<std::string> leftOut);

// Sets or clears an environment variable for its scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();

  private:
    std::string name;
    bool had;
    std::string old;
};

// Opens the 320 x 240 16-bit software screen under the dummy video driver.
class ScopedScreen {
  public:
    ScopedScreen();
    ~ScopedScreen();
    SDL_Surface* Get() const { return screen; }

  private:
    SDL_Surface* screen;
};

// Starts SDL's video and audio, opens the game's screen and its mixer, as
// the shell does, for tests that run the whole scene.
// Fails the test (fatally) when a device cannot be opened.
void OpenGameDevices(SDL_Surface** screen);

// Writes a 24-bit BMP whose pixel (x, y) has the colour colourAt(x, y) (0xRRGGBB).
void WriteBmp(const std::string& path, int w, int h,
              const std::function<Uint32(int, int)>& colourAt);

void Fill(SDL_Surface* surface, Uint8 r, Uint8 g, Uint8 b);
SDL_Color ColourAt(SDL_Surface* surface, int x, int y);
// A 0xRRGGBB colour in the surface's own pixel format.
Uint32 MapRgb(SDL_Surface* surface, Uint32 rgb);
// Whether the pixel is exactly the 0xRRGGBB colour once mapped to the surface's format.
bool IsExactly(SDL_Surface* surface, int x, int y, Uint32 rgb);
bool SameColour(SDL_Color a, Uint8 r, Uint8 g, Uint8 b, int tolerance = 8);

// A product holding the given ingredient types, in order.
std::unique_ptr<Product> MakeProduct(const std::vector<int>& types);

// The smallest rectangle holding every pixel that differs from the given
// 16-bit background value; w = h = 0 when none does.
SDL_Rect ChangedArea(SDL_Surface* surface, Uint32 background);
// The same for every pixel that is exactly the 0xRRGGBB colour.
SDL_Rect ColourArea(SDL_Surface* surface, Uint32 rgb);

// True when both surfaces hold the same pixels.
bool SamePixels(SDL_Surface* a, SDL_Surface* b);

// A copy of a surface's pixels to compare against later.
SDL_Surface* Snapshot(SDL_Surface* surface);

// The game's commentary, kept out of the test log: CaptureTrace starts
// collecting it afresh, TakeTrace ends that and returns what was said since.
void CaptureTrace();
std::string TakeTrace();

// The game's devices opened as the shell opens them (OpenGameDevices), and
// what the game says kept out of the test log unless the test fails. The
// random generator is back on the clock afterwards.
class GameDevicesTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    SDL_Surface* screen = nullptr;
};

// The real scene built by hand on those devices, in the build tree, with
// shortcuts that fail the test when a step cannot be taken.
class SceneTest : public GameDevicesTest {
  protected:
    using Drawing = harness::ShopFloor::Drawing;

    explicit SceneTest(Drawing drawing = Drawing::EACH_FRAME) : drawing(drawing) {}
    void SetUp() override;
    void TearDown() override;

    Gameengine* Engine() const { return floor->Engine(); }
    void Start(int level) { floor->Start(level); }
    GameState Frame(GameKey key = GAMEKEY_NONE, int x = -1, int y = -1) {
        return floor->Frame(key, x, y);
    }
    void Frames(int n) { floor->Frames(n); }
    GameState Touch(int place) { return floor->Touch(place); }
    // Chooses type in the open selector by its arrow.
    void Choose(int type);
    // Runs frames until the machine on place is done.
    void WaitFor(int place);
    static int CursorPlace() { return harness::ShopFloor::CursorPlace(); }
    static int CustomerPlace() { return harness::ShopFloor::CustomerPlace(); }

    std::unique_ptr<harness::ShopFloor> floor;

  private:
    Drawing drawing;
};

}  // namespace testsupport

#endif
