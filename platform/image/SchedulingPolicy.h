#pragma once
// How image work is cut up and shared out over the image workers (Workers.h):
// the one place for the thresholds, band sizes, tile shapes and the rules for
// computing intermediates into memory. The image coding here, the
// image-filter layer (coreimage) and the drawing layer (graphics) all read
// it; it lives in the image layer, below the other two, so neither includes
// the other. None of these values changes a pixel, save kTileSide (where the
// disc blur restarts its sums).

namespace img::policy {

// Below this many pixels, handing work to another thread costs more than
// doing it: renders, in-memory copies and area sums this small run on the
// calling thread, and a bitmap's bands of rows are at least this large.
inline constexpr long kPixelsWorthAThread = 1L << 16;

// Work cut into bands of rows is cut into up to this many bands a worker
// (each still at least kPixelsWorthAThread): rows differ in cost (a layer's
// clear runs are skipped), workers join a call late (a sleeping virtual CPU
// wakes in a tenth of a millisecond or more), and the call waits for the
// last band. Eight measured a few per cent faster than four on the recipes'
// canvases for the same CPU; sixteen no faster again.
inline constexpr int kBandsPerWorker = 8;

// libvips cuts an image into square tiles of this side from its top left;
// kernels whose sums run from a tile's edge restart them every kTileSide
// columns, so their pixels do not depend on how a render cuts the image.
inline constexpr int kTileSide = 128;

// Renders and in-memory copies are computed in tiles of whole kTileSide
// columns, at most this wide: long rows keep the kernels' per-row cost small.
inline constexpr int kWidestTile = 1024;
// ... and of about this many pixels, so each thread's buffers (one set for
// every stage of a graph) stay small and a transform reads back a compact
// piece of its input.
inline constexpr int kTilePixels = 1 << 15;
// ... but never fewer rows than this (the per-tile start-up of a deep graph)
// nor more than this (a narrow image still cuts into enough tiles to share).
inline constexpr int kShortestTile = 16;
inline constexpr int kTallestTile = 128;

// The thread that computes a tile also computes everything the tile reads.
// An intermediate reduced to fewer libvips tiles than this would leave most
// workers idle, so its first, larger step is computed into memory first,
// over many tiles at once.
inline constexpr int kTilesForParallelWork = 64;

// JPEG encodings and round trips are coded in bands of rows of at least this
// many pixels: each band also codes a block row beside it (above it, and for a
// round trip below it too), which a smaller band would spend most of its time on.
inline constexpr long kPixelsPerCodingBand = 1L << 20;

// A normal-mode layer of a canvas at least this large is painted by cairo in
// bands of rows shared over the workers, each band through its own context; a
// smaller one in one piece, where the bands' set-up would cost more than it
// saves. Both give the same bytes.
inline constexpr long kPixelsForBandedNormalPaint = 1L << 18;

// A rotated or stretched picture drawn over at least this many pixels is
// sampled in bands of rows on the workers (the same bytes as cairo's single
// composite); a smaller one by cairo, where the bands' set-up and the clip's
// coverage would cost more than they save.
inline constexpr long kPixelsForBandedResample = 1L << 18;

// A canvas keeps the samples of the last stretched layer it drew (a cell drawn
// again in the same place reuses them) only up to this many pixels: grid
// cells, not whole canvases, whose copy would cost as much memory as the
// canvas itself for a draw seldom repeated.
inline constexpr long kLargestKeptLayerPixels = 1L << 20;

// A blend of at least this many pixels at an alpha first tables its mode's
// result already mixed with the canvas (65536 entries, one lookup a
// component); a smaller one mixes pixel by pixel. Both give the same bytes.
inline constexpr long kPixelsForMixedBlendTable = 1L << 18;

// A canvas's queued layers pass over it this many pixels of rows at a time,
// each run laid with every layer before the next: small enough that the run
// and the pictures' rows over it stay in a core's own cache.
inline constexpr long kPixelsPerLayerPass = 1L << 15;

// A grid recipe prepares its cells this many a worker at a time, each cell on
// one worker, before it draws them in order: enough that the slowest cell of
// a batch waits little, few enough that the batch's pieces stay small.
inline constexpr int kGridCellsPerWorker = 4;

}  // namespace img::policy
