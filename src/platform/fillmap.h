// Where each pixel of a picture enlarged to a size between whole factors
// comes from, worked out once for that size: every source pixel is first
// thought of as a block of whole pixels, the next whole factor up, and that
// enlargement is then smoothed down to the target size. So a target pixel
// shows one source pixel, or, on the one target column or row that straddles
// two blocks, a blend of two neighbours: the picture stays sharp, and blocks
// of unequal widths do not shimmer. Scaler::Fill16 runs the tables.
#ifndef DUSKLICK_FILLMAP_H
#define DUSKLICK_FILLMAP_H

#include <vector>

#include "SDL.h"

class FillMap {
  public:
    // A blend's weight of the next source pixel is in steps of 1/BLEND_STEPS:
    // the 16-bit pixels' channels, multiplied by that, still fit 16 bits.
    static constexpr int BLEND_STEPS = 32;
    // The wide kernels read the source in windows of this many pixels, one
    // window per as many target pixels.
    static constexpr int WINDOW = 8;

    // One target column (or row): the source pixel it shows and, when it
    // blends, how much of the source pixel after it, 1..BLEND_STEPS-1
    // (0: the pixel alone).
    struct Step {
        Uint16 index = 0;
        Uint8 next = 0;
    };

    FillMap() = default;
    // srcW x srcH enlarged to dstW x dstH, neither smaller than the source.
    FillMap(int srcW, int srcH, int dstW, int dstH);
    virtual ~FillMap();

    int SourceWidth() const { return sourceWidth; }
    int SourceHeight() const { return sourceHeight; }
    int Width() const { return static_cast<int>(columns.size()); }
    int Height() const { return static_cast<int>(rows.size()); }
    const std::vector<Step>& Columns() const { return columns; }
    const std::vector<Step>& Rows() const { return rows; }
    // The axis of one side: what each of dst target pixels shows of src.
    static std::vector<Step> Axis(int src, int dst);

    // Per source column i, the weight the blending column between i and
    // i + 1 gives i + 1 (0 where no column blends them): with the whole
    // factor rounded up, no two target columns blend the same pair.
    const std::vector<Uint16>& EdgeWeights() const { return edgeWeights; }

    // For the wide kernels, per WINDOW target columns: the first source
    // column of the window they read, and for each of their bytes the byte
    // of the window that gives it, from the source row (pure) or from the
    // row of blended edges (edge); NO_BYTE where the other one gives it.
    // WindowsFit is false when some WINDOW target columns reach further than
    // a window (a target hardly larger than the source).
    static constexpr Uint8 NO_BYTE = 0x80;
    bool WindowsFit() const { return windowsFit; }
    const std::vector<Uint16>& WindowStarts() const { return windowStarts; }
    const std::vector<Uint8>& PureBytes() const { return pureBytes; }
    const std::vector<Uint8>& EdgeBytes() const { return edgeBytes; }
    // The same as one lookup in a table of the source window followed by the
    // edge window: edge bytes counted from WINDOW * 2.
    const std::vector<Uint8>& TableBytes() const { return tableBytes; }

    // The same for a row that holds each source pixel followed by its
    // blended pair (pixel i at 2i, the pair of i and i + 1 at 2i + 1): per
    // so many target columns the first source pixel of their window and the
    // window's byte for each of their bytes. fit is false when some of them
    // reach further than a window.
    struct PairedWindows {
        bool fit = false;
        std::vector<Uint16> starts;
        std::vector<Uint8> bytes;
    };
    // WINDOW target columns from WINDOW / 2 source pixels, a 16-byte window
    // (targets from about three times the source's width).
    const PairedWindows& Paired() const { return paired; }
    // 2 * WINDOW target columns from WINDOW source pixels, a 32-byte window
    // for a lookup in a table of two registers.
    const PairedWindows& PairedWide() const { return pairedWide; }

  private:
    void BuildWindows();
    PairedWindows BuildPaired(int columnsPerWindow, int span) const;

    int sourceWidth = 0;
    int sourceHeight = 0;
    std::vector<Step> columns;
    std::vector<Step> rows;
    std::vector<Uint16> edgeWeights;
    bool windowsFit = false;
    std::vector<Uint16> windowStarts;
    std::vector<Uint8> pureBytes;
    std::vector<Uint8> edgeBytes;
    std::vector<Uint8> tableBytes;
    PairedWindows paired;
    PairedWindows pairedWide;
};

#endif
