// Enlarges the game's 320 x 240 frame by a whole factor, nearest pixel, into
// a bigger 16-bit video surface, so that a desktop window or a fullscreen
// mode shows the small game sharp and large; or fills a size between whole
// factors, sharp with blended block edges (FillMap), for a screen the whole
// factors leave half empty. The copy runs once a frame over up to a few
// megabytes, so it is kept close to what merely writing those pixels costs
// (tools/frame_cost.sh present, BM_Present, BM_PresentFill).
#ifndef DUSKLICK_SCALER_H
#define DUSKLICK_SCALER_H

#include "SDL.h"
#include "fillmap.h"

class Scaler {
  public:
    static constexpr int MIN_FACTOR = 1;
    static constexpr int MAX_FACTOR = 8;

    // The widest source a fill takes: its working rows live on the stack.
    static constexpr int FILL_MAX_SOURCE_WIDTH = 1024;
    // A fill narrower than this many times its source blends its rows at the
    // target's width, wider ones at the source's (scaler.cpp says why).
    static constexpr int FILL_COLUMNS_FIRST_BELOW = 4;

    // The ways factors 2 to 4 are widened, from the one every CPU runs to the
    // widest registers; other factors take the same way on all of them. A
    // build has the x86 kernels or NEON, never both.
    enum Kernel {
        KERNEL_PORTABLE = 0,
        KERNEL_SSE2 = 1,  // every x86-64
        KERNEL_AVX2 = 2,
        KERNEL_NEON = 3,  // every arm64
        KERNEL_COUNT = 4,
    };
    static const char* KernelName(Kernel kernel);
    // Whether this build and this CPU can run the kernel.
    static bool HasKernel(Kernel kernel);
    // The widest kernel HasKernel allows: the one Scale16 runs.
    static Kernel BestKernel();

    // Writes the w*factor x h*factor enlargement of the w x h pixels at src
    // to dst, the top-left corner of the target rectangle: every pixel
    // becomes a factor x factor block. Pitches are in bytes, as SDL keeps
    // them, and may be wider than the rows; nothing outside the rectangle is
    // written. src and dst must not overlap. Touches no SDL state.
    static void Scale16(const Uint16* src, int srcPitchBytes, int w, int h, Uint16* dst,
                        int dstPitchBytes, int factor);
    // The same with the given kernel, which HasKernel must allow: for tests
    // and benchmarks that compare the kernels.
    static void Scale16With(Kernel kernel, const Uint16* src, int srcPitchBytes, int w, int h,
                            Uint16* dst, int dstPitchBytes, int factor);

    // Enlarges the whole of game into screen with its top-left corner at
    // (x, y), locking either surface when SDL requires it. Both must be
    // 16-bit surfaces of the same pixel layout, and the enlarged rectangle
    // must lie inside screen. Leaves the rest of screen as it was and does
    // not flip: borders and the flip are the caller's.
    static void Present(SDL_Surface* game, SDL_Surface* screen, int factor, int x, int y);

    // Writes the map.Width() x map.Height() fill of the map's source size at
    // src to dst, the top-left corner of the target rectangle, as the map
    // says; nothing outside the rectangle is written. With the portable
    // kernel for SSE2, which lacks the byte shuffle and the 16-bit lanes'
    // multiplications this needs. Every kernel writes the same pixels: each
    // blended channel is (a * (32 - w) + b * w + 16) / 32, rounded down.
    static void Fill16(const Uint16* src, int srcPitchBytes, Uint16* dst, int dstPitchBytes,
                       const FillMap& map);
    static void Fill16With(Kernel kernel, const Uint16* src, int srcPitchBytes, Uint16* dst,
                           int dstPitchBytes, const FillMap& map);
    // Present's fill: the whole of game, the map's source size, filled into
    // screen with its top-left corner at (x, y).
    static void PresentFill(SDL_Surface* game, SDL_Surface* screen, const FillMap& map, int x,
                            int y);
};

#endif
