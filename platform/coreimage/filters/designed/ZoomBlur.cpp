// Zoom blur: each pixel averages the picture along the line toward the
// centre, from its own place to where the picture shrunk by the factor
// e^(-amount / 100) about the centre puts it. The average is built in
// passes: each averages the picture with copies of itself shrunk by powers of
// a factor (four taps, or two for the last odd doubling), and the factors of
// the passes multiply up to every sample of the line, so a streak of hundreds
// of pixels costs about five passes over the picture.

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CI_ZOOM_AVX2 1
#endif

#include "platform/coreimage/EightPixels.h"
#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/designed/Families.h"
#include "platform/coreimage/filters/designed/PixelBuffer.h"
#include "platform/coreimage/filters/designed/ZoomBlur.h"
#include "platform/image/Workers.h"

namespace ci {

namespace {

// Samples along the longest streak, at most (a sample per pixel up to there).
constexpr int kMostSamples = 1024;
// The extent grows to hold what the streaks carry outward, at most this many times about the centre.
constexpr double kLargestGrowth = 2;

using designed::ZoomPass;

// Each slice of a large buffer (its whole pages) to `advice`, on the workers.
void adviseInSlices(designed::PixelBuffer& buffer, int advice) {
    constexpr std::uintptr_t kPage = 4096, kSlice = std::uintptr_t{1} << 22;
    const std::size_t bytes = std::size_t(buffer.rect.width) * std::size_t(buffer.rect.height) * 4 * sizeof(float);
    const auto begin = reinterpret_cast<std::uintptr_t>(buffer.storedRow(0));
    const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1), end = (begin + bytes) & ~(kPage - 1);
    if (bytes >= 16 * kSlice && first < end)
        img::inParallel(static_cast<int>((end - first + kSlice - 1) / kSlice), [&](int slice, int) {
            const std::uintptr_t from = first + static_cast<std::uintptr_t>(slice) * kSlice;
            madvise(reinterpret_cast<void*>(from), std::min(kSlice, end - from), advice);
        });
}

// A buffer of the grown picture is hundreds of megabytes, fresh from the
// system and given back to it when freed: its pages are faulted in on the
// workers, a slice each, before the pass that fills it (faults of the
// filling rows contend for the same locks), and dropped the same way before
// it is freed (unmapped on one thread they left the other cores idle).
void releasedInSlices(designed::PixelBuffer* buffer) {
#ifdef MADV_DONTNEED
    adviseInSlices(*buffer, MADV_DONTNEED);
#endif
    delete buffer;
}

std::shared_ptr<designed::PixelBuffer> grownBuffer(const PixelRect& r) {
    std::shared_ptr<designed::PixelBuffer> buffer(new designed::PixelBuffer(r), releasedInSlices);
#ifdef MADV_POPULATE_WRITE
    adviseInSlices(*buffer, MADV_POPULATE_WRITE);
#endif
    return buffer;
}

// One pass into a picture of `region`, on libvips' workers.
vips::VImage averagingPass(std::shared_ptr<const designed::PixelBuffer> src, const PixelRect& region, double cx,
                           double cy, double factor, int taps) {
    auto pass = std::make_shared<const ZoomPass>(std::move(src), region, cx, cy, factor, taps);
    return mapRows({}, region, [pass](const PixelRow& row) { pass->row(row); });
}

// One pass over the whole of `target`, its rows computed straight into its
// memory (a pass rendered as an image would be copied there tile by tile) in
// bands of rows on the image workers.
void averagingPassInto(std::shared_ptr<const designed::PixelBuffer> src, designed::PixelBuffer& target, double cx,
                       double cy, double factor, int taps) {
    constexpr int kBandRows = 8;
    const PixelRect& rect = target.rect;
    const ZoomPass pass(std::move(src), rect, cx, cy, factor, taps);
    img::inParallel((rect.height + kBandRows - 1) / kBandRows, [&](int band, int) {
        for (int stored = band * kBandRows; stored < std::min((band + 1) * kBandRows, rect.height); ++stored)
            pass.row({{}, target.storedRow(stored), rect.width, rect.x, rect.maxY() - 1 - stored}, true);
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
                           std::shared_ptr<designed::PixelBuffer> pixels = grownBuffer(all), spare;
                           pixels->fillPlaced(px[0], whole);
                           const int samples = 1 << doublings;
                           // Samples already averaged before each pass: 1, then times the taps of each pass.
                           for (int done = 1;;) {
                               const int taps = samples / done >= ZoomPass::kMostTaps ? ZoomPass::kMostTaps : 2;
                               const double factor = std::pow(ratio, double(done) / samples);
                               done *= taps;
                               if (done == samples) return averagingPass(pixels, region, cx, cy, factor, taps);
                               if (!spare) spare = grownBuffer(all);
                               averagingPassInto(pixels, *spare, cx, cy, factor, taps);
                               std::swap(pixels, spare);
                           }
                       });
}

}  // namespace

namespace designed {

// A tap samples the same columns on every row and the same two rows all
// along a row: both are found once a pass.
ZoomPass::ZoomPass(std::shared_ptr<const PixelBuffer> src, const PixelRect& region, double cx, double cy, double factor,
                   int taps)
    : src_(std::move(src)), region_(region), taps_(taps) {
    const PixelBuffer& px = *src_;
    const PixelRect& rect = px.rect;
    const std::size_t width = static_cast<std::size_t>(region.width), height = static_cast<std::size_t>(region.height);
    columns_.resize(static_cast<std::size_t>(taps) * width);
    rows_.resize(static_cast<std::size_t>(taps) * height);
    for (int k = 1; k < taps; ++k) {
        const double f = std::pow(factor, k);
        for (std::size_t n = 0; n < width; ++n) {
            const double u = cx + f * (region.x + static_cast<double>(n) + 0.5 - cx) - rect.x - 0.5;
            Column& c = columns_[static_cast<std::size_t>(k) * width + n];
            // Past the columns (or not a number) the sample is transparent.
            if (!(u > -1 && u < rect.width)) {
                c = {-2, 0};
                continue;
            }
            const double fu = std::floor(u);
            c = {static_cast<int>(fu), static_cast<float>(u - fu)};
        }
        for (std::size_t r = 0; r < height; ++r) {
            const int y = region.maxY() - 1 - static_cast<int>(r);
            const double sy = cy + f * (y + 0.5 - cy);
            const double v = rect.maxY() - sy - 0.5, fv = std::floor(v);
            const int j = static_cast<int>(std::clamp(fv, -2.0, rect.height + 1.0));
            rows_[static_cast<std::size_t>(k) * height + r] = {
                static_cast<float>(v - fv), j >= 0 && j < rect.height ? px.atStored(0, j) : nullptr,
                j + 1 >= 0 && j + 1 < rect.height ? px.atStored(0, j + 1) : nullptr};
        }
    }
    // The columns whose taps all have both neighbours inside the picture: a
    // run, as each tap's columns move one way along the row (checked, else none).
    const auto inside = [&](std::size_t n) {
        for (int k = 1; k < taps; ++k) {
            const int left = columns_[static_cast<std::size_t>(k) * width + n].left;
            if (!(left >= 0 && left + 1 < rect.width)) return false;
        }
        return true;
    };
    std::size_t n = 0;
    while (n < width && !inside(n)) ++n;
    std::size_t end = n;
    while (end < width && inside(end)) ++end;
    bool run = true;
    for (std::size_t m = end; m < width && run; ++m) run = !inside(m);
    insideFirst_ = run ? static_cast<int>(n) : 0;
    insideEnd_ = run ? static_cast<int>(end) : 0;
}

void ZoomPass::tapsOfRow(const PixelRow& row, Tap* tap) const {
    const std::size_t width = static_cast<std::size_t>(region_.width),
                      height = static_cast<std::size_t>(region_.height),
                      first = static_cast<std::size_t>(row.x - region_.x),
                      r = static_cast<std::size_t>(region_.maxY() - 1 - row.y);
    for (int k = 1; k < taps_; ++k) {
        const Row& w = rows_[static_cast<std::size_t>(k) * height + r];
        tap[k] = {w.wy, w.above, w.below, columns_.data() + static_cast<std::size_t>(k) * width + first};
    }
}

namespace {

// Output pixel n of a row: the average of its own pixel p[n] and the taps'
// bilinear samples (transparent outside).
inline void averagePixel(const ZoomPass::Tap* tap, int taps, int width, const float* p, float* o, int n) {
    const float share = 1.0f / static_cast<float>(taps);
    p += 4 * n;
    o += 4 * n;
    float s[4] = {p[0], p[1], p[2], p[3]};
    for (int k = 1; k < taps; ++k) {
        const ZoomPass::Tap& t = tap[k];
        const ZoomPass::Column c = t.columns[n];
        const int i = c.left;
        const float wx = c.weight, wy = t.wy;
        if (i >= 0 && i + 1 < width && t.above && t.below) {  // all four neighbours inside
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
        const bool left = i >= 0, right = i + 1 < width;
        if (t.above && left) add(w[0], t.above + i * 4);
        if (t.above && right) add(w[1], t.above + (i + 1) * 4);
        if (t.below && left) add(w[2], t.below + i * 4);
        if (t.below && right) add(w[3], t.below + (i + 1) * 4);
    }
    for (int c = 0; c < 3; ++c) o[c] = share * s[c];
    o[3] = std::min(share * s[3], 1.0f);  // the weights' rounding must not make it more than opaque
}

#ifdef CI_ZOOM_AVX2
#pragma GCC push_options
#pragma GCC target("avx2")

// Two pixels a register (no FMA: a product and a sum stay two roundings, as
// in averagePixel), the taps unrolled.
template <int kTaps, bool kStreamed>
void averagePairs(const ZoomPass::Tap* tap, const float* p, float* o, int n, int end) {
    const __m256 shares = _mm256_set1_ps(1.0f / static_cast<float>(kTaps)), one = _mm256_set1_ps(1);
    for (; n + 2 <= end; n += 2) {
        __m256 s = _mm256_loadu_ps(p + 4 * n);
        for (int k = 1; k < kTaps; ++k) {
            const ZoomPass::Tap& t = tap[k];
            const ZoomPass::Column c0 = t.columns[n], c1 = t.columns[n + 1];
            // Each load holds a neighbour and the one right of it.
            const __m256 a0 = _mm256_loadu_ps(t.above + c0.left * 4), a1 = _mm256_loadu_ps(t.above + c1.left * 4);
            const __m256 b0 = _mm256_loadu_ps(t.below + c0.left * 4), b1 = _mm256_loadu_ps(t.below + c1.left * 4);
            const __m256 aL = _mm256_permute2f128_ps(a0, a1, 0x20), aR = _mm256_permute2f128_ps(a0, a1, 0x31);
            const __m256 bL = _mm256_permute2f128_ps(b0, b1, 0x20), bR = _mm256_permute2f128_ps(b0, b1, 0x31);
            const __m256 wx = _mm256_setr_m128(_mm_set1_ps(c0.weight), _mm_set1_ps(c1.weight));
            const __m256 wy = _mm256_set1_ps(t.wy);
            const __m256 top = _mm256_add_ps(aL, _mm256_mul_ps(wx, _mm256_sub_ps(aR, aL)));
            const __m256 bottom = _mm256_add_ps(bL, _mm256_mul_ps(wx, _mm256_sub_ps(bR, bL)));
            s = _mm256_add_ps(s, _mm256_add_ps(top, _mm256_mul_ps(wy, _mm256_sub_ps(bottom, top))));
        }
        const __m256 r = _mm256_mul_ps(shares, s);
        // min(1, x) gives x when x is not a number, as std::min(x, 1) does.
        const __m256 out = _mm256_blend_ps(r, _mm256_min_ps(one, r), 0x88);
        if (kStreamed) _mm256_stream_ps(o + 4 * n, out);
        else _mm256_storeu_ps(o + 4 * n, out);
    }
}

// Pixels inside ... insideEnd - 1 have all their taps' neighbours inside the
// picture (when the rows are): those go in lanes, the rest, near the edges,
// pixel by pixel.
// Streamed, the pairs are written past the caches (a picture in memory that
// the next pass reads long after: its lines need not be read in first).
void averageRowEight(const ZoomPass::Tap* tap, int taps, int width, const float* p, float* o, int count, int inside,
                     int insideEnd, bool streamed) {
    bool rowInside = true;
    for (int k = 1; k < taps; ++k) rowInside = rowInside && tap[k].above && tap[k].below;
    if (!rowInside) inside = insideEnd = count;
    int n = 0;
    for (; n < inside; ++n) averagePixel(tap, taps, width, p, o, n);
    // Streamed stores take whole 32-byte lines of the output.
    if (streamed && n < insideEnd && (reinterpret_cast<std::uintptr_t>(o + 4 * n) & 31) != 0) {
        if ((reinterpret_cast<std::uintptr_t>(o + 4 * n) & 15) != 0) streamed = false;
        else averagePixel(tap, taps, width, p, o, n++);
    }
    if (streamed) {
        if (taps == 4) averagePairs<4, true>(tap, p, o, n, insideEnd);
        else averagePairs<2, true>(tap, p, o, n, insideEnd);
        _mm_sfence();
    } else {
        if (taps == 4) averagePairs<4, false>(tap, p, o, n, insideEnd);
        else averagePairs<2, false>(tap, p, o, n, insideEnd);
    }
    if (n < insideEnd) n += (insideEnd - n) / 2 * 2;
    for (; n < count; ++n) averagePixel(tap, taps, width, p, o, n);
}

#pragma GCC pop_options

using lanes::processorHasAVX2;
#endif

}  // namespace

void ZoomPass::rowPlain(const PixelRow& row) const {
    Tap tap[kMostTaps];
    tapsOfRow(row, tap);
    const float* p = src_->at(row.x, row.y);
    for (int n = 0; n < row.count; ++n) averagePixel(tap, taps_, src_->rect.width, p, row.output, n);
}

void ZoomPass::row(const PixelRow& row, bool streamed) const {
#ifdef CI_ZOOM_AVX2
    static const bool vector = processorHasAVX2();
    if (vector) {
        Tap tap[kMostTaps];
        tapsOfRow(row, tap);
        const int first = row.x - region_.x;
        averageRowEight(tap, taps_, src_->rect.width, src_->at(row.x, row.y), row.output, row.count,
                        std::clamp(insideFirst_ - first, 0, row.count), std::clamp(insideEnd_ - first, 0, row.count),
                        streamed);
        return;
    }
#endif
    rowPlain(row);
}

}  // namespace designed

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
