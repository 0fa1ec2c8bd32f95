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

// ---- filling (FillMap) -----------------------------------------------------
//
// A frame is filled row by row. Across, a source row first blends each pair
// of neighbours that a target column straddles (at the source's width, one
// blend per pair), then every target pixel is picked from that row or from
// its blended pairs; for a wide target the pixels and their pairs are
// written interleaved, so that one window of them feeds a lookup. Down, a
// target row that shows one source row alone is that row filled across (or
// a copy of the row above that shows it), and a blending row blends two: for
// a wide target its two source rows, then filled across; for a narrower one,
// the two rows once filled across. The kernels differ only in the row steps.

// Each blended channel is (a * (32 - w) + b * w + 16) / 32. Spread to 32 bits
// with green in the upper half, the three channels multiply and round in one
// go without reaching each other.
// The 16-bit pixel's channels: red above green above blue.
constexpr int RED_SHIFT = 11;
constexpr int GREEN_SHIFT = 5;
constexpr Uint16 RED_MASK = 0x1F;
constexpr Uint16 GREEN_MASK = 0x3F;
constexpr Uint16 BLUE_MASK = 0x1F;
constexpr int BLEND_SHIFT = 5;
static_assert(FillMap::BLEND_STEPS == 1 << BLEND_SHIFT, "the blends divide by shifting");
constexpr Uint32 HALF_STEP = FillMap::BLEND_STEPS / 2;
// Green moved up by 16, red and blue where they are.
constexpr int SPREAD_GREEN_SHIFT = GREEN_SHIFT + 16;
constexpr Uint32 SPREAD_CHANNELS = static_cast<Uint32>(GREEN_MASK) << SPREAD_GREEN_SHIFT |
                                   static_cast<Uint32>(RED_MASK) << RED_SHIFT | BLUE_MASK;
constexpr Uint32 SPREAD_ROUNDING =
    HALF_STEP << SPREAD_GREEN_SHIFT | HALF_STEP << RED_SHIFT | HALF_STEP;
static_assert(SPREAD_CHANNELS == 0x07E0F81F, "the channels spread as 5-6-5 pixels hold them");

inline Uint32 spread(Uint16 pixel) {
    return (pixel | static_cast<Uint32>(pixel) << 16) & SPREAD_CHANNELS;
}

inline Uint16 blendPixel(Uint16 a, Uint16 b, Uint32 next) {
    const Uint32 sum = spread(a) * (FillMap::BLEND_STEPS - next) + spread(b) * next;
    const Uint32 channels = ((sum + SPREAD_ROUNDING) >> BLEND_SHIFT) & SPREAD_CHANNELS;
    return static_cast<Uint16>(channels | channels >> 16);
}

// out[i] = a[i] and b[i] blended, next of b, for i < n.
using BlendRows = void (*)(const Uint16* a, const Uint16* b, Uint16 next, Uint16* out, int n);
// out[i] = row[i] and row[i + 1] blended, next[i] of the second, for i < n.
using BlendPairs = void (*)(const Uint16* row, const Uint16* next, Uint16* out, int n);
// Every target pixel of one row, from the source row or its blended pairs.
using PickRow = void (*)(const Uint16* row, const Uint16* pairs, const FillMap& map, Uint16* out);
// The same two steps with the pixels and the pairs in one row, each pixel
// followed by its pair (FillMap::Paired): a window of it holds both, so a
// wide target's pixels are picked in one lookup. n pairs, then the last
// pixel. Paired says whether the kernel's windows fit the map.
using PairRow = void (*)(const Uint16* row, const Uint16* next, Uint16* paired, int n);
using PickPaired = void (*)(const Uint16* paired, const FillMap& map, Uint16* out);
using Paired = bool (*)(const FillMap& map);
// A pixel and its pair are four bytes: a window's start indexes them as such.
constexpr size_t PAIRED_BYTES = 2 * sizeof(Uint16);

struct FillKernel {
    BlendRows blendRows;
    BlendPairs blendPairs;
    PickRow pickRow;
    // Null where the kernel has no such lookup.
    Paired paired;
    PairRow pairRow;
    PickPaired pickPaired;
};

void blendRowsPortable(const Uint16* a, const Uint16* b, Uint16 next, Uint16* out, int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = blendPixel(a[i], b[i], next);
    }
}

// A weight of 0 leaves the first pixel as it is: no pair needs telling apart.
void blendPairsPortable(const Uint16* row, const Uint16* next, Uint16* out, int n) {
    for (int i = 0; i < n; ++i) {
        out[i] = blendPixel(row[i], row[i + 1], next[i]);
    }
}

void pickPixels(const Uint16* row, const Uint16* pairs, const FillMap::Step* columns, int from,
                int to, Uint16* out) {
    for (int x = from; x < to; ++x) {
        const FillMap::Step column = columns[x];
        out[x] = (column.next != 0 ? pairs : row)[column.index];
    }
}

void pickRowPortable(const Uint16* row, const Uint16* pairs, const FillMap& map, Uint16* out) {
    pickPixels(row, pairs, map.Columns().data(), 0, map.Width(), out);
}

void pairRowPortable(const Uint16* row, const Uint16* next, Uint16* paired, int n) {
    for (int i = 0; i < n; ++i) {
        paired[2 * i] = row[i];
        paired[2 * i + 1] = blendPixel(row[i], row[i + 1], next[i]);
    }
    paired[2 * n] = row[n];
    paired[2 * n + 1] = 0;
}

void pickPairedPixels(const Uint16* paired, const FillMap::Step* columns, int from, int to,
                      Uint16* out) {
    for (int x = from; x < to; ++x) {
        const FillMap::Step column = columns[x];
        out[x] = paired[2 * column.index + (column.next != 0 ? 1 : 0)];
    }
}

const FillKernel FILL_PORTABLE = {
    blendRowsPortable, blendPairsPortable, pickRowPortable, nullptr, nullptr, nullptr};

#if defined(DUSKLICK_SCALER_AVX2)

// Sixteen pixels blended in 16-bit lanes, a channel at a time, as
// a + ((b - a) * w + 16) / 32 rounded down, which is the same number: the
// multiplication's high half, rounded, divides by 32 when the weight comes
// as w * 1024 (weight), and keeps the sign of a darker second pixel.
constexpr int WEIGHT_SHIFT = 15 - BLEND_SHIFT;

AVX2_CODE inline __m256i blend16(__m256i a, __m256i b, __m256i weight) {
    const __m256i greenMask = _mm256_set1_epi16(GREEN_MASK);
    const __m256i blueMask = _mm256_set1_epi16(BLUE_MASK);
    const __m256i redA = _mm256_srli_epi16(a, RED_SHIFT);
    const __m256i greenA = _mm256_and_si256(_mm256_srli_epi16(a, GREEN_SHIFT), greenMask);
    const __m256i blueA = _mm256_and_si256(a, blueMask);
    const __m256i red = _mm256_add_epi16(
        redA, _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_srli_epi16(b, RED_SHIFT), redA), weight));
    const __m256i green = _mm256_add_epi16(
        greenA, _mm256_mulhrs_epi16(
                    _mm256_sub_epi16(_mm256_and_si256(_mm256_srli_epi16(b, GREEN_SHIFT), greenMask),
                                     greenA),
                    weight));
    const __m256i blue = _mm256_add_epi16(
        blueA, _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_and_si256(b, blueMask), blueA), weight));
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_slli_epi16(red, RED_SHIFT), _mm256_slli_epi16(green, GREEN_SHIFT)),
        blue);
}

AVX2_CODE inline __m256i load16(const Uint16* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

AVX2_CODE inline void store16(Uint16* at, __m256i pixels) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), pixels);
}

// The last sixteen are done again from n - 16, overlapping, rather than one
// pixel at a time: the same pixels are written twice.
AVX2_CODE void blendRowsAvx2(const Uint16* a, const Uint16* b, Uint16 next, Uint16* out, int n) {
    if (n < 16) {
        blendRowsPortable(a, b, next, out, n);
        return;
    }
    const __m256i weight = _mm256_set1_epi16(static_cast<short>(next << WEIGHT_SHIFT));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        store16(out + i, blend16(load16(a + i), load16(b + i), weight));
    }
    if (i < n) {
        i = n - 16;
        store16(out + i, blend16(load16(a + i), load16(b + i), weight));
    }
}

AVX2_CODE inline void blendPairs16(const Uint16* row, const Uint16* next, Uint16* out, int i) {
    const __m256i weight = _mm256_slli_epi16(load16(next + i), WEIGHT_SHIFT);
    store16(out + i, blend16(load16(row + i), load16(row + i + 1), weight));
}

AVX2_CODE void blendPairsAvx2(const Uint16* row, const Uint16* next, Uint16* out, int n) {
    if (n < 16) {
        blendPairsPortable(row, next, out, n);
        return;
    }
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        blendPairs16(row, next, out, i);
    }
    if (i < n) {
        blendPairs16(row, next, out, n - 16);
    }
}

AVX2_CODE inline __m128i load8(const Uint16* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The unpacking interleaves within each 128-bit half, so the quarters are
// first put in the order it takes them.
AVX2_CODE inline void pair16(const Uint16* row, const Uint16* next, Uint16* paired, int i) {
    const __m256i pixels = load16(row + i);
    const __m256i blended =
        blend16(pixels, load16(row + i + 1), _mm256_slli_epi16(load16(next + i), WEIGHT_SHIFT));
    const __m256i inOrder = _mm256_permute4x64_epi64(pixels, _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i pairsInOrder = _mm256_permute4x64_epi64(blended, _MM_SHUFFLE(3, 1, 2, 0));
    store16(paired + 2 * i, _mm256_unpacklo_epi16(inOrder, pairsInOrder));
    store16(paired + 2 * i + 16, _mm256_unpackhi_epi16(inOrder, pairsInOrder));
}

AVX2_CODE void pairRowAvx2(const Uint16* row, const Uint16* next, Uint16* paired, int n) {
    if (n < 16) {
        pairRowPortable(row, next, paired, n);
        return;
    }
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        pair16(row, next, paired, i);
    }
    if (i < n) {
        pair16(row, next, paired, n - 16);
    }
    paired[2 * n] = row[n];
    paired[2 * n + 1] = 0;
}

AVX2_CODE inline __m128i loadPaired8(const Uint8* paired, Uint16 start) {
    return _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(paired + PAIRED_BYTES * static_cast<size_t>(start)));
}

AVX2_CODE inline void pickPaired16(const Uint8* paired, const Uint16* starts, const Uint8* bytes,
                                   int c, Uint16* out) {
    const __m256i windows =
        _mm256_inserti128_si256(_mm256_castsi128_si256(loadPaired8(paired, starts[c])),
                                loadPaired8(paired, starts[c + 1]), 1);
    store16(out + FillMap::WINDOW * c,
            _mm256_shuffle_epi8(windows, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                                             bytes + FillMap::WINDOW * 2 * c))));
}

bool pairedAvx2(const FillMap& map) {
    return map.Paired().fit;
}

AVX2_CODE void pickPairedAvx2(const Uint16* paired, const FillMap& map, Uint16* out) {
    const int windows = static_cast<int>(map.Paired().starts.size());
    const Uint16* starts = map.Paired().starts.data();
    const Uint8* bytes = map.Paired().bytes.data();
    const Uint8* words = reinterpret_cast<const Uint8*>(paired);
    int c = 0;
    for (; c + 4 <= windows; c += 4) {
        pickPaired16(words, starts, bytes, c, out);
        pickPaired16(words, starts, bytes, c + 2, out);
    }
    for (; c + 2 <= windows; c += 2) {
        pickPaired16(words, starts, bytes, c, out);
    }
    if (c < windows) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + FillMap::WINDOW * c),
                         _mm_shuffle_epi8(loadPaired8(words, starts[c]),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                              bytes + FillMap::WINDOW * 2 * c))));
    }
    pickPairedPixels(paired, map.Columns().data(), FillMap::WINDOW * windows, map.Width(), out);
}

// Two windows of eight target pixels a step, one in each lane: the byte
// shuffle picks each from the source row's window or the blended pairs'.
AVX2_CODE void pickRowAvx2(const Uint16* row, const Uint16* pairs, const FillMap& map,
                           Uint16* out) {
    if (!map.WindowsFit()) {
        pickRowPortable(row, pairs, map, out);
        return;
    }
    const int windows = static_cast<int>(map.WindowStarts().size());
    const Uint16* starts = map.WindowStarts().data();
    const Uint8* pure = map.PureBytes().data();
    const Uint8* edge = map.EdgeBytes().data();
    const int bytes = FillMap::WINDOW * 2;
    int c = 0;
    for (; c + 2 <= windows; c += 2) {
        const __m256i rows = _mm256_inserti128_si256(_mm256_castsi128_si256(load8(row + starts[c])),
                                                     load8(row + starts[c + 1]), 1);
        const __m256i edges = _mm256_inserti128_si256(
            _mm256_castsi128_si256(load8(pairs + starts[c])), load8(pairs + starts[c + 1]), 1);
        const __m256i picked = _mm256_or_si256(
            _mm256_shuffle_epi8(
                rows, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pure + bytes * c))),
            _mm256_shuffle_epi8(
                edges, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(edge + bytes * c))));
        store16(out + FillMap::WINDOW * c, picked);
    }
    if (c < windows) {
        const __m128i picked = _mm_or_si128(
            _mm_shuffle_epi8(load8(row + starts[c]),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(pure + bytes * c))),
            _mm_shuffle_epi8(load8(pairs + starts[c]),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(edge + bytes * c))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + FillMap::WINDOW * c), picked);
    }
    pickPixels(row, pairs, map.Columns().data(), FillMap::WINDOW * windows, map.Width(), out);
}

const FillKernel FILL_AVX2 = {blendRowsAvx2, blendPairsAvx2, pickRowAvx2,
                              pairedAvx2,    pairRowAvx2,    pickPairedAvx2};

#endif

#if defined(DUSKLICK_SCALER_NEON)

// Eight pixels blended in 16-bit lanes, a channel at a time; the rounding
// shift adds the half step, the shift-and-insert puts the channels together.
inline uint16x8_t blend8(uint16x8_t a, uint16x8_t b, uint16x8_t next, uint16x8_t own) {
    const uint16x8_t greenMask = vdupq_n_u16(GREEN_MASK);
    const uint16x8_t blueMask = vdupq_n_u16(BLUE_MASK);
    const uint16x8_t red = vrshrq_n_u16(
        vmlaq_u16(vmulq_u16(vshrq_n_u16(a, RED_SHIFT), own), vshrq_n_u16(b, RED_SHIFT), next),
        BLEND_SHIFT);
    const uint16x8_t green =
        vrshrq_n_u16(vmlaq_u16(vmulq_u16(vandq_u16(vshrq_n_u16(a, GREEN_SHIFT), greenMask), own),
                               vandq_u16(vshrq_n_u16(b, GREEN_SHIFT), greenMask), next),
                     BLEND_SHIFT);
    const uint16x8_t blue = vrshrq_n_u16(
        vmlaq_u16(vmulq_u16(vandq_u16(a, blueMask), own), vandq_u16(b, blueMask), next),
        BLEND_SHIFT);
    return vsliq_n_u16(vsliq_n_u16(blue, green, GREEN_SHIFT), red, RED_SHIFT);
}

void blendRowsNeon(const Uint16* a, const Uint16* b, Uint16 next, Uint16* out, int n) {
    if (n < 8) {
        blendRowsPortable(a, b, next, out, n);
        return;
    }
    const uint16x8_t nexts = vdupq_n_u16(next);
    const uint16x8_t owns = vdupq_n_u16(static_cast<Uint16>(FillMap::BLEND_STEPS - next));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        vst1q_u16(out + i, blend8(vld1q_u16(a + i), vld1q_u16(b + i), nexts, owns));
    }
    if (i < n) {
        i = n - 8;
        vst1q_u16(out + i, blend8(vld1q_u16(a + i), vld1q_u16(b + i), nexts, owns));
    }
}

inline void blendPairs8(const Uint16* row, const Uint16* next, Uint16* out, int i) {
    const uint16x8_t nexts = vld1q_u16(next + i);
    const uint16x8_t owns = vsubq_u16(vdupq_n_u16(FillMap::BLEND_STEPS), nexts);
    vst1q_u16(out + i, blend8(vld1q_u16(row + i), vld1q_u16(row + i + 1), nexts, owns));
}

void blendPairsNeon(const Uint16* row, const Uint16* next, Uint16* out, int n) {
    if (n < 8) {
        blendPairsPortable(row, next, out, n);
        return;
    }
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        blendPairs8(row, next, out, i);
    }
    if (i < n) {
        blendPairs8(row, next, out, n - 8);
    }
}

// One lookup in a table of two registers, the source row's window and the
// blended pairs', gives eight target pixels.
void pickRowNeon(const Uint16* row, const Uint16* pairs, const FillMap& map, Uint16* out) {
    if (!map.WindowsFit()) {
        pickRowPortable(row, pairs, map, out);
        return;
    }
    const int windows = static_cast<int>(map.WindowStarts().size());
    const Uint16* starts = map.WindowStarts().data();
    const Uint8* table = map.TableBytes().data();
    const int bytes = FillMap::WINDOW * 2;
    for (int c = 0; c < windows; ++c) {
        uint8x16x2_t windowsOf;
        windowsOf.val[0] = vreinterpretq_u8_u16(vld1q_u16(row + starts[c]));
        windowsOf.val[1] = vreinterpretq_u8_u16(vld1q_u16(pairs + starts[c]));
        vst1q_u16(out + FillMap::WINDOW * c,
                  vreinterpretq_u16_u8(vqtbl2q_u8(windowsOf, vld1q_u8(table + bytes * c))));
    }
    pickPixels(row, pairs, map.Columns().data(), FillMap::WINDOW * windows, map.Width(), out);
}

// The structure store interleaves the pixels and their pairs by itself.
inline void pair8(const Uint16* row, const Uint16* next, Uint16* paired, int i) {
    const uint16x8_t nexts = vld1q_u16(next + i);
    const uint16x8_t owns = vsubq_u16(vdupq_n_u16(FillMap::BLEND_STEPS), nexts);
    uint16x8x2_t both;
    both.val[0] = vld1q_u16(row + i);
    both.val[1] = blend8(both.val[0], vld1q_u16(row + i + 1), nexts, owns);
    vst2q_u16(paired + 2 * i, both);
}

void pairRowNeon(const Uint16* row, const Uint16* next, Uint16* paired, int n) {
    if (n < 8) {
        pairRowPortable(row, next, paired, n);
        return;
    }
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        pair8(row, next, paired, i);
    }
    if (i < n) {
        pair8(row, next, paired, n - 8);
    }
    paired[2 * n] = row[n];
    paired[2 * n + 1] = 0;
}

bool pairedNeon(const FillMap& map) {
    return map.PairedWide().fit || map.Paired().fit;
}

inline const Uint8* pairedAt(const Uint16* paired, Uint16 start) {
    return reinterpret_cast<const Uint8*>(paired) + PAIRED_BYTES * static_cast<size_t>(start);
}

// Sixteen target pixels a step from a window of eight source pixels and their
// pairs, looked up in two registers; or, where the target is narrower, eight
// from four.
void pickPairedNeon(const Uint16* paired, const FillMap& map, Uint16* out) {
    const bool wide = map.PairedWide().fit;
    const FillMap::PairedWindows& windows = wide ? map.PairedWide() : map.Paired();
    // Read once: the stores could be taken to change what the tables hold.
    const int count = static_cast<int>(windows.starts.size());
    const Uint16* starts = windows.starts.data();
    const Uint8* bytes = windows.bytes.data();
    const int columns = wide ? 2 * FillMap::WINDOW : FillMap::WINDOW;
    if (wide) {
        for (int c = 0; c < count; ++c) {
            const Uint8* window = pairedAt(paired, starts[c]);
            const Uint8* lookup = bytes + 2 * columns * c;
            const uint8x16x2_t table = vld1q_u8_x2(window);
            vst1q_u16(out + columns * c, vreinterpretq_u16_u8(vqtbl2q_u8(table, vld1q_u8(lookup))));
            vst1q_u16(out + columns * c + FillMap::WINDOW,
                      vreinterpretq_u16_u8(vqtbl2q_u8(table, vld1q_u8(lookup + 16))));
        }
    } else {
        for (int c = 0; c < count; ++c) {
            vst1q_u16(out + columns * c,
                      vreinterpretq_u16_u8(vqtbl1q_u8(vld1q_u8(pairedAt(paired, starts[c])),
                                                      vld1q_u8(bytes + 2 * columns * c))));
        }
    }
    pickPairedPixels(paired, map.Columns().data(), columns * count, map.Width(), out);
}

const FillKernel FILL_NEON = {blendRowsNeon, blendPairsNeon, pickRowNeon,
                              pairedNeon,    pairRowNeon,    pickPairedNeon};

#endif

const FillKernel& fillKernelFor(Scaler::Kernel kernel) {
    switch (kernel) {
#if defined(DUSKLICK_SCALER_AVX2)
        case Scaler::KERNEL_AVX2:
            return FILL_AVX2;
#endif
#if defined(DUSKLICK_SCALER_NEON)
        case Scaler::KERNEL_NEON:
            return FILL_NEON;
#endif
        default:
            return FILL_PORTABLE;
    }
}

// One source row across the target's width: its blended pairs, then each
// target pixel picked. pairs has twice the source's width (the row with its
// pairs between its pixels); apart, its last is no pair, but a window may
// read it.
inline void fillColumns(const FillKernel& kernel, bool paired, const Uint16* row,
                        const FillMap& map, Uint16* pairs, Uint16* out) {
    const int n = map.SourceWidth() - 1;
    if (paired) {
        kernel.pairRow(row, map.EdgeWeights().data(), pairs, n);
        kernel.pickPaired(pairs, map, out);
        return;
    }
    pairs[n] = 0;
    kernel.blendPairs(row, map.EdgeWeights().data(), pairs, n);
    kernel.pickRow(row, pairs, map, out);
}

bool sameAsAbove(const std::vector<FillMap::Step>& rows, int y) {
    if (y == 0) {
        return false;
    }
    const FillMap::Step step = rows[static_cast<size_t>(y)];
    const FillMap::Step above = rows[static_cast<size_t>(y) - 1];
    return step.next == 0 && above.next == 0 && above.index == step.index;
}

// Wide targets: a blending row first blends its two source rows at the
// source's width, fewer pixels than the target's.
void fillRowsFirst(const FillKernel& kernel, bool paired, const Uint16* src, int srcPitchBytes,
                   Uint16* dst, int dstPitchBytes, const FillMap& map) {
    Uint16 blended[Scaler::FILL_MAX_SOURCE_WIDTH];
    Uint16 pairs[2 * Scaler::FILL_MAX_SOURCE_WIDTH];
    const std::vector<FillMap::Step>& rows = map.Rows();
    const size_t rowBytes = static_cast<size_t>(map.Width()) * sizeof(Uint16);
    for (int y = 0; y < map.Height(); ++y) {
        const FillMap::Step step = rows[static_cast<size_t>(y)];
        Uint16* out = rowAt(dst, dstPitchBytes, y);
        if (sameAsAbove(rows, y)) {
            memcpy(out, rowAt(dst, dstPitchBytes, y - 1), rowBytes);
            continue;
        }
        const Uint16* row = rowAt(src, srcPitchBytes, step.index);
        if (step.next != 0) {
            kernel.blendRows(row, rowAt(src, srcPitchBytes, step.index + 1), step.next, blended,
                             map.SourceWidth());
            row = blended;
        }
        fillColumns(kernel, paired, row, map, pairs, out);
    }
}

// Narrower targets, where a blending row's own columns would cost more than
// blending two rows at the target's width: each source row is filled across
// once, into the first target row that shows it alone or else into a
// working row, and a blending row blends the two filled rows. The source
// rows come in order, so the last two filled are all a row can need.
void fillColumnsFirst(const FillKernel& kernel, bool paired, const Uint16* src, int srcPitchBytes,
                      Uint16* dst, int dstPitchBytes, const FillMap& map) {
    Uint16 pairs[2 * Scaler::FILL_MAX_SOURCE_WIDTH];
    Uint16 working[2][Scaler::FILL_COLUMNS_FIRST_BELOW * Scaler::FILL_MAX_SOURCE_WIDTH];
    struct Filled {
        int source;
        const Uint16* pixels;
    };
    Filled filled[2] = {{-1, nullptr}, {-1, nullptr}};
    const auto find = [&filled](int source) -> const Uint16* {
        for (const Filled& f : filled) {
            if (f.source == source) {
                return f.pixels;
            }
        }
        return nullptr;
    };
    // The older of the two gives way.
    const auto older = [&filled] { return filled[0].source <= filled[1].source ? 0 : 1; };
    const auto fill = [&](int source, Uint16* into) {
        fillColumns(kernel, paired, rowAt(src, srcPitchBytes, source), map, pairs, into);
        filled[older()] = {source, into};
        return into;
    };
    // A working row neither of the filled rows is in, or the older one's.
    const auto workingRow = [&]() -> Uint16* {
        for (Uint16* row : working) {
            if (filled[0].pixels != row && filled[1].pixels != row) {
                return row;
            }
        }
        return const_cast<Uint16*>(filled[older()].pixels);
    };
    const std::vector<FillMap::Step>& rows = map.Rows();
    const size_t rowBytes = static_cast<size_t>(map.Width()) * sizeof(Uint16);
    for (int y = 0; y < map.Height(); ++y) {
        const FillMap::Step step = rows[static_cast<size_t>(y)];
        Uint16* out = rowAt(dst, dstPitchBytes, y);
        if (step.next == 0) {
            if (const Uint16* done = find(step.index)) {
                memcpy(out, done, rowBytes);
            } else {
                fill(step.index, out);
            }
            continue;
        }
        const Uint16* first = find(step.index);
        if (!first) {
            first = fill(step.index, workingRow());
        }
        const Uint16* second = find(step.index + 1);
        if (!second) {
            second = fill(step.index + 1, workingRow());
        }
        kernel.blendRows(first, second, step.next, out, map.Width());
    }
}

void fillWith(const FillKernel& kernel, const Uint16* src, int srcPitchBytes, Uint16* dst,
              int dstPitchBytes, const FillMap& map) {
    const bool paired = kernel.paired && kernel.paired(map);
    if (map.Width() < Scaler::FILL_COLUMNS_FIRST_BELOW * map.SourceWidth()) {
        fillColumnsFirst(kernel, paired, src, srcPitchBytes, dst, dstPitchBytes, map);
    } else {
        fillRowsFirst(kernel, paired, src, srcPitchBytes, dst, dstPitchBytes, map);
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

namespace {

// Runs copy on the pixels of game and screen, locking either surface when
// SDL requires it. A surface that cannot be locked now (a lost video
// surface) misses this frame; the next one draws everything again.
template <typename Copy>
void withPixels(SDL_Surface* game, SDL_Surface* screen, const Copy& copy) {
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
    copy(static_cast<const Uint16*>(game->pixels), static_cast<Uint16*>(screen->pixels));
    if (lockScreen) {
        SDL_UnlockSurface(screen);
    }
    if (lockGame) {
        SDL_UnlockSurface(game);
    }
}

void checkSurfaces(const SDL_Surface* game, const SDL_Surface* screen) {
    assert(game != nullptr && screen != nullptr && game != screen);
    assert(game->format->BitsPerPixel == 16 && screen->format->BitsPerPixel == 16);
    // Pixels are copied as they are, so both must arrange red, green and blue alike.
    assert(game->format->Rmask == screen->format->Rmask &&
           game->format->Gmask == screen->format->Gmask &&
           game->format->Bmask == screen->format->Bmask);
    (void)game;
    (void)screen;
}

}  // namespace

void Scaler::Present(SDL_Surface* game, SDL_Surface* screen, int factor, int x, int y) {
    checkSurfaces(game, screen);
    assert(factor >= MIN_FACTOR && factor <= MAX_FACTOR);
    assert(x >= 0 && y >= 0);
    assert(x + game->w * factor <= screen->w);
    assert(y + game->h * factor <= screen->h);
    withPixels(game, screen, [game, screen, factor, x, y](const Uint16* from, Uint16* to) {
        Scale16(from, game->pitch, game->w, game->h, rowAt(to, screen->pitch, y) + x, screen->pitch,
                factor);
    });
}

void Scaler::Fill16(const Uint16* src, int srcPitchBytes, Uint16* dst, int dstPitchBytes,
                    const FillMap& map) {
    Fill16With(BestKernel(), src, srcPitchBytes, dst, dstPitchBytes, map);
}

void Scaler::Fill16With(Kernel kernel, const Uint16* src, int srcPitchBytes, Uint16* dst,
                        int dstPitchBytes, const FillMap& map) {
    assert(HasKernel(kernel));
    assert(src != nullptr && dst != nullptr);
    assert(map.SourceWidth() >= 1 && map.SourceWidth() <= FILL_MAX_SOURCE_WIDTH);
    assert(map.SourceHeight() >= 1);
    assert(srcPitchBytes % 2 == 0 && dstPitchBytes % 2 == 0);
    assert(map.SourceHeight() <= 1 || srcPitchBytes >= map.SourceWidth() * 2);
    assert(map.Height() <= 1 || dstPitchBytes >= map.Width() * 2);
    fillWith(fillKernelFor(kernel), src, srcPitchBytes, dst, dstPitchBytes, map);
}

void Scaler::PresentFill(SDL_Surface* game, SDL_Surface* screen, const FillMap& map, int x, int y) {
    checkSurfaces(game, screen);
    assert(map.SourceWidth() == game->w && map.SourceHeight() == game->h);
    assert(x >= 0 && y >= 0);
    assert(x + map.Width() <= screen->w);
    assert(y + map.Height() <= screen->h);
    withPixels(game, screen, [game, screen, &map, x, y](const Uint16* from, Uint16* to) {
        Fill16(from, game->pitch, rowAt(to, screen->pitch, y) + x, screen->pitch, map);
    });
}
