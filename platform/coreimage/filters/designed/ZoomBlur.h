#pragma once
// One averaging pass of the zoom blur over a picture in memory, plain pixel
// by pixel and in vector lanes (the same bits: the lanes do each pixel's
// products and sums in the plain order).

#include <memory>
#include <vector>

#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/designed/PixelBuffer.h"

namespace ci::designed {

class ZoomPass {
public:
    // The most taps of a pass: what one pass reads stays in the cache, and
    // fewer passes move fewer pictures through memory.
    static constexpr int kMostTaps = 4;

    // Rows of `region` averaging `src` shrunk by factor^k about (cx, cy), k = 0 ... taps - 1.
    ZoomPass(std::shared_ptr<const PixelBuffer> src, const PixelRect& region, double cx, double cy, double factor,
             int taps);

    // row.count pixels of region from (row.x, row.y) into row.output (no inputs
    // read). Streamed, they are written past the caches, for a picture in
    // memory read back after the pass.
    void row(const PixelRow& row, bool streamed = false) const;
    void rowPlain(const PixelRow& row) const;

    struct Column {
        int left;      // the left neighbour's column; -2 when the sample lies past the columns
        float weight;  // of the right neighbour
    };
    struct Tap {
        float wy;
        const float *above, *below;
        const Column* columns;
    };

private:
    void tapsOfRow(const PixelRow& row, Tap* tap) const;

    struct Row {
        float wy;
        const float *above, *below;
    };
    std::shared_ptr<const PixelBuffer> src_;
    PixelRect region_;
    int taps_;
    int insideFirst_ = 0, insideEnd_ = 0;  // columns of the region whose taps fall wholly inside the picture
    std::vector<Column> columns_;          // a tap's for each column of the region
    std::vector<Row> rows_;                // a tap's for each row of the region, top to bottom
};

}  // namespace ci::designed
