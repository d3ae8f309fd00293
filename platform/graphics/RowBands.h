#pragma once
// Work over the rows of a large bitmap shared out in bands of rows, each on
// its own thread, for loops whose rows do not depend on each other (blends,
// format conversions): the pixels come out the same however the rows are cut.

#include <functional>

namespace cg {

// Calls band(first, end) over rows y0 ... y1 - 1 of a bitmap `columns` wide.
// Small areas, or a machine that gives no thread, run on the calling thread;
// otherwise up to kBandsPerWorker bands for each image worker (Workers.h),
// each of at least kPixelsWorthAThread pixels (SchedulingPolicy.h), and more
// bands than workers only in whole rounds over them. Returns when every band is done.
void inRowBands(int y0, int y1, int columns, const std::function<void(int first, int end)>& band);

}  // namespace cg
