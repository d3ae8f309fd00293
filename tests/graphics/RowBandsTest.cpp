#include <mutex>
#include <vector>

#include <gtest/gtest.h>
#include <vips/vips.h>

#include "platform/graphics/RowBands.h"
#include "platform/image/Image.h"
#include "platform/image/SchedulingPolicy.h"
#include "tests/image/ImageFixtures.h"

namespace {

using imgtest::Concurrency;

}  // namespace

// Every row is handed out once, in bands of at least the pixels worth a
// thread; bands alike in cost come in whole rounds over the workers (a band
// more than a round leaves all workers but one waiting), unless there are
// fewer of them than workers.
TEST(RowBands, BandsCoverEveryRowOnceInWholeRoundsOverTheWorkers) {
    img::ensureVips();
    struct Case {
        int y0, y1, columns, workers;
    };
    const long least = img::policy::kPixelsWorthAThread;
    for (const Case& c : {Case{0, 3024, 288, 8}, Case{5, 1000, 1000, 8}, Case{0, 3024, 4032, 8}, Case{0, 200, 1000, 8},
                          Case{7, 8, 100000, 8}, Case{0, 3024, 504, 3}, Case{0, 50, 20, 8}, Case{0, 2100, 1000, 1}}) {
        Concurrency concurrency(c.workers);
        std::mutex m;
        std::vector<int> seen(static_cast<std::size_t>(c.y1), 0);
        int bands = 0;
        long smallest = -1;
        cg::inRowBands(c.y0, c.y1, c.columns, [&](int first, int end) {
            std::lock_guard<std::mutex> lock(m);
            ++bands;
            const long pixels = long(end - first) * c.columns;
            if (smallest < 0 || pixels < smallest) smallest = pixels;
            for (int y = first; y < end; ++y) ++seen[static_cast<std::size_t>(y)];
        });
        for (int y = 0; y < c.y1; ++y) ASSERT_EQ(seen[static_cast<std::size_t>(y)], y >= c.y0 ? 1 : 0) << y;
        const long area = long(c.y1 - c.y0) * c.columns;
        if (bands > 1) {
            EXPECT_GE(smallest, least) << c.y1 << " x " << c.columns;
        }
        if (bands > c.workers) {
            EXPECT_EQ(bands % c.workers, 0) << c.y1 << " x " << c.columns;
        }
        // No fewer bands than a round when the picture has pixels for them.
        if (area / least >= c.workers && c.y1 - c.y0 >= c.workers) {
            EXPECT_GE(bands, c.workers);
        }
    }
}
