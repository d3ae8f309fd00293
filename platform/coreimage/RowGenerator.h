#pragma once
// A libvips image computed row by row by a C++ function on libvips' worker
// threads: the engine under point kernels and the sRGB conversions at the
// edges of the layer.

#include <functional>
#include <span>

#include <vips/vips8>

#include "platform/image/SchedulingPolicy.h"

namespace ci::detail {

// in[i] points at `count` pixels of input i; out at `count` output pixels.
// column and row are the first pixel's place in the output image (row 0 at the top).
using RawRowFunction = std::function<void(const void* const* in, void* out, int count, int column, int row)>;

// Every input must already have the output's width and height.
vips::VImage generateRows(std::span<const vips::VImage> inputs, int width, int height, int bands, VipsBandFormat format,
                          RawRowFunction function);

// A tile of `input` with `reach` pixels around it, and the tile of the output
// (whose first pixel is at column `left`, row `top` of the output image).
using RawTileFunction = std::function<void(const float* in, std::ptrdiff_t inStride, float* out,
                                           std::ptrdiff_t outStride, int width, int height, int left, int top)>;

// Output pixel (x, y) reads the input's block from (x fx, y fy), fx by fy
// pixels, grown by reachX left and right and reachY above and below; `input`
// (4 float bands) is the output times (fx, fy), grown so. The function gets
// the block of a whole output tile.
struct TileShape {
    int reachX = 0, reachY = 0, factorX = 1, factorY = 1;
};
vips::VImage generateTiles(const vips::VImage& input, TileShape shape, RawTileFunction function);

// A width x height image that libvips' `generate` computes from `source`
// (held as long as the image), with one region on the source as its
// sequence and `job`, freed by `freeJob` with the image, as its client data.
vips::VImage generatedFromOne(const vips::VImage& source, int width, int height, VipsGenerateFn generate, void* job,
                              GDestroyNotify freeJob);

// libvips' tile side (SchedulingPolicy.h).
inline constexpr int kTileSide = img::policy::kTileSide;

// Computes `image` tile by tile (tiles of whole kTileSide columns from the
// left edge), each tile as one region, with none of libvips' workers: on the
// image workers (Workers.h) when `shared`, else on the calling thread.
// take(tile, rect, y, row) gets each row of each tile (tiles numbered row by
// row; y of the image, pixels from the tile's left edge), concurrently when
// shared. Throws vips::VError when the pipeline fails. With `fewestTiles`,
// a shared image that cuts into fewer tiles has its tiles made shorter (down to
// kShortestTile rows) until it cuts into that many: a small image whose
// pixels cost much each then still spreads over the workers. Only for a
// `take` that does not depend on how the image is cut.
using TileRowFunction = std::function<void(int tile, const VipsRect& rect, int y, const void* row)>;
void computeTiles(const vips::VImage& image, bool shared, const TileRowFunction& take, int fewestTiles = 0);
// How many tiles computeTiles cuts the image into (without fewestTiles).
int tileCount(const vips::VImage& image);

}  // namespace ci::detail
