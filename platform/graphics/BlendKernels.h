#pragma once
// Our own pixel loops for the blend modes that pixman computes slowly (the
// W3C separable and non-separable modes, in floating point per pixel) or not
// at all (plusDarker). Pixels are cairo's premultiplied ARGB32.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/BlendMode.h"

namespace cg {

// True for the modes blendRow computes: the sixteen blend modes and plusDarker.
bool hasBlendKernel(BlendMode mode);

// dst = S blended onto D for each pixel, in the W3C general form
//   ra = sa + da - sa da,  rc = sc (1 - da) + dc (1 - sa) + sa da B(cb, cs),
// so a transparent source pixel leaves D as it was. The source is first
// scaled by alpha (0...255). With opaqueDestination, D's alpha byte is unused
// (RGB24) and taken as 1.
void blendRow(BlendMode mode, const std::uint32_t* src, std::uint32_t* dst, std::size_t count, bool opaqueDestination,
              std::uint32_t alpha = 255);

// Rows y0 ... y1 - 1 and columns x0 ... x1 - 1 of a destination, each blended
// with blendRow from the source pixel at (x - sourceLeft, y - sourceTop).
struct RowBlock {
    const unsigned char* source;
    int sourceStride, sourceLeft, sourceTop;
    unsigned char* destination;
    int stride;
    int x0, y0, x1, y1;
};

// blendRow over every row of the block, a large block in bands of rows at
// once (see RowBands.h).
void blendRows(BlendMode mode, const RowBlock& block, bool opaqueDestination, std::uint32_t alpha = 255);

// blendRow of one mode and alpha made ready for `pixels` pixels in all: a
// large blend tables its results first. Safe to call from many threads.
class RowBlender {
public:
    RowBlender(BlendMode mode, std::uint32_t alpha, bool opaqueDestination, double pixels);
    void operator()(const std::uint32_t* src, std::uint32_t* dst, std::size_t count) const;

private:
    BlendMode mode_;
    std::uint32_t alpha_;
    bool opaque_;
    std::vector<std::uint8_t> mixed_;
};

}  // namespace cg
