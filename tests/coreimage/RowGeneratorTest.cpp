// Row generators: an image that feeds two inputs of one generator is
// computed once a tile, and both inputs see its rows; an image cut into more
// tiles than it would be still gives each row once.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/coreimage/RowGenerator.h"
#include "platform/image/Image.h"

namespace {

using ci::detail::generateRows;

TEST(RowGenerator, AnImageReadTwiceIsComputedOnceATile) {
    img::ensureVips();
    constexpr int kWidth = 9, kHeight = 7;
    std::atomic<int> rowsComputed{0};
    // Each pixel's value tells its place: x + 16 y.
    const vips::VImage source = generateRows({}, kWidth, kHeight, 1, VIPS_FORMAT_FLOAT,
                                             [&](const void* const*, void* out, int count, int column, int row) {
                                                 ++rowsComputed;
                                                 auto* o = static_cast<float*>(out);
                                                 for (int i = 0; i < count; ++i) o[i] = float(column + i + 16 * row);
                                             });
    const vips::VImage other = vips::VImage::black(kWidth, kHeight).cast(VIPS_FORMAT_FLOAT).linear(1.0, 1000.0);
    // Inputs: the source, another image, the source again.
    const vips::VImage inputs[] = {source, other, source};
    const vips::VImage sum = generateRows(inputs, kWidth, kHeight, 1, VIPS_FORMAT_FLOAT,
                                          [](const void* const* in, void* out, int count, int, int) {
                                              const auto* a = static_cast<const float*>(in[0]);
                                              const auto* b = static_cast<const float*>(in[1]);
                                              const auto* c = static_cast<const float*>(in[2]);
                                              auto* o = static_cast<float*>(out);
                                              for (int i = 0; i < count; ++i) o[i] = a[i] + 10000 * b[i] + c[i];
                                          });
    std::vector<float> got(kWidth * kHeight);
    ci::detail::computeTiles(sum, false, [&](int, const VipsRect& rect, int y, const void* row) {
        std::memcpy(&got[static_cast<std::size_t>(y) * kWidth + rect.left], row, sizeof(float) * rect.width);
    });
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            EXPECT_EQ(got[static_cast<std::size_t>(y) * kWidth + x], 2.0f * float(x + 16 * y) + 1e7f) << x << ", " << y;
    // One tile covers this image: each of the source's rows once.
    EXPECT_EQ(ci::detail::tileCount(sum), 1);
    EXPECT_EQ(rowsComputed.load(), kHeight);
}

// An image asked to cut into more tiles than it would is cut into shorter
// ones, none under the shortest but at its foot, and each of its rows is
// taken once with its own pixels; asked for fewer, it is cut as ever.
TEST(RowGenerator, TilesAskedForAreShorterAndTakeEveryRowOnce) {
    img::ensureVips();
    struct Case {
        int width, height, fewest;
    };
    for (const Case& c : {Case{300, 200, 16}, Case{1500, 90, 40}, Case{40, 20, 64}, Case{300, 200, 1}}) {
        const vips::VImage image = generateRows({}, c.width, c.height, 1, VIPS_FORMAT_FLOAT,
                                                [](const void* const*, void* out, int count, int column, int row) {
                                                    auto* o = static_cast<float*>(out);
                                                    for (int i = 0; i < count; ++i)
                                                        o[i] = float(column + i + 4096 * row);
                                                });
        std::vector<int> taken(static_cast<std::size_t>(c.width) * c.height, 0);
        std::mutex lock;
        std::set<std::array<int, 4>> tiles;
        int wrong = 0;
        ci::detail::computeTiles(
            image, true,
            [&](int, const VipsRect& rect, int y, const void* row) {
                const auto* p = static_cast<const float*>(row);
                std::lock_guard<std::mutex> held(lock);
                tiles.insert({rect.left, rect.top, rect.width, rect.height});
                for (int x = 0; x < rect.width; ++x) {
                    ++taken[static_cast<std::size_t>(y) * c.width + rect.left + x];
                    if (p[x] != float(rect.left + x + 4096 * y)) ++wrong;
                }
            },
            c.fewest);
        const std::string name = std::to_string(c.width) + " x " + std::to_string(c.height);
        for (int n : taken) ASSERT_EQ(n, 1) << name;
        EXPECT_EQ(wrong, 0) << name;
        for (const auto& tile : tiles)
            if (tile[1] + tile[3] < c.height) EXPECT_GE(tile[3], 16) << name;
        const int natural = ci::detail::tileCount(image);
        if (c.fewest <= natural) EXPECT_EQ(int(tiles.size()), natural) << name;
        else EXPECT_GE(int(tiles.size()), std::min(c.fewest, (c.height + 15) / 16)) << name;
    }
}

}  // namespace
