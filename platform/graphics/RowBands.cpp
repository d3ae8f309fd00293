#include "platform/graphics/RowBands.h"

#include <algorithm>

#include "platform/image/SchedulingPolicy.h"
#include "platform/image/Workers.h"

namespace cg {

void inRowBands(int y0, int y1, int columns, const std::function<void(int, int)>& band) {
    const int rows = y1 - y0;
    if (rows <= 0 || columns <= 0) return;
    const long byArea = long(rows) * columns / img::policy::kPixelsWorthAThread;
    const long workers = img::workerCount();
    long most = std::min<long>(byArea, workers * img::policy::kBandsPerWorker);
    // Bands alike in cost finish together only in whole rounds over the
    // workers: 13 bands on 8 workers take two rounds, 8 larger ones take one.
    if (most > workers) most -= most % workers;
    const int bands = byArea > 1 ? int(std::clamp<long>(most, 1, rows)) : 1;
    if (bands == 1) return band(y0, y1);
    auto bandStart = [&](int k) { return y0 + int(long(rows) * k / bands); };
    // On the image workers, kept between calls: no thread is started for a band.
    img::inParallel(bands, [&](int k, int) { band(bandStart(k), bandStart(k + 1)); });
}

}  // namespace cg
