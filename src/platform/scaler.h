// Enlarges the game's 320 x 240 frame by a whole factor, nearest pixel, into
// a bigger 16-bit video surface, so that a desktop window or a fullscreen
// mode shows the small game sharp and large. The copy runs once a frame over
// up to a few megabytes, so it is kept close to what merely writing those
// pixels costs (tools/frame_cost.sh present, BM_Present).
#ifndef DUSKLICK_SCALER_H
#define DUSKLICK_SCALER_H

#include "SDL.h"

class Scaler {
  public:
    static constexpr int MIN_FACTOR = 1;
    static constexpr int MAX_FACTOR = 8;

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
};

#endif
