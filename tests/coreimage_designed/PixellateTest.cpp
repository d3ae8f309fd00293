// The pixellation's cells against a plain reckoning of them: every output
// pixel the mean of its cell's input pixels, summed in doubles row by row
// from the top, each row from the left, to the bit, for cells of one pixel
// row's height up to the whole picture, on one worker and several (whose
// groups of rows cut through cells).

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "tests/coreimage_designed/Pictures.h"

using namespace citest;

namespace {

// Tall enough that cells cross the filter's groups of rows on a few workers,
// and that more groups than its buffers go through them.
constexpr int kWidth = 23, kHeight = 2600;

// The mean of each pixel's cell, rows top to bottom, from the input's floats.
std::vector<float> referenceMeans(const std::vector<float>& in, double cx, double cy, double scale, int width = kWidth,
                                  int height = kHeight) {
    auto cellOf = [scale](double centre, double origin) { return std::floor((centre - origin) / scale); };
    std::map<std::pair<double, double>, std::pair<std::vector<double>, double>> sums;
    auto keyOf = [&](int column, int row) {
        return std::make_pair(cellOf(column + 0.5, cx), cellOf(height - 1 - row + 0.5, cy));
    };
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            auto& [sum, count] = sums[keyOf(column, row)];
            sum.resize(4);
            const float* p = &in[(static_cast<std::size_t>(row) * width + column) * 4];
            for (int c = 0; c < 4; ++c) sum[static_cast<std::size_t>(c)] += p[c];
            count += 1;
        }
    std::vector<float> out(in.size());
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const auto& [sum, count] = sums[keyOf(column, row)];
            for (int c = 0; c < 4; ++c)
                out[(static_cast<std::size_t>(row) * width + column) * 4 + static_cast<std::size_t>(c)] =
                    static_cast<float>(sum[static_cast<std::size_t>(c)] / count);
        }
    return out;
}

struct Grid {
    double cx, cy, scale;
};

// The pixellation of `input` by `grid`, made and not rendered.
std::optional<ci::Image> pixellated(const ci::Image& input, const Grid& grid) {
    ci::Filter f = ci::Filter::named("CIPixellate");
    f.setValue("inputImage", input);
    f.setValue("inputCenter", ci::Vector(grid.cx, grid.cy));
    f.setValue("inputScale", grid.scale);
    return f.outputImage();
}

// `got` is the grid's means over `in`, float for float to the bit.
testing::AssertionResult meansToTheBit(const std::vector<float>& got, const std::vector<float>& in, const Grid& grid,
                                       int width = kWidth, int height = kHeight) {
    // An infinite scale is one cell of the whole picture.
    const std::vector<float> want =
        referenceMeans(in, grid.cx, grid.cy, std::isinf(grid.scale) ? 1e12 : grid.scale, width, height);
    if (got.size() != want.size()) return testing::AssertionFailure() << got.size() << " floats, not " << want.size();
    for (std::size_t i = 0; i < got.size(); ++i)
        if (bits(got[i]) != bits(want[i]))
            return testing::AssertionFailure() << "scale " << grid.scale << " centre " << grid.cx << ", " << grid.cy
                                               << ", float " << i << ": " << got[i] << " against " << want[i];
    return testing::AssertionSuccess();
}

}  // namespace

TEST(Pixellate, EveryPixelIsItsCellsMeanToTheBit) {
    const double inf = std::numeric_limits<double>::infinity();
    const Grid grids[] = {{0, 0, 2}, {5.5, 310.25, 7.5}, {11, 11, 250}, {-40, 1000, 333}, {-10, -10, inf}};
    const ci::Image input = ciImage(detailedPicture(kWidth, kHeight));
    const cg::Rect extent(0, 0, kWidth, kHeight);
    const std::vector<float> in = floatPixels(input, extent);
    for (const Grid& grid : grids)
        for (int workers : {1, 3, 8}) {
            Concurrency scope(workers);
            const std::optional<ci::Image> out = pixellated(input, grid);
            ASSERT_TRUE(out.has_value());
            ASSERT_TRUE(meansToTheBit(floatPixels(*out, extent), in, grid)) << "on " << workers << " workers";
        }
}

// Pixellations of one picture made before any is rendered have their means
// taken together, in one pass, when the first is rendered: each must still be
// its own grid's means to the bit, whichever is rendered first.
TEST(Pixellate, PixellationsOfOnePictureTakenTogetherAreEachItsOwn) {
    const double inf = std::numeric_limits<double>::infinity();
    const Grid grids[] = {{5.5, 310.25, 7.5}, {11, 11, 250}, {-10, -10, inf}, {0, 0, 2}};
    const ci::Image input = ciImage(detailedPicture(kWidth, kHeight));
    const cg::Rect extent(0, 0, kWidth, kHeight);
    const std::vector<float> in = floatPixels(input, extent);
    for (int workers : {1, 3, 8})
        for (std::size_t firstRendered = 0; firstRendered < std::size(grids); ++firstRendered) {
            Concurrency scope(workers);
            std::vector<ci::Image> outs;
            for (const Grid& grid : grids) {
                const std::optional<ci::Image> out = pixellated(input, grid);
                ASSERT_TRUE(out.has_value());
                outs.push_back(*out);
            }
            for (std::size_t n = 0; n < std::size(grids); ++n) {
                const std::size_t k = (firstRendered + n) % std::size(grids);
                ASSERT_TRUE(meansToTheBit(floatPixels(outs[k], extent), in, grids[k]))
                    << "rendered " << n << " of " << std::size(grids) << " on " << workers << " workers";
            }
        }
}

// Cells wide enough that their rows are summed with the rows ahead asked for
// (runs of hundreds of pixels), from one cell to cells of two widths.
TEST(Pixellate, WideCellsAreTheirMeansToTheBit) {
    constexpr int width = 1100, height = 60;
    const double inf = std::numeric_limits<double>::infinity();
    const ci::Image input = ciImage(detailedPicture(width, height));
    const cg::Rect extent(0, 0, width, height);
    const std::vector<float> in = floatPixels(input, extent);
    for (const double scale : {inf, 700.0, 270.0})
        for (int workers : {1, 8}) {
            Concurrency scope(workers);
            const Grid grid{-5, -5, scale};
            const std::optional<ci::Image> out = pixellated(input, grid);
            ASSERT_TRUE(out.has_value());
            ASSERT_TRUE(meansToTheBit(floatPixels(*out, extent), in, grid, width, height))
                << "on " << workers << " workers";
        }
}
