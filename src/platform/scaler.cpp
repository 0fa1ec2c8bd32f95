#include "scaler.h"

#include <cassert>
#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#define DUSKLICK_SCALER_SSE2 1
#include <emmintrin.h>
#endif
// AVX2 is compiled for its own functions only and chosen at run time, so the
// game still starts on the x86-64 CPUs without it.
#if defined(__SSE2__) && defined(__GNUC__)
#define DUSKLICK_SCALER_AVX2 1
#include <immintrin.h>
#define AVX2_CODE __attribute__((target("avx2")))
#endif
// Every arm64 CPU has NEON, so the build alone decides.
#if defined(__aarch64__) && defined(__ARM_NEON)
#define DUSKLICK_SCALER_NEON 1
#include <arm_neon.h>
#endif

namespace {

const Uint16* rowAt(const Uint16* pixels, int pitchBytes, int y) {
    return reinterpret_cast<const Uint16*>(reinterpret_cast<const Uint8*>(pixels) +
                                           static_cast<ptrdiff_t>(pitchBytes) * y);
}

Uint16* rowAt(Uint16* pixels, int pitchBytes, int y) {
    return reinterpret_cast<Uint16*>(reinterpret_cast<Uint8*>(pixels) +
                                     static_cast<ptrdiff_t>(pitchBytes) * y);
}

void copyRows(const Uint16* src, int srcPitchBytes, int w, int h, Uint16* dst, int dstPitchBytes) {
    const size_t rowBytes = static_cast<size_t>(w) * sizeof(Uint16);
    for (int y = 0; y < h; ++y) {
        memcpy(rowAt(dst, dstPitchBytes, y), rowAt(src, srcPitchBytes, y), rowBytes);
    }
}

template <int F>
void expandRow(const Uint16* in, int w, Uint16* out) {
    for (int x = 0; x < w; ++x) {
        const Uint16 pixel = in[x];
        for (int k = 0; k < F; ++k) {
            out[k] = pixel;
        }
        out += F;
    }
}

void expandRow(const Uint16* in, int w, int factor, Uint16* out) {
    switch (factor) {
        case 2:
            expandRow<2>(in, w, out);
            break;
        case 3:
            expandRow<3>(in, w, out);
            break;
        case 4:
            expandRow<4>(in, w, out);
            break;
        case 5:
            expandRow<5>(in, w, out);
            break;
        case 6:
            expandRow<6>(in, w, out);
            break;
        case 7:
            expandRow<7>(in, w, out);
            break;
        default:
            expandRow<8>(in, w, out);
            break;
    }
}

// Widens each source row once, straight into the first of its target rows,
// and copies that row down: memcpy writes the copies about as fast as memory
// takes them, and no scratch row is needed. Works for every factor and CPU.
void scaleByRows(const Uint16* src, int srcPitchBytes, int w, int h, Uint16* dst, int dstPitchBytes,
                 int factor) {
    const size_t rowBytes = static_cast<size_t>(w) * factor * sizeof(Uint16);
    for (int y = 0; y < h; ++y) {
        Uint16* first = rowAt(dst, dstPitchBytes, y * factor);
        expandRow(rowAt(src, srcPitchBytes, y), w, factor, first);
        for (int k = 1; k < factor; ++k) {
            memcpy(rowAt(dst, dstPitchBytes, y * factor + k), first, rowBytes);
        }
    }
}

// The last pixels of a row, fewer than one step of the wide kernels.
template <int F>
void finishRows(const Uint16* in, int x, int w, Uint16* firstRow, int dstPitchBytes) {
    if (x == w) {
        return;
    }
    for (int k = 0; k < F; ++k) {
        expandRow<F>(in + x, w - x, rowAt(firstRow, dstPitchBytes, k) + x * F);
    }
}

// The wide kernels send the widened pixels from registers straight into every
// target row: reading a row back to copy it costs more instructions than
// storing the registers again. Their rows and registers are spelled out by
// index sequences, not loops, which the compiler would keep rolled, with the
// registers spilled to memory.

#if defined(DUSKLICK_SCALER_SSE2)

// Eight source pixels become F registers of eight target pixels, in order.
template <int F>
void widen8(__m128i pixels, __m128i* out);

template <>
inline void widen8<2>(__m128i p, __m128i* out) {
    out[0] = _mm_unpacklo_epi16(p, p);
    out[1] = _mm_unpackhi_epi16(p, p);
}

// SSE2 has no byte shuffle: each third takes a dword shuffle that brings its
// source pixels into the halves that need them, then a word shuffle per half.
template <>
inline void widen8<3>(__m128i p, __m128i* out) {
    // 01 01 01 23 -> 000 111 22
    const __m128i a = _mm_shuffle_epi32(p, _MM_SHUFFLE(1, 0, 0, 0));
    out[0] = _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, _MM_SHUFFLE(1, 0, 0, 0)),
                                 _MM_SHUFFLE(2, 2, 1, 1));
    // 23 23 45 45 -> 2 333 444 5
    const __m128i b = _mm_shuffle_epi32(p, _MM_SHUFFLE(2, 2, 1, 1));
    out[1] = _mm_shufflehi_epi16(_mm_shufflelo_epi16(b, _MM_SHUFFLE(1, 1, 1, 0)),
                                 _MM_SHUFFLE(1, 0, 0, 0));
    // 45 67 67 67 -> 55 666 777
    const __m128i c = _mm_shuffle_epi32(p, _MM_SHUFFLE(3, 3, 3, 2));
    out[2] = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, _MM_SHUFFLE(2, 2, 1, 1)),
                                 _MM_SHUFFLE(1, 1, 1, 0));
}

template <>
inline void widen8<4>(__m128i p, __m128i* out) {
    const __m128i low = _mm_unpacklo_epi16(p, p);
    const __m128i high = _mm_unpackhi_epi16(p, p);
    out[0] = _mm_unpacklo_epi32(low, low);
    out[1] = _mm_unpackhi_epi32(low, low);
    out[2] = _mm_unpacklo_epi32(high, high);
    out[3] = _mm_unpackhi_epi32(high, high);
}

template <size_t... J>
inline void store8s(Uint16* at, const __m128i* wide, std::index_sequence<J...>) {
    (_mm_storeu_si128(reinterpret_cast<__m128i*>(at + 8 * J), wide[J]), ...);
}

template <int F, size_t... K>
inline void scale8(const Uint16* in, int x, Uint16* firstRow, int dstPitchBytes,
                   std::index_sequence<K...>) {
    __m128i wide[F];
    widen8<F>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)), wide);
    (store8s(rowAt(firstRow, dstPitchBytes, K) + x * F, wide, std::make_index_sequence<F>()), ...);
}

template <int F>
void scaleSse2(const Uint16* src, int srcPitchBytes, int w, int h, Uint16* dst, int dstPitchBytes) {
    const auto rows = std::make_index_sequence<F>();
    for (int y = 0; y < h; ++y) {
        const Uint16* in = rowAt(src, srcPitchBytes, y);
        Uint16* firstRow = rowAt(dst, dstPitchBytes, y * F);
        int x = 0;
        for (; x + 16 <= w; x += 16) {
            scale8<F>(in, x, firstRow, dstPitchBytes, rows);
            scale8<F>(in, x + 8, firstRow, dstPitchBytes, rows);
        }
        for (; x + 8 <= w; x += 8) {
            scale8<F>(in, x, firstRow, dstPitchBytes, rows);
        }
        finishRows<F>(in, x, w, firstRow, dstPitchBytes);
    }
}

#endif

#if defined(DUSKLICK_SCALER_AVX2)

// Sixteen source pixels, four per quadword, become F registers of sixteen
// target pixels. The byte shuffle cannot cross the two 128-bit lanes, so
// each register first gets in both lanes the two quadwords that hold every
// source pixel it shows; the shuffle then picks the pixels within each lane.
constexpr int firstQuadword(int factor, int j) {
    const int quadword = 16 * j / factor / 4;
    return quadword < 2 ? quadword : 2;
}

constexpr int lanePermutation(int factor, int j) {
    const int q = firstQuadword(factor, j);
    return q | (q + 1) << 2 | q << 4 | (q + 1) << 6;
}

struct LaneShuffle {
    alignas(32) Uint8 bytes[32] = {};
};

constexpr LaneShuffle laneShuffle(int factor, int j) {
    LaneShuffle shuffle;
    for (int b = 0; b < 32; ++b) {
        const int pixel = (16 * j + b / 2) / factor;
        shuffle.bytes[b] = static_cast<Uint8>((pixel - 4 * firstQuadword(factor, j)) * 2 + b % 2);
    }
    return shuffle;
}

template <int F, int J>
AVX2_CODE inline __m256i widen16(__m256i pixels) {
    static constexpr LaneShuffle shuffle = laneShuffle(F, J);
    // A constant, not a call: an unoptimised build passes the call's result
    // where the instruction needs an immediate.
    constexpr int permutation = lanePermutation(F, J);
    return _mm256_shuffle_epi8(_mm256_permute4x64_epi64(pixels, permutation),
                               _mm256_load_si256(reinterpret_cast<const __m256i*>(shuffle.bytes)));
}

template <size_t... J>
AVX2_CODE inline void store16s(Uint16* at, const __m256i* wide, std::index_sequence<J...>) {
    (_mm256_storeu_si256(reinterpret_cast<__m256i*>(at + 16 * J), wide[J]), ...);
}

template <int F, size_t... J, size_t... K>
AVX2_CODE inline void scale16(const Uint16* in, int x, Uint16* firstRow, int dstPitchBytes,
                              std::index_sequence<J...>, std::index_sequence<K...>) {
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
    const __m256i wide[F] = {widen16<F, static_cast<int>(J)>(pixels)...};
    (store16s(rowAt(firstRow, dstPitchBytes, K) + x * F, wide, std::make_index_sequence<F>()), ...);
}

template <int F>
AVX2_CODE void scaleAvx2(const Uint16* src, int srcPitchBytes, int w, int h, Uint16* dst,
                         int dstPitchBytes) {
    const auto registers = std::make_index_sequence<F>();
    const auto rows = std::make_index_sequence<F>();
    for (int y = 0; y < h; ++y) {
        const Uint16* in = rowAt(src, srcPitchBytes, y);
        Uint16* firstRow = rowAt(dst, dstPitchBytes, y * F);
        int x = 0;
        for (; x + 16 <= w; x += 16) {
            scale16<F>(in, x, firstRow, dstPitchBytes, registers, rows);
        }
        if (x + 8 <= w) {
            scale8<F>(in, x, firstRow, dstPitchBytes, rows);
            x += 8;
        }
        finishRows<F>(in, x, w, firstRow, dstPitchBytes);
    }
}

#endif

#if defined(DUSKLICK_SCALER_NEON)

// NEON's structure stores interleave the registers they are given: storing
// F copies of the same eight pixels writes each pixel F times in a row, so
// the widening costs no instruction of its own. The copies are made once
// for all F target rows: made again for each store, they cost the compiler
// register moves and a trip through the stack.
template <int F>
struct Copies;

template <>
struct Copies<2> {
    uint16x8x2_t registers;
    explicit Copies(uint16x8_t p) : registers{{p, p}} {}
    void Store(Uint16* at) const { vst2q_u16(at, registers); }
};

template <>
struct Copies<3> {
    uint16x8x3_t registers;
    explicit Copies(uint16x8_t p) : registers{{p, p, p}} {}
    void Store(Uint16* at) const { vst3q_u16(at, registers); }
};

template <>
struct Copies<4> {
    uint16x8x4_t registers;
    explicit Copies(uint16x8_t p) : registers{{p, p, p, p}} {}
    void Store(Uint16* at) const { vst4q_u16(at, registers); }
};

template <int F, size_t... K>
inline void scale8Neon(const Uint16* in, int x, Uint16* firstRow, int dstPitchBytes,
                       std::index_sequence<K...>) {
    const Copies<F> copies(vld1q_u16(in + x));
    (copies.Store(rowAt(firstRow, dstPitchBytes, K) + x * F), ...);
}

template <int F>
void scaleNeon(const Uint16* src, int srcPitchBytes, int w, int h, Uint16* dst, int dstPitchBytes) {
    const auto rows = std::make_index_sequence<F>();
    for (int y = 0; y < h; ++y) {
        const Uint16* in = rowAt(src, srcPitchBytes, y);
        Uint16* firstRow = rowAt(dst, dstPitchBytes, y * F);
        int x = 0;
        for (; x + 16 <= w; x += 16) {
            scale8Neon<F>(in, x, firstRow, dstPitchBytes, rows);
            scale8Neon<F>(in, x + 8, firstRow, dstPitchBytes, rows);
        }
        if (x + 8 <= w) {
            scale8Neon<F>(in, x, firstRow, dstPitchBytes, rows);
            x += 8;
        }
        finishRows<F>(in, x, w, firstRow, dstPitchBytes);
    }
}

#endif

// The wide kernels' 2x, 3x and 4x, or null where the kernel has none and
// the rows are widened one pixel at a time.
using WideScale = void (*)(const Uint16* src, int srcPitchBytes, int w, int h, Uint16* dst,
                           int dstPitchBytes);

WideScale wideScaleFor(Scaler::Kernel kernel, int factor) {
    if (factor < 2 || factor > 4) {
        return nullptr;
    }
    switch (kernel) {
#if defined(DUSKLICK_SCALER_SSE2)
        case Scaler::KERNEL_SSE2: {
            static const WideScale byFactor[] = {scaleSse2<2>, scaleSse2<3>, scaleSse2<4>};
            return byFactor[factor - 2];
        }
#endif
#if defined(DUSKLICK_SCALER_AVX2)
        case Scaler::KERNEL_AVX2: {
            static const WideScale byFactor[] = {scaleAvx2<2>, scaleAvx2<3>, scaleAvx2<4>};
            return byFactor[factor - 2];
        }
#endif
#if defined(DUSKLICK_SCALER_NEON)
        case Scaler::KERNEL_NEON: {
            static const WideScale byFactor[] = {scaleNeon<2>, scaleNeon<3>, scaleNeon<4>};
            return byFactor[factor - 2];
        }
#endif
        default:
            return nullptr;
    }
}

}  // namespace

const char* Scaler::KernelName(Kernel kernel) {
    switch (kernel) {
        case KERNEL_PORTABLE:
            return "portable";
        case KERNEL_SSE2:
            return "sse2";
        case KERNEL_AVX2:
            return "avx2";
        case KERNEL_NEON:
            return "neon";
        default:
            return "none";
    }
}

bool Scaler::HasKernel(Kernel kernel) {
    switch (kernel) {
        case KERNEL_PORTABLE:
            return true;
#if defined(DUSKLICK_SCALER_SSE2)
        case KERNEL_SSE2:
            return true;
#endif
#if defined(DUSKLICK_SCALER_AVX2)
        case KERNEL_AVX2:
            return __builtin_cpu_supports("avx2");
#endif
#if defined(DUSKLICK_SCALER_NEON)
        case KERNEL_NEON:
            return true;
#endif
        default:
            return false;
    }
}

Scaler::Kernel Scaler::BestKernel() {
    static const Kernel best = [] {
        int kernel = KERNEL_COUNT - 1;
        while (!HasKernel(static_cast<Kernel>(kernel))) {
            --kernel;
        }
        return static_cast<Kernel>(kernel);
    }();
    return best;
}

void Scaler::Scale16(const Uint16* src, int srcPitchBytes, int w, int h, Uint16* dst,
                     int dstPitchBytes, int factor) {
    Scale16With(BestKernel(), src, srcPitchBytes, w, h, dst, dstPitchBytes, factor);
}

void Scaler::Scale16With(Kernel kernel, const Uint16* src, int srcPitchBytes, int w, int h,
                         Uint16* dst, int dstPitchBytes, int factor) {
    assert(HasKernel(kernel));
    assert(src != nullptr && dst != nullptr);
    assert(w >= 0 && h >= 0);
    assert(factor >= MIN_FACTOR && factor <= MAX_FACTOR);
    assert(srcPitchBytes % 2 == 0 && dstPitchBytes % 2 == 0);
    assert(h <= 1 || srcPitchBytes >= w * 2);
    assert(h * factor <= 1 || dstPitchBytes >= w * factor * 2);
    if (factor == 1) {
        copyRows(src, srcPitchBytes, w, h, dst, dstPitchBytes);
        return;
    }
    if (const WideScale wide = wideScaleFor(kernel, factor)) {
        wide(src, srcPitchBytes, w, h, dst, dstPitchBytes);
        return;
    }
    scaleByRows(src, srcPitchBytes, w, h, dst, dstPitchBytes, factor);
}

void Scaler::Present(SDL_Surface* game, SDL_Surface* screen, int factor, int x, int y) {
    assert(game != nullptr && screen != nullptr && game != screen);
    assert(game->format->BitsPerPixel == 16 && screen->format->BitsPerPixel == 16);
    // Pixels are copied as they are, so both must arrange red, green and blue alike.
    assert(game->format->Rmask == screen->format->Rmask &&
           game->format->Gmask == screen->format->Gmask &&
           game->format->Bmask == screen->format->Bmask);
    assert(factor >= MIN_FACTOR && factor <= MAX_FACTOR);
    assert(x >= 0 && y >= 0);
    assert(x + game->w * factor <= screen->w);
    assert(y + game->h * factor <= screen->h);

    // A surface that cannot be locked now (a lost video surface) misses this
    // frame; the next one draws everything again.
    const bool lockGame = SDL_MUSTLOCK(game);
    if (lockGame && SDL_LockSurface(game) < 0) {
        return;
    }
    const bool lockScreen = SDL_MUSTLOCK(screen);
    if (lockScreen && SDL_LockSurface(screen) < 0) {
        if (lockGame) {
            SDL_UnlockSurface(game);
        }
        return;
    }
    Uint16* corner = rowAt(static_cast<Uint16*>(screen->pixels), screen->pitch, y) + x;
    Scale16(static_cast<const Uint16*>(game->pixels), game->pitch, game->w, game->h, corner,
            screen->pitch, factor);
    if (lockScreen) {
        SDL_UnlockSurface(screen);
    }
    if (lockGame) {
        SDL_UnlockSurface(game);
    }
}
