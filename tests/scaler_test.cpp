#include "scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Pixels outside every rectangle start as the canary; the padding of source
// rows holds the poison. Both are even and every picture pixel is odd, so a
// pixel written outside its place or read from the padding cannot pass.
const Uint16 CANARY = 0xA5A4;
const Uint16 POISON = 0x5A5A;

// Distinct for the first 32768 pixels: a source of up to 102 rows of 320
// shows every pixel in it once.
Uint16 PictureValue(int x, int y, int w) {
    return static_cast<Uint16>(2 * (y * w + x) + 1);
}

Uint16* PixelAt(void* pixels, int pitchBytes, int x, int y) {
    return reinterpret_cast<Uint16*>(static_cast<Uint8*>(pixels) + y * pitchBytes) + x;
}

// Compares a whole target surface or buffer with what the enlargement of the
// w x h picture at (left, top) must leave there; describes the first few
// differences, or returns nothing when all is well.
std::string Differences(void* pixels, int pitchBytes, int targetW, int targetH, int left, int top,
                        int w, int h, int factor) {
    std::ostringstream out;
    int count = 0;
    for (int y = 0; y < targetH; ++y) {
        for (int x = 0; x < targetW; ++x) {
            const int sx = (x - left) / factor;
            const int sy = (y - top) / factor;
            const bool inside = x >= left && y >= top && sx < w && sy < h;
            const Uint16 want = inside ? PictureValue(sx, sy, w) : CANARY;
            const Uint16 got = *PixelAt(pixels, pitchBytes, x, y);
            if (got != want && ++count <= 3) {
                out << "(" << x << ", " << y << ") is " << got << " instead of " << want
                    << (inside ? "" : ", outside the rectangle") << "; ";
            }
        }
    }
    if (count > 3) {
        out << count << " pixels differ";
    }
    return out.str();
}

TEST(Scaler, EveryKernelAndFactorMakesEachPixelABlockAndWritesNothingElse) {
    struct Shape {
        int w, h;
        int sourcePadding, left, top, rightPadding;  // in pixels
    };
    // Widths that take the wide steps, the narrow step and single pixels in
    // every combination; targets at odd places inside padded rows.
    const Shape shapes[] = {
        {37, 9, 3, 1, 1, 2},   // 2 x 16 + 5
        {29, 5, 0, 3, 0, 0},   // 16 + 8 + 5, packed source rows
        {8, 3, 1, 0, 2, 1},    // exactly one narrow step
        {5, 4, 2, 0, 0, 3},    // narrower than a step
        {320, 3, 0, 5, 1, 1},  // a whole game row
    };
    int kernels = 0;
    for (int k = 0; k < Scaler::KERNEL_COUNT; ++k) {
        const Scaler::Kernel kernel = static_cast<Scaler::Kernel>(k);
        if (!Scaler::HasKernel(kernel)) {
            continue;
        }
        ++kernels;
        for (const Shape& shape : shapes) {
            const int srcPitch = (shape.w + shape.sourcePadding) * 2;
            std::vector<Uint16> src(static_cast<size_t>(srcPitch / 2) * shape.h, POISON);
            for (int y = 0; y < shape.h; ++y) {
                for (int x = 0; x < shape.w; ++x) {
                    *PixelAt(src.data(), srcPitch, x, y) = PictureValue(x, y, shape.w);
                }
            }
            for (int factor = Scaler::MIN_FACTOR; factor <= Scaler::MAX_FACTOR; ++factor) {
                SCOPED_TRACE(testing::Message() << Scaler::KernelName(kernel) << ": " << shape.w
                                                << " x " << shape.h << " at " << factor << "x");
                const int targetW = shape.left + shape.w * factor + shape.rightPadding;
                // A row below, to catch overruns.
                const int targetH = shape.top + shape.h * factor + 1;
                std::vector<Uint16> target(static_cast<size_t>(targetW) * targetH, CANARY);
                Scaler::Scale16With(kernel, src.data(), srcPitch, shape.w, shape.h,
                                    PixelAt(target.data(), targetW * 2, shape.left, shape.top),
                                    targetW * 2, factor);
                EXPECT_EQ(Differences(target.data(), targetW * 2, targetW, targetH, shape.left,
                                      shape.top, shape.w, shape.h, factor),
                          "");
            }
        }
    }
    // The portable kernel runs everywhere, SSE2 wherever the compiler targets
    // it, NEON on every arm64, where nothing wider is on offer.
#if defined(__SSE2__) || defined(__aarch64__)
    EXPECT_GE(kernels, 2);
#else
    EXPECT_GE(kernels, 1);
#endif
    EXPECT_TRUE(Scaler::HasKernel(Scaler::BestKernel()));
#if defined(__aarch64__)
    EXPECT_EQ(Scaler::BestKernel(), Scaler::KERNEL_NEON);
#endif
}

SDL_Surface* Surface565(int w, int h) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
}

SDL_Surface* GameFrame() {
    SDL_Surface* game = Surface565(320, 240);
    if (game) {
        for (int y = 0; y < game->h; ++y) {
            for (int x = 0; x < game->w; ++x) {
                *PixelAt(game->pixels, game->pitch, x, y) = PictureValue(x, y, game->w);
            }
        }
    }
    return game;
}

SDL_Surface* CanaryScreen(int w, int h) {
    SDL_Surface* screen = Surface565(w, h);
    if (screen) {
        SDL_FillRect(screen, nullptr, CANARY);
    }
    return screen;
}

TEST(Scaler, PresentEnlargesTheFrameAtItsPlaceAndLeavesTheBordersAlone) {
    struct Case {
        int factor, screenW, screenH, x, y;
    };
    const Case cases[] = {
        {1, 320, 240, 0, 0},     // exactly the screen
        {2, 643, 481, 3, 1},     // odd width: rows padded to four bytes
        {3, 1024, 768, 32, 24},  // centred in fullscreen
        {4, 1290, 970, 10, 10},  // at the far corner
    };
    SDL_Surface* game = GameFrame();
    ASSERT_NE(game, nullptr) << SDL_GetError();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.factor << "x at (" << c.x << ", " << c.y << ")");
        SDL_Surface* screen = CanaryScreen(c.screenW, c.screenH);
        ASSERT_NE(screen, nullptr) << SDL_GetError();
        Scaler::Present(game, screen, c.factor, c.x, c.y);
        EXPECT_EQ(Differences(screen->pixels, screen->pitch, screen->w, screen->h, c.x, c.y,
                              game->w, game->h, c.factor),
                  "");
        SDL_FreeSurface(screen);
    }
    SDL_FreeSurface(game);
}

TEST(Scaler, PresentLocksAFrameThatMustBeLocked) {
    // A colour-keyed frame with RLE acceleration keeps its pixels encoded
    // once it has been blitted: they are there only while it is locked.
    SDL_Surface* game = GameFrame();
    ASSERT_NE(game, nullptr) << SDL_GetError();
    SDL_SetColorKey(game, SDL_SRCCOLORKEY | SDL_RLEACCEL, CANARY);
    SDL_Surface* other = Surface565(320, 240);
    ASSERT_NE(other, nullptr) << SDL_GetError();
    SDL_BlitSurface(game, nullptr, other, nullptr);
    if (!SDL_MUSTLOCK(game)) {
        SDL_FreeSurface(other);
        SDL_FreeSurface(game);
        GTEST_SKIP() << "this SDL keeps RLE-accelerated surfaces unencoded";
    }

    SDL_Surface* screen = CanaryScreen(644, 484);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    Scaler::Present(game, screen, 2, 2, 2);
    EXPECT_EQ(
        Differences(screen->pixels, screen->pitch, screen->w, screen->h, 2, 2, game->w, game->h, 2),
        "");
    EXPECT_EQ(game->locked, 0u);  // unlocked again, so the game can draw into it
    SDL_FreeSurface(screen);
    SDL_FreeSurface(other);
    SDL_FreeSurface(game);
}

// ---- filling ------------------------------------------------------------------

// The fill as a picture program would have it, in floating point: each
// source pixel enlarged to a block of prescale x prescale (the whole factor
// rounded up), then sampled bilinearly at the middle of each target pixel,
// clamped at the picture's edges. Per axis: the two source pixels and the
// second one's weight.
struct Taps {
    int first, second;
    double weight;
};

Taps ReferenceTaps(int target, int source, int size) {
    const int prescale = static_cast<int>(std::ceil(static_cast<double>(size) / source));
    const int enlarged = source * prescale;
    const double at =
        (target + 0.5) * enlarged / size - 0.5;  // in enlarged pixels, from their middles
    const int low = static_cast<int>(std::floor(at));
    const double weight = at - low;
    const int first = std::max(0, std::min(enlarged - 1, low));
    const int second = std::max(0, std::min(enlarged - 1, low + 1));
    return {first / prescale, second / prescale, weight};
}

struct Channels {
    double red, green, blue;
};

Channels ChannelsOf(Uint16 pixel) {
    return {static_cast<double>(pixel >> 11), static_cast<double>((pixel >> 5) & 0x3F),
            static_cast<double>(pixel & 0x1F)};
}

// A blended channel may miss the exact value by the weights' steps of 1/32
// and a rounding, once for the rows and once for the columns: under two
// levels of a 5-bit channel, under three of the 6-bit green.
const double RED_BLUE_SLACK = 2.0;
const double GREEN_SLACK = 3.0;

// Noise, so that every channel of every pixel differs from its neighbours'.
Uint16 NoiseValue(int x, int y) {
    Uint32 v = static_cast<Uint32>(x) * 73856093u ^ static_cast<Uint32>(y) * 19349663u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    return static_cast<Uint16>(v);
}

// Compares a fill of the w x h noise at (left, top) of a canary target with
// the reference: pixels that show one source pixel exactly, blends within
// the slack, nothing written outside. Describes the first few differences.
std::string FillDifferences(const std::vector<Uint16>& target, int targetW, int targetH, int left,
                            int top, int w, int h, int fillW, int fillH) {
    std::ostringstream out;
    int count = 0;
    const auto report = [&out, &count](int x, int y, const std::string& what) {
        if (++count <= 3) {
            out << "(" << x << ", " << y << ") " << what << "; ";
        }
    };
    std::vector<Taps> columns;
    for (int x = 0; x < fillW; ++x) {
        columns.push_back(ReferenceTaps(x, w, fillW));
    }
    for (int y = 0; y < targetH; ++y) {
        const bool rowInside = y >= top && y < top + fillH;
        const Taps row = rowInside ? ReferenceTaps(y - top, h, fillH) : Taps{0, 0, 0};
        for (int x = 0; x < targetW; ++x) {
            const Uint16 got = target[static_cast<size_t>(y) * targetW + x];
            if (!rowInside || x < left || x >= left + fillW) {
                if (got != CANARY) {
                    report(x, y, "written outside the rectangle");
                }
                continue;
            }
            const Taps column = columns[static_cast<size_t>(x - left)];
            if (row.first == row.second && column.first == column.second) {
                const Uint16 want = NoiseValue(column.first, row.first);
                if (got != want) {
                    report(x, y,
                           "is " + std::to_string(got) + ", not the pixel " + std::to_string(want));
                }
                continue;
            }
            Channels want = {0, 0, 0};
            for (int j = 0; j < 2; ++j) {
                for (int i = 0; i < 2; ++i) {
                    const double weight =
                        (j ? row.weight : 1 - row.weight) * (i ? column.weight : 1 - column.weight);
                    const Channels c = ChannelsOf(
                        NoiseValue(i ? column.second : column.first, j ? row.second : row.first));
                    want.red += weight * c.red;
                    want.green += weight * c.green;
                    want.blue += weight * c.blue;
                }
            }
            const Channels have = ChannelsOf(got);
            if (std::fabs(have.red - want.red) > RED_BLUE_SLACK ||
                std::fabs(have.green - want.green) > GREEN_SLACK ||
                std::fabs(have.blue - want.blue) > RED_BLUE_SLACK) {
                std::ostringstream what;
                what << "is " << have.red << "/" << have.green << "/" << have.blue << ", not about "
                     << want.red << "/" << want.green << "/" << want.blue;
                report(x, y, what.str());
            }
        }
    }
    if (count > 3) {
        out << count << " pixels differ";
    }
    return out.str();
}

TEST(Scaler, FillMatchesSharpBilinearOnEveryKernel) {
    struct Case {
        int fillW, fillH;
        int left, top, rightPadding;
    };
    // 480 x 320's picture; an odd one (960 x 544's); 1920 x 1152's; one
    // hardly larger than the game, past what a window of the wide kernels
    // holds; an exact factor, which blends nothing.
    const Case cases[] = {
        {427, 320, 26, 0, 27}, {725, 544, 117, 1, 1}, {1536, 1152, 1, 0, 0},
        {330, 247, 3, 2, 5},   {640, 480, 0, 0, 0},
    };
    const int w = 320;
    const int h = 240;
    const int srcPitch = (w + 3) * 2;
    std::vector<Uint16> src(static_cast<size_t>(srcPitch / 2) * h, POISON);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            *PixelAt(src.data(), srcPitch, x, y) = NoiseValue(x, y);
        }
    }
    for (const Case& c : cases) {
        const FillMap map(w, h, c.fillW, c.fillH);
        ASSERT_EQ(map.Width(), c.fillW);
        ASSERT_EQ(map.Height(), c.fillH);
        const int targetW = c.left + c.fillW + c.rightPadding;
        const int targetH = c.top + c.fillH + 1;  // a row below, to catch overruns
        std::vector<Uint16> portable;
        for (int k = 0; k < Scaler::KERNEL_COUNT; ++k) {
            const Scaler::Kernel kernel = static_cast<Scaler::Kernel>(k);
            if (!Scaler::HasKernel(kernel)) {
                continue;
            }
            SCOPED_TRACE(testing::Message()
                         << Scaler::KernelName(kernel) << ": " << c.fillW << " x " << c.fillH);
            std::vector<Uint16> target(static_cast<size_t>(targetW) * targetH, CANARY);
            Scaler::Fill16With(kernel, src.data(), srcPitch,
                               PixelAt(target.data(), targetW * 2, c.left, c.top), targetW * 2,
                               map);
            if (kernel == Scaler::KERNEL_PORTABLE) {
                portable = target;
                EXPECT_EQ(FillDifferences(target, targetW, targetH, c.left, c.top, w, h, c.fillW,
                                          c.fillH),
                          "");
            } else {
                // Every kernel writes the portable one's pixels, to the bit.
                EXPECT_TRUE(target == portable);
            }
        }
    }
}

TEST(Scaler, PresentFillFillsAtItsPlaceAndLeavesTheBordersAlone) {
    SDL_Surface* game = GameFrame();
    ASSERT_NE(game, nullptr) << SDL_GetError();
    SDL_Surface* screen = CanaryScreen(480, 320);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    const FillMap map(320, 240, 427, 320);
    Scaler::PresentFill(game, screen, map, 26, 0);
    std::vector<Uint16> want(480 * 320, CANARY);
    Scaler::Fill16With(Scaler::KERNEL_PORTABLE, static_cast<const Uint16*>(game->pixels),
                       game->pitch, want.data() + 26, 480 * 2, map);
    int wrong = 0;
    for (int y = 0; y < screen->h; ++y) {
        for (int x = 0; x < screen->w; ++x) {
            wrong += *PixelAt(screen->pixels, screen->pitch, x, y) != want[y * 480 + x];
        }
    }
    EXPECT_EQ(wrong, 0);
    SDL_FreeSurface(screen);
    SDL_FreeSurface(game);
}

TEST(ScalerDeathTest, PresentStopsOnSurfacesItCannotFill) {
    SDL_Surface* game = GameFrame();
    ASSERT_NE(game, nullptr) << SDL_GetError();
    SDL_Surface* screen = CanaryScreen(960, 720);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    EXPECT_DEATH(Scaler::Present(game, screen, 3, 1, 0), "screen->w");
    EXPECT_DEATH(Scaler::Present(game, screen, 3, 0, 1), "screen->h");
    EXPECT_DEATH(Scaler::Present(game, screen, 9, 0, 0), "MAX_FACTOR");
    SDL_Surface* deep =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 960, 720, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_NE(deep, nullptr) << SDL_GetError();
    EXPECT_DEATH(Scaler::Present(game, deep, 3, 0, 0), "BitsPerPixel == 16");
    SDL_FreeSurface(deep);
    SDL_FreeSurface(screen);
    SDL_FreeSurface(game);
}

}  // namespace
