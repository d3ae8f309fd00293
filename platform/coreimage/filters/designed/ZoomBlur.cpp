// Zoom blur: each pixel averages the picture along the line toward the
// centre, from its own place to where the picture shrunk by the factor
// e^(-amount / 100) about the centre puts it. The average is built in
// passes: each averages the picture with copies of itself shrunk by powers of
// a factor (four taps, or two for the last odd doubling), and the factors of
// the passes multiply up to every sample of the line, so a streak of hundreds
// of pixels costs about five passes over the picture.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/designed/Families.h"
#include "platform/coreimage/filters/designed/PixelBuffer.h"

namespace ci {

namespace {

// Samples along the longest streak, at most (a sample per pixel up to there).
constexpr int kMostSamples = 1024;
// The extent grows to hold what the streaks carry outward, at most this many times about the centre.
constexpr double kLargestGrowth = 2;

// The most taps of a pass: what one pass reads stays in the cache, and fewer
// passes move fewer pictures through memory.
constexpr int kMostTaps = 4;

// One pass: the average of `src` shrunk by factor^k about (cx, cy), k = 0 ...
// taps - 1, sampled bilinearly (transparent outside). A tap samples the same
// columns on every row and the same two rows all along a row: the columns
// are found once a pass, the rows once a row.
vips::VImage averagingPass(std::shared_ptr<const designed::PixelBuffer> src, const PixelRect& region, double cx,
                           double cy, double factor, int taps) {
    const PixelRect& rect = src->rect;
    struct Column {
        int left;      // the left neighbour's column; -2 when the sample lies past the columns
        float weight;  // of the right neighbour
    };
    const std::size_t width = static_cast<std::size_t>(region.width);
    auto columns = std::make_shared<std::vector<Column>>(static_cast<std::size_t>(taps) * width);
    for (int k = 1; k < taps; ++k) {
        const double f = std::pow(factor, k);
        for (std::size_t n = 0; n < width; ++n) {
            const double u = cx + f * (region.x + static_cast<double>(n) + 0.5 - cx) - rect.x - 0.5;
            Column& c = (*columns)[static_cast<std::size_t>(k) * width + n];
            // Past the columns (or not a number) the sample is transparent.
            if (!(u > -1 && u < rect.width)) {
                c = {-2, 0};
                continue;
            }
            const double fu = std::floor(u);
            c = {static_cast<int>(fu), static_cast<float>(u - fu)};
        }
    }
    return mapRows({}, region, [src, columns, cx, cy, factor, taps, region](const PixelRow& row) {
        const designed::PixelBuffer& px = *src;
        const PixelRect& rect = px.rect;
        struct Tap {
            float wy;
            const float *above, *below;
            const Column* columns;
        } tap[kMostTaps];
        const std::size_t width = static_cast<std::size_t>(region.width),
                          first = static_cast<std::size_t>(row.x - region.x);
        for (int k = 1; k < taps; ++k) {
            Tap& t = tap[k];
            const double sy = cy + std::pow(factor, k) * (row.y + 0.5 - cy);
            const double v = rect.maxY() - sy - 0.5, fv = std::floor(v);
            t.wy = static_cast<float>(v - fv);
            const int j = static_cast<int>(std::clamp(fv, -2.0, rect.height + 1.0));
            t.above = j >= 0 && j < rect.height ? px.atStored(0, j) : nullptr;
            t.below = j + 1 >= 0 && j + 1 < rect.height ? px.atStored(0, j + 1) : nullptr;
            t.columns = columns->data() + static_cast<std::size_t>(k) * width + first;
        }
        const float share = 1.0f / static_cast<float>(taps);
        const float* p = px.at(row.x, row.y);
        float* o = row.output;
        for (int n = 0; n < row.count; ++n, p += 4, o += 4) {
            float s[4] = {p[0], p[1], p[2], p[3]};
            for (int k = 1; k < taps; ++k) {
                const Tap& t = tap[k];
                const Column c = t.columns[n];
                const int i = c.left;
                const float wx = c.weight, wy = t.wy;
                if (i >= 0 && i + 1 < rect.width && t.above && t.below) {  // all four neighbours inside
                    const float *a = t.above + i * 4, *b = t.below + i * 4;
                    for (int q = 0; q < 4; ++q) {
                        const float top = a[q] + wx * (a[q + 4] - a[q]), bottom = b[q] + wx * (b[q + 4] - b[q]);
                        s[q] += top + wy * (bottom - top);
                    }
                    continue;
                }
                if (i == -2 || (!t.above && !t.below)) continue;
                // At the edges the missing neighbours are transparent.
                const float w[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
                auto add = [&s](float weight, const float* q) {
                    for (int c = 0; c < 4; ++c) s[c] += weight * q[c];
                };
                const bool left = i >= 0, right = i + 1 < rect.width;
                if (t.above && left) add(w[0], t.above + i * 4);
                if (t.above && right) add(w[1], t.above + (i + 1) * 4);
                if (t.below && left) add(w[2], t.below + i * 4);
                if (t.below && right) add(w[3], t.below + (i + 1) * 4);
            }
            for (int c = 0; c < 3; ++c) o[c] = share * s[c];
            o[3] = std::min(share * s[3], 1.0f);  // the weights' rounding must not make it more than opaque
        }
    });
}

std::optional<Image> zoomBlur(const Filter& f) {
    Image in = *f.image("inputImage");
    const double amount = f.number("inputAmount") / 100;
    const Vector centre = f.vector("inputCenter");
    if (amount == 0 || in.isInfinite() || !std::isfinite(centre.x) || !std::isfinite(centre.y)) return in;
    const double cx = centre.x, cy = centre.y;

    // Streaks reach outward only for a positive amount (a zoom in).
    cg::Rect extent = in.extent();
    if (amount > 0) {
        double g = std::min(std::exp(amount), kLargestGrowth);
        cg::AffineTransform grow = cg::AffineTransform::translation(-cx, -cy)
                                       .concat(cg::AffineTransform::scaling(g, g))
                                       .concat(cg::AffineTransform::translation(cx, cy));
        extent = extent.unionWith(grow.apply(extent)).integral();
    }
    const PixelRect whole = PixelRect::enclosing(in.extent()), all = PixelRect::enclosing(extent);
    double farthest = 0;
    for (double x : {double(all.x), double(all.maxX())})
        for (double y : {double(all.y), double(all.maxY())}) farthest = std::max(farthest, std::hypot(x - cx, y - cy));
    const double longest = farthest * std::fabs(1 - std::exp(-amount));
    int doublings = 0;
    while ((1 << doublings) < std::min(longest, double(kMostSamples))) ++doublings;
    if (doublings == 0) return in;
    const double ratio = std::exp(-amount);

    return kernelImage(extent, {{in, [whole](const PixelRect&) { return whole; }}},
                       [=](std::span<const vips::VImage> px, const PixelRect& region) {
                           // Two buffers of the grown picture, each pass reading one and writing the other.
                           auto pixels = std::make_shared<designed::PixelBuffer>(placeInRegion(px[0], whole, all), all);
                           std::shared_ptr<designed::PixelBuffer> spare;
                           const int samples = 1 << doublings;
                           // Samples already averaged before each pass: 1, then times the taps of each pass.
                           for (int done = 1;;) {
                               const int taps = samples / done >= kMostTaps ? kMostTaps : 2;
                               const double factor = std::pow(ratio, double(done) / samples);
                               done *= taps;
                               if (done == samples) return averagingPass(pixels, region, cx, cy, factor, taps);
                               if (!spare) spare = std::make_shared<designed::PixelBuffer>(all);
                               spare->fill(averagingPass(pixels, all, cx, cy, factor, taps));
                               std::swap(pixels, spare);
                           }
                       });
}

}  // namespace

void declareZoomBlurFilters(FilterList& list) {
    list.push_back(
        {"CIZoomBlur",
         "Streaks toward a centre, as if the lens zoomed during the exposure.",
         {imageParameter("inputImage", "The image to blur."),
          vectorParameter("inputCenter", Vector(150, 150), "Centre of the zoom."),
          numberParameter("inputAmount", 20, {.sliderMinimum = 0, .sliderMaximum = 200},
                          "Length of the streaks: a pixel at distance d streaks over d (1 - e^(-amount/100)).")},
         ExtentRule::GrowsByReach,
         zoomBlur});
}

}  // namespace ci
