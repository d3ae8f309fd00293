// Blurs. Outside its extent an image is transparent, so a blur fades out at the
// edges and its output grows by the kernel's reach.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/coreimage/EightPixels.h"
#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/RowGenerator.h"
#include "platform/coreimage/filters/Families.h"
#include "platform/coreimage/filters/designed/BlurredField.h"
#include "platform/image/SchedulingPolicy.h"
#include "platform/image/Workers.h"

namespace ci {

namespace {

// The Gaussian is cut where its weights fall below a thousandth of the peak.
constexpr double kReachInSigmas = 3.72;

int gaussianReach(double sigma) { return static_cast<int>(std::ceil(3.0 * sigma)); }

struct GaussianKernel {
    int reach;
    std::vector<float> weights;  // 2 reach + 1, summing to 1
};

GaussianKernel gaussianKernel(double sigma) {
    GaussianKernel k;
    k.reach = std::max(1, static_cast<int>(std::ceil(kReachInSigmas * sigma)));
    double sum = 0;
    for (int i = -k.reach; i <= k.reach; ++i) {
        double w = std::exp(-i * i / (2 * sigma * sigma));
        k.weights.push_back(static_cast<float>(w));
        sum += w;
    }
    for (auto& w : k.weights) w = static_cast<float>(w / sum);
    return k;
}

// One pixel's four bands at once.
using Float4 = float __attribute__((vector_size(16)));
inline Float4 load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

// out[x] = sum over k of w[k] times the pixel at first + x * apart + 4 k, for
// `count` pixels. Four pixels at a time: each sum is made in the same order as
// alone (the same floats), with four chains of additions in flight instead of one.
inline void rowSums(const float* first, std::ptrdiff_t apart, const float* w, int taps, float* out, int count) {
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const float* p = first + x * apart;
        Float4 a0 = {0, 0, 0, 0}, a1 = a0, a2 = a0, a3 = a0;
        for (int k = 0; k < taps; ++k) {
            const float wk = w[k];
            a0 += wk * load4(p + 4 * k);
            a1 += wk * load4(p + apart + 4 * k);
            a2 += wk * load4(p + 2 * apart + 4 * k);
            a3 += wk * load4(p + 3 * apart + 4 * k);
        }
        store4(out + 4 * x, a0), store4(out + 4 * x + 4, a1), store4(out + 4 * x + 8, a2), store4(out + 4 * x + 12, a3);
    }
    for (; x < count; ++x) {
        const float* p = first + x * apart;
        Float4 a = {0, 0, 0, 0};
        for (int k = 0; k < taps; ++k) a += w[k] * load4(p + 4 * k);
        store4(out + 4 * x, a);
    }
}

// out[i] = sum over k of w[k] times src[k * stride + i], for n floats (a
// multiple of 4), a few pixels at a time so the sums stay in registers (each
// in the same order as over the whole row at once).
inline void columnSums(const float* src, std::ptrdiff_t stride, const float* w, int taps, float* out, int n) {
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        Float4 a0 = {0, 0, 0, 0}, a1 = a0, a2 = a0, a3 = a0;
        const float* p = src + i;
        for (int k = 0; k < taps; ++k, p += stride) {
            const float wk = w[k];
            a0 += wk * load4(p), a1 += wk * load4(p + 4), a2 += wk * load4(p + 8), a3 += wk * load4(p + 12);
        }
        store4(out + i, a0), store4(out + i + 4, a1), store4(out + i + 8, a2), store4(out + i + 12, a3);
    }
    for (; i < n; i += 4) {
        Float4 a = {0, 0, 0, 0};
        const float* p = src + i;
        for (int k = 0; k < taps; ++k, p += stride) a += w[k] * load4(p);
        store4(out + i, a);
    }
}

// `in` is the output grown by the kernel's reach on every side.
vips::VImage separableGaussian(const vips::VImage& in, const GaussianKernel& kernel) {
    auto weights = std::make_shared<const std::vector<float>>(kernel.weights);
    const int taps = static_cast<int>(kernel.weights.size());
    vips::VImage across = detail::generateTiles(
        in, {kernel.reach, 0, 1, 1},
        [weights, taps](const float* src, std::ptrdiff_t srcStride, float* dst, std::ptrdiff_t dstStride, int width,
                        int height, int, int) {
            for (int y = 0; y < height; ++y)
                rowSums(src + y * srcStride, 4, weights->data(), taps, dst + y * dstStride, width);
        });
    return detail::generateTiles(across, {0, kernel.reach, 1, 1},
                                 [weights, taps](const float* src, std::ptrdiff_t srcStride, float* dst,
                                                 std::ptrdiff_t dstStride, int width, int height, int, int) {
                                     for (int y = 0; y < height; ++y)
                                         columnSums(src + y * srcStride, srcStride, weights->data(), taps,
                                                    dst + y * dstStride, width * 4);
                                 });
}

// Large sigmas run on samples every f pixels, in three Gaussians whose
// variances add up to sigma's: one of 0.8 f at full resolution before the
// sampling, one on the samples that does most of the blur cheaply, and one
// of 0.8 f that carries the samples back to every pixel (weighing the
// samples near a pixel as a Gaussian does). What the sampling folds over
// (waves near the samples' period) is left at most at
// e^(-2 pi^2 0.8^2 (1 - (0.8 f / sigma)^2)), 2.5e-5 when sigma is 2 f and
// less above; the rest is the kernels' truncation, as in the direct blur.
// So within a level of the exact Gaussian at any radius, at about fifteen
// taps a pixel whatever the radius.
constexpr double kSmoothingInSteps = 0.8;  // sigma of the full-resolution Gaussians, in sample steps
constexpr double kSigmaInSteps = 2.5;      // f is sigma / 2.5, at least 2: sigma stays at 2 f or more from 4 up
// Below this the fold-over bound above no longer holds with f = 2; the
// direct kernel costs about 60 taps a pixel at sigma 4, the samples about 30.
constexpr double kReducedFromSigma = 4.0;

struct Reduction {
    int factor;
    double sampleSigma;  // in sample steps
};

Reduction reductionFor(double sigma) {
    const int f = std::max(2, static_cast<int>(sigma / kSigmaInSteps));
    const double rest = sigma * sigma / (f * f) - 2 * kSmoothingInSteps * kSmoothingInSteps;
    return {f, std::sqrt(std::max(rest, 1.0))};
}

// Along one axis (columns left to right, or rows top to bottom): samples at
// first, first + f, ... cover what the outputs outStart ... outStart +
// outLength - 1 read back, each within `back` pixels; the prefilter reads
// the input from padStart, padLength pixels, for the samples and the `spread`
// more on each side that the samples' own blur reads. `extra` samples more at
// the end keep the last pixels' taps of no weight inside the samples.
struct SampleAxis {
    int first, count, padStart, padLength;
};

SampleAxis sampleAxis(int outStart, int outLength, int f, int prefilterReach, int spread, int back, int extra) {
    SampleAxis a;
    a.first = outStart - back;
    a.count = (outLength - 1 + 2 * back + f - 1) / f + 1 + extra;
    a.padStart = a.first - spread * f - prefilterReach;
    a.padLength = (a.count + 2 * spread) * f + 2 * prefilterReach;
    return a;
}

// The weights that carry samples spaced f back to pixel i of an axis whose
// first sample lies `back` pixels before pixel 0: pixel i reads `taps`
// samples from ceil(i / f), with the weights of its phase i mod f.
struct BackWeights {
    int taps;
    std::vector<float> weights;  // f phases of `taps`, each summing to 1

    const float* phase(int i, int f) const { return weights.data() + static_cast<std::size_t>(i % f) * taps; }
    static int firstSample(int i, int f) { return (i + f - 1) / f; }
};

BackWeights backWeights(int f, int back) {
    BackWeights b;
    b.taps = 2 * back / f + 1;
    const double sigma = kSmoothingInSteps * f;
    for (int p = 0; p < f; ++p) {
        std::vector<double> w;
        double sum = 0;
        for (int t = 0; t < b.taps; ++t) {
            // Distance from pixel p to its sample t, which lies at (ceil(p / f) + t) f - back.
            const int d = p + back - (BackWeights::firstSample(p, f) + t) * f;
            const double v = std::abs(d) <= back ? std::exp(-d * d / (2 * sigma * sigma)) : 0.0;
            w.push_back(v);
            sum += v;
        }
        for (double v : w) b.weights.push_back(static_cast<float>(v / sum));
    }
    return b;
}

// Where an input holds pixels along one axis: [first, end). The rest is
// transparent, and the prefilter skips it.
struct Span {
    int first, end;
};

// The prefilter along rows, kept at every f-th column: output column x is the
// kernel centred on input column x f + reach.
vips::VImage samplesAcross(const vips::VImage& in, const GaussianKernel& kernel, int f, Span inside) {
    auto weights = std::make_shared<const std::vector<float>>(kernel.weights);
    const int taps = static_cast<int>(kernel.weights.size());
    return detail::generateTiles(
        in, {kernel.reach, 0, f, 1},
        [weights, taps, f, inside](const float* src, std::ptrdiff_t srcStride, float* dst, std::ptrdiff_t dstStride,
                                   int width, int height, int left, int) {
            const float* w = weights->data();
            // Samples whose taps all fall on pixels, four at a time; the others one by one.
            const int firstFull = std::clamp((inside.first + f - 1) / f - left, 0, width);
            const int lastFull = inside.end - taps >= 0 ? (inside.end - taps) / f : -1;
            const int endFull = std::clamp(lastFull + 1 - left, firstFull, width);
            for (int y = 0; y < height; ++y) {
                const float* row = src + y * srcStride;
                float* out = dst + y * dstStride;
                rowSums(row + static_cast<std::ptrdiff_t>(firstFull) * f * 4, static_cast<std::ptrdiff_t>(f) * 4, w,
                        taps, out + firstFull * 4, endFull - firstFull);
                for (int x = 0; x < width; ++x) {
                    if (x == firstFull) x = endFull;
                    if (x >= width) break;
                    const int start = (left + x) * f;  // the padded column of tap 0
                    const int k0 = std::clamp(inside.first - start, 0, taps);
                    const int k1 = std::clamp(inside.end - start, k0, taps);
                    Float4 acc = {0, 0, 0, 0};
                    const float* p = row + (static_cast<std::ptrdiff_t>(x) * f + k0) * 4;
                    for (int k = k0; k < k1; ++k, p += 4) acc += w[k] * load4(p);
                    store4(out + x * 4, acc);
                }
            }
        });
}

// The same down the columns, kept at every f-th row.
vips::VImage samplesDown(const vips::VImage& in, const GaussianKernel& kernel, int f, Span inside) {
    auto weights = std::make_shared<const std::vector<float>>(kernel.weights);
    const int taps = static_cast<int>(kernel.weights.size());
    return detail::generateTiles(
        in, {0, kernel.reach, 1, f},
        [weights, taps, f, inside](const float* src, std::ptrdiff_t srcStride, float* dst, std::ptrdiff_t dstStride,
                                   int width, int height, int, int top) {
            for (int y = 0; y < height; ++y) {
                const int start = (top + y) * f;  // the input row of tap 0
                const int k0 = std::clamp(inside.first - start, 0, taps);
                const int k1 = std::clamp(inside.end - start, k0, taps);
                columnSums(src + (static_cast<std::ptrdiff_t>(y) * f + k0) * srcStride, srcStride, weights->data() + k0,
                           k1 - k0, dst + y * dstStride, width * 4);
            }
        });
}

// samplesDown of the prefiltered rows when they are in memory: `rows` lie at
// column `left` and row `top` of an input transparent everywhere else, and the
// samples are `width` columns by `height` rows. Each row is made on the workers
// straight from that memory: through libvips, every region a worker asked for
// copied the rows and the padding around them, tens of megabytes at once.
vips::VImage samplesDownFromMemory(const vips::VImage& rows, int left, int top, int width, int height,
                                   const GaussianKernel& kernel, int f) {
    const int taps = static_cast<int>(kernel.weights.size()), rowsWide = rows.width(), rowsHigh = rows.height();
    const auto* in = static_cast<const float*>(rows.data());
    if (!in) throw vips::VError();
    const std::ptrdiff_t inStride = static_cast<std::ptrdiff_t>(rowsWide) * 4;
    const std::size_t rowFloats = static_cast<std::size_t>(width) * 4;
    const std::size_t size = rowFloats * static_cast<std::size_t>(height) * sizeof(float);
    auto* out = static_cast<float*>(g_try_malloc(std::max<std::size_t>(size, 1)));
    if (!out) throw vips::VError("coreimage: no memory for a blur's samples");
    img::inParallel(height, [&](int y, int) {
        float* o = out + static_cast<std::size_t>(y) * rowFloats;
        std::fill(o, o + rowFloats, 0.0f);
        const int start = y * f - top;  // the row of `rows` under tap 0
        const int k0 = std::clamp(-start, 0, taps), k1 = std::clamp(rowsHigh - start, k0, taps);
        if (k1 > k0)
            columnSums(in + (start + k0) * inStride, inStride, kernel.weights.data() + k0, k1 - k0, o + left * 4,
                       rowsWide * 4);
    });
    return adoptedBytes(out, size, width, height, 4, VIPS_FORMAT_FLOAT);
}

// The blurred samples (in memory) carried back to every pixel of a region of
// width x height: each output row mixes the sample rows it reads once over the
// sample columns its pixels read, then each pixel mixes its samples of that line.
vips::VImage carriedBack(const vips::VImage& samples, int f, const BackWeights& across, const BackWeights& down,
                         int width, int height) {
    // Each output column's weights and first sample, worked out once for every row.
    struct Column {
        const float* weights;
        int sample;
    };
    auto weightsAcross = std::make_shared<const BackWeights>(across);
    auto weightsDown = std::make_shared<const BackWeights>(down);
    auto columns = std::make_shared<std::vector<Column>>();
    for (int x = 0; x < width; ++x) columns->push_back({weightsAcross->phase(x, f), BackWeights::firstSample(x, f)});
    const int samplesWide = samples.width();
    // Asked for once: libvips takes its global lock each time, and every row's
    // call on every worker waited for it.
    const auto* pixels = static_cast<const float*>(samples.data());
    if (!pixels) throw vips::VError();
    return detail::generateRows(
        {}, width, height, 4, VIPS_FORMAT_FLOAT,
        [samples, pixels, weightsAcross, weightsDown, columns, samplesWide, f](const void* const*, void* rawOut,
                                                                               int count, int column, int row) {
            const int taps = weightsAcross->taps;
            const Column* at = columns->data() + column;
            const int first = at[0].sample;
            const int n = (at[count - 1].sample + taps - first) * 4;
            thread_local std::vector<float> line;
            line.resize(static_cast<std::size_t>(n));
            columnSums(pixels + (static_cast<std::size_t>(BackWeights::firstSample(row, f)) * samplesWide + first) * 4,
                       static_cast<std::ptrdiff_t>(samplesWide) * 4, weightsDown->phase(row, f), weightsDown->taps,
                       line.data(), n);
            auto* out = static_cast<float*>(rawOut);
            auto samplesOf = [&](int i) { return line.data() + static_cast<std::size_t>(at[i].sample - first) * 4; };
            int i = 0;
            // Four pixels at a time, for four chains of additions in flight.
            for (; i + 4 <= count; i += 4) {
                const float *w0 = at[i].weights, *w1 = at[i + 1].weights, *w2 = at[i + 2].weights,
                            *w3 = at[i + 3].weights;
                const float *p0 = samplesOf(i), *p1 = samplesOf(i + 1), *p2 = samplesOf(i + 2), *p3 = samplesOf(i + 3);
                Float4 a0 = {0, 0, 0, 0}, a1 = a0, a2 = a0, a3 = a0;
                for (int t = 0; t < taps; ++t) {
                    a0 += w0[t] * load4(p0 + 4 * t), a1 += w1[t] * load4(p1 + 4 * t);
                    a2 += w2[t] * load4(p2 + 4 * t), a3 += w3[t] * load4(p3 + 4 * t);
                }
                store4(out + 4 * i, a0), store4(out + 4 * i + 4, a1), store4(out + 4 * i + 8, a2),
                    store4(out + 4 * i + 12, a3);
            }
            for (; i < count; ++i) {
                const float* w = at[i].weights;
                const float* p = samplesOf(i);
                Float4 acc = {0, 0, 0, 0};
                for (int t = 0; t < taps; ++t, p += 4) acc += w[t] * load4(p);
                store4(out + 4 * i, acc);
            }
        });
}

vips::VImage padded(const vips::VImage& in, int left, int top, int width, int height) {
    return in.embed(left, top, width, height, vips::VImage::option()->set("extend", VIPS_EXTEND_BLACK));
}

// How far from an output pixel the blur reads: the kernel's reach, or on the
// reduced path the reach of its three kernels together.
int readReachOf(double sigma) {
    if (sigma < kReducedFromSigma) return gaussianKernel(sigma).reach;
    const Reduction reduction = reductionFor(sigma);
    const int f = reduction.factor;
    return 2 * gaussianKernel(kSmoothingInSteps * f).reach + gaussianKernel(reduction.sampleSigma).reach * f;
}

// `in` covers `roi`, with nothing but transparency outside it; the result covers `region`.
vips::VImage blurOver(const vips::VImage& in, const PixelRect& roi, const PixelRect& region, double sigma) {
    if (roi.isEmpty()) return transparentPixels(region);
    if (sigma < kReducedFromSigma) {
        GaussianKernel kernel = gaussianKernel(sigma);
        const int r = kernel.reach;
        vips::VImage blurred =
            separableGaussian(padded(in, 2 * r, 2 * r, roi.width + 4 * r, roi.height + 4 * r), kernel);
        return placeInRegion(blurred, roi.outset(r), region);
    }
    const Reduction reduction = reductionFor(sigma);
    const int f = reduction.factor;
    const GaussianKernel prefilter = gaussianKernel(kSmoothingInSteps * f);
    const GaussianKernel onSamples = gaussianKernel(reduction.sampleSigma);
    const int back = prefilter.reach;
    const BackWeights weights = backWeights(f, back);
    // Columns run left to right from x; rows top to bottom, from -maxY.
    const SampleAxis across =
        sampleAxis(region.x, region.width, f, prefilter.reach, onSamples.reach, back, weights.taps);
    const SampleAxis down =
        sampleAxis(-region.maxY(), region.height, f, prefilter.reach, onSamples.reach, back, weights.taps);
    // Where the pixels lie in the padded input the samples are taken from
    // (never before its start: the read reach is the padding).
    const int left = roi.x - across.padStart, top = -roi.maxY() - down.padStart;
    // Across, only the samples whose taps reach the pixels are taken, over the
    // pixels' rows; the others are transparent, laid around them on the samples' scale.
    const int taps = 2 * prefilter.reach + 1, samplesWide = across.count + 2 * onSamples.reach;
    const int firstSample = std::max(0, left - taps + 1 <= 0 ? 0 : (left - taps + f) / f);
    const int lastSample = std::min(samplesWide - 1, (left + roi.width - 1) / f);
    if (firstSample > lastSample) return transparentPixels(region);
    const int from = firstSample * f;  // the padded column of the first sample's first tap
    vips::VImage source = padded(in, left - from, 0, (lastSample - firstSample + 1) * f + taps - 1, roi.height);
    vips::VImage rowSamples = samplesAcross(source, prefilter, f, {left - from, left - from + roi.width});
    // The thread that computes a tile of the samples computes what it reads:
    // when the samples make few tiles, the first step is made in memory first,
    // over many tiles at once, and the second is made on the workers from it.
    const int sampleTiles = ((across.count + detail::kTileSide - 1) / detail::kTileSide) *
                            ((down.count + detail::kTileSide - 1) / detail::kTileSide);
    // The samples are read over and over by the tiles of their own blur, and
    // the blurred ones everywhere by the way back: each made once, here.
    vips::VImage columnSamples;
    if (sampleTiles < img::policy::kTilesForParallelWork) {
        columnSamples = samplesDownFromMemory(designed::inMemoryInBands(rowSamples), firstSample, top, samplesWide,
                                              (down.padLength - 2 * prefilter.reach) / f, prefilter, f);
    } else {
        rowSamples = padded(rowSamples, firstSample, top, samplesWide, down.padLength);
        columnSamples = inMemory(samplesDown(rowSamples, prefilter, f, {top, top + roi.height}));
    }
    vips::VImage samples = designed::inMemoryInBands(separableGaussian(columnSamples, onSamples));
    return carriedBack(samples, f, weights, weights, region.width, region.height);
}

std::optional<Image> gaussianBlur(const Filter& f) {
    Image in = *f.image("inputImage");
    double sigma = f.number("inputRadius");
    if (sigma <= 0) return in;
    int reach = gaussianReach(sigma);
    const int readReach = readReachOf(sigma);
    PixelRect inputPixels = PixelRect::enclosing(in.extent());
    auto roiOf = [=](const PixelRect& out) { return out.outset(readReach).intersection(inputPixels); };
    cg::Rect extent = in.extent().insetBy(-reach, -reach);
    return kernelImage(extent, {{in, roiOf}}, [=](std::span<const vips::VImage> px, const PixelRect& region) {
        return blurOver(px[0], roiOf(region), region, sigma);
    });
}

// --- CIDiscBlur --------------------------------------------------------------

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC push_options
#pragma GCC target("avx2")

// The disc's sums of output row y two pixels at a time (a pixel a half of
// the register), each lane's sums as the four-band form makes them: the
// whole pairs of the row, how many pixels they took.
int discSumsInTwos(const float* prefix, std::ptrdiff_t prefixRow, const std::vector<std::pair<int, int>>& rows, int y,
                   int R, int width, float weight, float* out) {
    const __m256 w = _mm256_set1_ps(weight);
    int x = 0;
    for (; x + 2 <= width; x += 2) {
        __m256 acc = _mm256_setzero_ps();
        for (const auto& [dy, half] : rows) {
            const float* p = prefix + (y + R + dy) * prefixRow;
            acc = _mm256_add_ps(acc, _mm256_sub_ps(_mm256_loadu_ps(p + (x + R + half + 1) * 4),
                                                   _mm256_loadu_ps(p + (x + R - half) * 4)));
        }
        _mm256_storeu_ps(out + x * 4, _mm256_mul_ps(acc, w));
    }
    return x;
}

#pragma GCC pop_options
#endif

// A disc is a stack of rows: each output pixel sums, for every row dy of the
// disc, one run of input pixels, read off prefix sums of that input row. So
// the cost grows with the radius, not its square.
std::optional<Image> discBlur(const Filter& f) {
    Image in = *f.image("inputImage");
    double radius = f.number("inputRadius");
    if (radius < 0.5) return in;
    const int reach = static_cast<int>(std::ceil(radius));
    std::vector<int> halfWidths;
    double taps = 0;
    for (int dy = -reach; dy <= reach; ++dy) {
        double w = radius * radius - dy * dy;
        int half = w < 0 ? -1 : static_cast<int>(std::floor(std::sqrt(w)));
        halfWidths.push_back(half);
        taps += half < 0 ? 0 : 2 * half + 1;
    }
    const float weight = static_cast<float>(1.0 / taps);

    // The disc's rows that hold pixels, top to bottom: (row offset, half width).
    std::vector<std::pair<int, int>> rows;
    for (int dy = -reach; dy <= reach; ++dy)
        if (halfWidths[static_cast<std::size_t>(dy + reach)] >= 0)
            rows.emplace_back(dy, halfWidths[static_cast<std::size_t>(dy + reach)]);

    // The four bands of a pixel at once, each summed as alone.
    auto sumPiece = [rows, weight](const PixelTile& t) {
        const int R = t.reach, inWidth = t.width + 2 * R, inHeight = t.height + 2 * R;
        const std::ptrdiff_t prefixRow = static_cast<std::ptrdiff_t>(inWidth + 1) * 4;
        // prefix[row][x] holds the sums of columns 0 ... x - 1, 4 bands interleaved.
        std::vector<float> prefix(static_cast<std::size_t>(inHeight) * static_cast<std::size_t>(prefixRow));
        for (int y = 0; y < inHeight; ++y) {
            const float* src = t.input + y * t.inputStride;
            float* p = &prefix[static_cast<std::size_t>(y * prefixRow)];
            Float4 run = {0, 0, 0, 0};
            store4(p, run);
            for (int x = 0; x < inWidth; ++x) {
                run = run + load4(src + x * 4);
                store4(p + (x + 1) * 4, run);
            }
        }
        for (int y = 0; y < t.height; ++y) {
            float* out = t.output + y * t.outputStride;
            int x = 0;
#if defined(__x86_64__) || defined(__i386__)
            if (lanes::hasEight()) x = discSumsInTwos(prefix.data(), prefixRow, rows, y, R, t.width, weight, out);
#endif
            for (; x < t.width; ++x) {
                Float4 acc = {0, 0, 0, 0};
                for (const auto& [dy, half] : rows) {
                    const float* p = &prefix[static_cast<std::size_t>((y + R + dy) * prefixRow)];
                    acc += load4(p + (x + R + half + 1) * 4) - load4(p + (x + R - half) * 4);
                }
                store4(out + x * 4, acc * weight);
            }
        }
    };
    // The prefix sums restart every kTileSide columns of the output, as they
    // did in libvips' tiles of that width: the float sums, and so the pixels,
    // stay the same however a render cuts the image.
    auto sumTile = [sumPiece](const PixelTile& t) {
        for (int x = 0; x < t.width;) {
            const int column = t.left + x;
            const int end = std::min(t.width, x + detail::kTileSide - column % detail::kTileSide);
            PixelTile piece = t;
            piece.input = t.input + x * 4;
            piece.output = t.output + x * 4;
            piece.width = end - x;
            piece.left = column;
            sumPiece(piece);
            x = end;
        }
    };
    cg::Rect extent = in.extent().insetBy(-reach, -reach);
    return kernelImage(extent, {{in, [reach](const PixelRect& out) { return out.outset(reach); }}},
                       [reach, sumTile](std::span<const vips::VImage> px, const PixelRect& region) {
                           return mapTiles(px[0], region, reach, sumTile);
                       });
}

}  // namespace

void declareBlurFilters(FilterList& list) {
    list.push_back({"CIGaussianBlur",
                    "Gaussian blur; the radius is its standard deviation.",
                    {imageParameter("inputImage", "The image to blur."),
                     numberParameter("inputRadius", 10, {.minimum = 0, .sliderMinimum = 0, .sliderMaximum = 100},
                                     "Standard deviation in pixels; the extent grows by three of them a side.")},
                    ExtentRule::GrowsByReach,
                    gaussianBlur});
    list.push_back({"CIDiscBlur",
                    "Mean over a disc.",
                    {imageParameter("inputImage", "The image to blur."),
                     numberParameter("inputRadius", 8, {.minimum = 0, .sliderMinimum = 0, .sliderMaximum = 100},
                                     "Radius of the disc in pixels; the extent grows by it a side.")},
                    ExtentRule::GrowsByReach,
                    discBlur});
}

}  // namespace ci
