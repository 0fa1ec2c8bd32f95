/*
 * Works out, for one source and target size, which source pixels every target pixel shows and in
 * what mix. Axis handles each side on its own, giving a source index and a blend weight per target
 * pixel. The constructor then derives the edge weights and the byte windows from the columns
 * alone, so the columns must be complete before BuildWindows or BuildPaired runs.
 */
#include "fillmap.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

FillMap::FillMap(int srcW, int srcH, int dstW, int dstH)
    : sourceWidth(srcW),
      sourceHeight(srcH),
      columns(Axis(srcW, dstW)),
      rows(Axis(srcH, dstH)),
      edgeWeights(static_cast<size_t>(srcW), 0) {
    // A blend's index is at most sourceWidth - 2, so the pixel after it exists. There is one slot
    // per pair: a second column blending the same pair would overwrite the first one's weight.
    for (const Step& column : columns) {
        if (column.next != 0) {
            assert(edgeWeights[column.index] == 0);
            edgeWeights[column.index] = column.next;
        }
    }
    BuildWindows();
    paired = BuildPaired(WINDOW, WINDOW / 2);
    pairedWide = BuildPaired(2 * WINDOW, WINDOW);
}

FillMap::~FillMap() = default;

namespace {

// A weight of 2 * denominator in steps of 1 / BLEND_STEPS, to the nearest.
int64_t rounded(int64_t weight, int64_t denominator) {
    // Adding half the divisor first rounds to the nearest: weight 6 with denominator 6 gives (192
    // + 6) / 12 = 16, an even blend.
    return (FillMap::BLEND_STEPS * weight + denominator) / (2 * denominator);
}

}  // namespace

std::vector<FillMap::Step> FillMap::Axis(int src, int dst) {
    assert(src > 0 && dst >= src);
    // Step::index has 16 bits, so the index of a longer side would be cut short by the casts
    // below.
    assert(src <= UINT16_MAX);
    std::vector<Step> steps(static_cast<size_t>(dst));
    // Everything in whole numbers: the middle of target pixel x lies at
    // (2x + 1) * src / (2 * dst) source pixels, so that an exact whole factor
    // comes out with no blend at all.
    const int64_t prescale = (dst + src - 1) / src;
    const int64_t denominator = 2 * static_cast<int64_t>(dst);
    for (int x = 0; x < dst; ++x) {
        const int64_t numerator = (2 * static_cast<int64_t>(x) + 1) * src;
        const int64_t pixel = numerator / denominator;
        const int64_t rest = numerator - pixel * denominator;
        Step& step = steps[static_cast<size_t>(x)];
        step.index = static_cast<Uint16>(pixel);
        // In the block enlargement the middle falls within half an enlarged
        // pixel of a block edge, where the smoothing reaches the neighbour.
        const int64_t scaled = 2 * prescale * rest;
        // The comparisons are strict so that whole factors stay unblended: from 2 to 4 pixels, x =
        // 1 compares 24 with 24 and x = 2 compares 8 with 8. The pixel bounds keep the outermost
        // pixels from blending with a neighbour outside the picture.
        if (scaled > (2 * prescale - 1) * denominator && pixel + 1 < src) {
            const int64_t weight = scaled - (2 * prescale - 1) * denominator;  // of 2 * denominator
            step.next = static_cast<Uint8>(rounded(weight, denominator));
        } else if (scaled < denominator && pixel > 0) {
            const int64_t weight = denominator + scaled;  // this pixel's, of 2 * denominator
            const int64_t next = rounded(weight, denominator);
            // Stored from the pixel before, so that a blend always means index and index + 1. From
            // 2 to 3 pixels, x = 1 has weight 6 of 12, giving index 0 and next 16. A share that
            // rounds to all 32 steps stays the pixel alone.
            if (next < BLEND_STEPS) {
                step.index = static_cast<Uint16>(pixel - 1);
                step.next = static_cast<Uint8>(next);
            }
        }
    }
    return steps;
}

void FillMap::BuildWindows() {
    // Rounded down: target columns after the last full window get no entries.
    const int chunks = Width() / WINDOW;
    windowsFit = sourceWidth >= WINDOW;
    windowStarts.assign(static_cast<size_t>(chunks), 0);
    pureBytes.assign(static_cast<size_t>(chunks) * WINDOW * 2, NO_BYTE);
    edgeBytes.assign(static_cast<size_t>(chunks) * WINDOW * 2, NO_BYTE);
    tableBytes.assign(static_cast<size_t>(chunks) * WINDOW * 2, NO_BYTE);
    if (!windowsFit) {
        return;
    }
    for (int chunk = 0; chunk < chunks; ++chunk) {
        const int first = chunk * WINDOW;
        // Held back so that the window ends inside the source row. From 10 to 30 pixels, column 16
        // shows pixel 5, but its window starts at 2, so the pixel is at offset 3, bytes 6 and 7.
        const int start =
            std::min<int>(columns[static_cast<size_t>(first)].index, sourceWidth - WINDOW);
        windowStarts[static_cast<size_t>(chunk)] = static_cast<Uint16>(start);
        for (int k = 0; k < WINDOW; ++k) {
            const Step& column = columns[static_cast<size_t>(first + k)];
            const int at = column.index - start;
            if (at < 0 || at >= WINDOW) {
                // The tables are left part-filled here, so they hold good only while windowsFit is
                // true.
                windowsFit = false;
                return;
            }
            std::vector<Uint8>& bytes = column.next != 0 ? edgeBytes : pureBytes;
            const size_t byte = static_cast<size_t>(first + k) * 2;
            bytes[byte] = static_cast<Uint8>(2 * at);
            bytes[byte + 1] = static_cast<Uint8>(2 * at + 1);
            const int table = column.next != 0 ? WINDOW * 2 : 0;
            tableBytes[byte] = static_cast<Uint8>(table + 2 * at);
            tableBytes[byte + 1] = static_cast<Uint8>(table + 2 * at + 1);
        }
    }
}

FillMap::PairedWindows FillMap::BuildPaired(int columnsPerWindow, int span) const {
    const int chunks = Width() / columnsPerWindow;
    PairedWindows windows;
    windows.fit = sourceWidth >= span;
    windows.starts.assign(static_cast<size_t>(chunks), 0);
    windows.bytes.assign(static_cast<size_t>(chunks) * columnsPerWindow * 2, NO_BYTE);
    if (!windows.fit) {
        return windows;
    }
    for (int chunk = 0; chunk < chunks; ++chunk) {
        const int first = chunk * columnsPerWindow;
        const int start =
            std::min<int>(columns[static_cast<size_t>(first)].index, sourceWidth - span);
        windows.starts[static_cast<size_t>(chunk)] = static_cast<Uint16>(start);
        for (int k = 0; k < columnsPerWindow; ++k) {
            const Step& column = columns[static_cast<size_t>(first + k)];
            const int at = column.index - start;
            // From 16 to 16 pixels, column 4 already lies at offset 4, outside a span of 4.
            if (at < 0 || at >= span) {
                windows.fit = false;
                return windows;
            }
            // Pixels and pairs alternate, so a blend at offset 3 is entry 7, bytes 14 and 15.
            const int entry = 2 * at + (column.next != 0 ? 1 : 0);
            const size_t byte = static_cast<size_t>(first + k) * 2;
            windows.bytes[byte] = static_cast<Uint8>(2 * entry);
            windows.bytes[byte + 1] = static_cast<Uint8>(2 * entry + 1);
        }
    }
    return windows;
}
