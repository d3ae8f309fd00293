#include "platform/coreimage/filters/PlaceSampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/coreimage/RowGenerator.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CI_PLACE_SAMPLING_AVX2 1
#endif

namespace ci::detail {

namespace {

// --- What libvips does ---------------------------------------------------------
//
// mapim pads the input with one transparent pixel left and above and two right
// and below, takes a place from x = -1 up to (not including) width + 1 (and so
// for y), adds 1 to it in float, and hands it to the interpolator as a double.
// The bilinear interpolator truncates it to whole pixels ix, iy, and weighs the
// four pixels from (ix, iy) of the padded input by double weights made as
// below, summing in double in this order and rounding once to float.

constexpr float kTransparent[4] = {0, 0, 0, 0};

inline bool takes(const SampledPixels& in, float x, float y) {
    // Written so that a NaN is refused.
    return x >= -1.0f && y >= -1.0f && x < static_cast<float>(in.inputWidth + 1) &&
           y < static_cast<float>(in.inputHeight + 1);
}

// A pixel of the input, transparent outside it.
inline const float* pixelAt(const SampledPixels& in, int column, int row) {
    if (column < 0 || row < 0 || column >= in.inputWidth || row >= in.inputHeight) return kTransparent;
    return in.pixels + (row - in.top) * in.stride + static_cast<std::ptrdiff_t>(column - in.left) * 4;
}

struct Stencil {
    const float *p1, *p2, *p3, *p4;  // above left, above right, below left, below right
    double c1, c2, c3, c4;
};

// ix, iy count pixels of the padded input: the stencil's first pixel is the
// input's (ix - 1, iy - 1).
inline Stencil stencilAt(const SampledPixels& in, float x, float y) {
    const float px = x + 1.0f, py = y + 1.0f;
    const int ix = static_cast<int>(px), iy = static_cast<int>(py);
    const double fx = static_cast<double>(px) - ix, fy = static_cast<double>(py) - iy;
    const double below = 1.0 - fy;
    Stencil s;
    s.c4 = fx * fy;
    s.c2 = fx * below;
    s.c3 = fy - s.c4;
    s.c1 = below - s.c2;
    if (ix >= 1 && iy >= 1 && ix < in.inputWidth && iy < in.inputHeight) {
        s.p1 = in.pixels + (iy - 1 - in.top) * in.stride + static_cast<std::ptrdiff_t>(ix - 1 - in.left) * 4;
        s.p2 = s.p1 + 4;
        s.p3 = s.p1 + in.stride;
        s.p4 = s.p3 + 4;
    } else {
        s.p1 = pixelAt(in, ix - 1, iy - 1);
        s.p2 = pixelAt(in, ix, iy - 1);
        s.p3 = pixelAt(in, ix - 1, iy);
        s.p4 = pixelAt(in, ix, iy);
    }
    return s;
}

inline void sampleOne(const SampledPixels& in, const float* place, float* out) {
    if (!takes(in, place[0], place[1])) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    const Stencil s = stencilAt(in, place[0], place[1]);
    for (int c = 0; c < 4; ++c)
        out[c] = static_cast<float>(s.c1 * s.p1[c] + s.c2 * s.p2[c] + s.c3 * s.p3[c] + s.c4 * s.p4[c]);
}

void samplePlain(const SampledPixels& in, const float* places, float* out, int count) {
    for (int i = 0; i < count; ++i) sampleOne(in, places + 2 * i, out + 4 * i);
}

void boundsPlain(const SampledPixels& in, const float* places, int count, PlaceBounds& b) {
    for (int i = 0; i < count; ++i, places += 2) {
        const float x = places[0], y = places[1];
        if (!takes(in, x, y)) continue;
        b.minX = std::min(b.minX, x), b.maxX = std::max(b.maxX, x);
        b.minY = std::min(b.minY, y), b.maxY = std::max(b.maxY, y);
    }
}

void bumpPlain(const Bump& b, float* places, int count, int firstX, double y) {
    const double dy = y - b.centreY;
    for (int i = 0; i < count; ++i, places += 2) {
        const double x = (firstX + i) + 0.5;
        const double dx = x - b.centreX;
        const double d = std::sqrt(dx * dx + dy * dy);
        double k = 1;
        if (d < b.radius) {
            k = 1 - b.scale * (1 - d / b.radius);
            k *= k;
        }
        const double sx = b.centreX + dx * k, sy = b.centreY + dy * k;
        places[0] = static_cast<float>(sx - b.inputLeft - 0.5);
        places[1] = static_cast<float>(b.inputTop - sy - 0.5);
    }
}

#ifdef CI_PLACE_SAMPLING_AVX2
// Built for AVX2 whatever the build's target, without FMA: every product and
// sum is rounded on its own, as in the plain forms.
#pragma GCC push_options
#pragma GCC target("avx2")

// Four places at once up to their weights, then each pixel's four components
// at once, in double. A group with a place outside or on the input's edges
// takes the plain way.
void sampleFour(const SampledPixels& in, const float* places, float* out, int count) {
    const __m128 low = _mm_set1_ps(-1.0f), one = _mm_set1_ps(1.0f);
    const __m128 right = _mm_set1_ps(static_cast<float>(in.inputWidth + 1));
    const __m128 bottom = _mm_set1_ps(static_cast<float>(in.inputHeight + 1));
    const __m128i zero = _mm_setzero_si128(), width = _mm_set1_epi32(in.inputWidth);
    const __m128i height = _mm_set1_epi32(in.inputHeight);
    const __m256d unit = _mm256_set1_pd(1.0);
    alignas(32) double c1[4], c2[4], c3[4], c4[4];
    alignas(16) int columns[4], rows[4];
    int i = 0;
    for (; i + 4 <= count; i += 4, places += 8, out += 16) {
        const __m128 a = _mm_loadu_ps(places), b = _mm_loadu_ps(places + 4);
        const __m128 xs = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)),
                     ys = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 taken = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(xs, low), _mm_cmpge_ps(ys, low)),
                                        _mm_and_ps(_mm_cmplt_ps(xs, right), _mm_cmplt_ps(ys, bottom)));
        const __m128 px = _mm_add_ps(xs, one), py = _mm_add_ps(ys, one);
        const __m128i ix = _mm_cvttps_epi32(px), iy = _mm_cvttps_epi32(py);
        // Whole stencils inside: 0 < ix < width and 0 < iy < height.
        const __m128i inside = _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(width, ix), _mm_cmpgt_epi32(height, iy)),
                                             _mm_and_si128(_mm_cmpgt_epi32(ix, zero), _mm_cmpgt_epi32(iy, zero)));
        if (_mm_movemask_ps(_mm_and_ps(taken, _mm_castsi128_ps(inside))) != 0xf) {
            for (int k = 0; k < 4; ++k) sampleOne(in, places + 2 * k, out + 4 * k);
            continue;
        }
        const __m256d fx = _mm256_sub_pd(_mm256_cvtps_pd(px), _mm256_cvtepi32_pd(ix));
        const __m256d fy = _mm256_sub_pd(_mm256_cvtps_pd(py), _mm256_cvtepi32_pd(iy));
        const __m256d below = _mm256_sub_pd(unit, fy);
        const __m256d w4 = _mm256_mul_pd(fx, fy), w2 = _mm256_mul_pd(fx, below);
        _mm256_store_pd(c4, w4);
        _mm256_store_pd(c2, w2);
        _mm256_store_pd(c3, _mm256_sub_pd(fy, w4));
        _mm256_store_pd(c1, _mm256_sub_pd(below, w2));
        _mm_store_si128(reinterpret_cast<__m128i*>(columns), ix);
        _mm_store_si128(reinterpret_cast<__m128i*>(rows), iy);
        for (int k = 0; k < 4; ++k) {
            const float* p1 = in.pixels + (rows[k] - 1 - in.top) * in.stride +
                              static_cast<std::ptrdiff_t>(columns[k] - 1 - in.left) * 4;
            const float* p3 = p1 + in.stride;
            __m256d sum = _mm256_mul_pd(_mm256_broadcast_sd(c1 + k), _mm256_cvtps_pd(_mm_loadu_ps(p1)));
            sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_broadcast_sd(c2 + k), _mm256_cvtps_pd(_mm_loadu_ps(p1 + 4))));
            sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_broadcast_sd(c3 + k), _mm256_cvtps_pd(_mm_loadu_ps(p3))));
            sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_broadcast_sd(c4 + k), _mm256_cvtps_pd(_mm_loadu_ps(p3 + 4))));
            _mm_storeu_ps(out + 4 * k, _mm256_cvtpd_ps(sum));
        }
    }
    samplePlain(in, places, out, count - i);
}

void boundsFour(const SampledPixels& in, const float* places, int count, PlaceBounds& b) {
    const float right = static_cast<float>(in.inputWidth + 1), bottom = static_cast<float>(in.inputHeight + 1);
    const float inf = std::numeric_limits<float>::infinity();
    const __m256 low = _mm256_set1_ps(-1.0f),
                 high = _mm256_setr_ps(right, bottom, right, bottom, right, bottom, right, bottom);
    const __m256 none = _mm256_set1_ps(inf), noneBelow = _mm256_set1_ps(-inf);
    __m256 least = none, most = noneBelow;
    int i = 0;
    for (; i + 4 <= count; i += 4, places += 8) {
        const __m256 v = _mm256_loadu_ps(places);
        __m256 taken = _mm256_and_ps(_mm256_cmp_ps(v, low, _CMP_GE_OQ), _mm256_cmp_ps(v, high, _CMP_LT_OQ));
        taken = _mm256_and_ps(taken, _mm256_permute_ps(taken, _MM_SHUFFLE(2, 3, 0, 1)));  // x and y both
        least = _mm256_min_ps(least, _mm256_blendv_ps(none, v, taken));
        most = _mm256_max_ps(most, _mm256_blendv_ps(noneBelow, v, taken));
    }
    alignas(32) float lows[8], highs[8];
    _mm256_store_ps(lows, least);
    _mm256_store_ps(highs, most);
    for (int k = 0; k < 8; k += 2) {
        b.minX = std::min(b.minX, lows[k]), b.minY = std::min(b.minY, lows[k + 1]);
        b.maxX = std::max(b.maxX, highs[k]), b.maxY = std::max(b.maxY, highs[k + 1]);
    }
    boundsPlain(in, places, count - i, b);
}

// Four pixels of the row at once.
void bumpFour(const Bump& b, float* places, int count, int firstX, double y) {
    const double dy = y - b.centreY;
    const __m256d cx = _mm256_set1_pd(b.centreX), cy = _mm256_set1_pd(b.centreY), vdy = _mm256_set1_pd(dy);
    const __m256d dy2 = _mm256_mul_pd(vdy, vdy), radius = _mm256_set1_pd(b.radius), scale = _mm256_set1_pd(b.scale);
    const __m256d one = _mm256_set1_pd(1), half = _mm256_set1_pd(0.5);
    const __m256d left = _mm256_set1_pd(b.inputLeft), top = _mm256_set1_pd(b.inputTop);
    const __m128i steps = _mm_setr_epi32(0, 1, 2, 3);
    int i = 0;
    for (; i + 4 <= count; i += 4, places += 8) {
        const __m256d x = _mm256_add_pd(_mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(firstX + i), steps)), half);
        const __m256d dx = _mm256_sub_pd(x, cx);
        const __m256d d = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), dy2));
        __m256d k = _mm256_sub_pd(one, _mm256_mul_pd(scale, _mm256_sub_pd(one, _mm256_div_pd(d, radius))));
        k = _mm256_blendv_pd(one, _mm256_mul_pd(k, k), _mm256_cmp_pd(d, radius, _CMP_LT_OQ));
        const __m256d sx = _mm256_add_pd(cx, _mm256_mul_pd(dx, k)), sy = _mm256_add_pd(cy, _mm256_mul_pd(vdy, k));
        const __m128 px = _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_sub_pd(sx, left), half));
        const __m128 py = _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_sub_pd(top, sy), half));
        _mm_storeu_ps(places, _mm_unpacklo_ps(px, py));
        _mm_storeu_ps(places + 4, _mm_unpackhi_ps(px, py));
    }
    bumpPlain(b, places, count - i, firstX + i, y);
}

#pragma GCC pop_options

bool processorHasAVX2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

const PlaceSamplingForm kPlain{"plain", samplePlain, bumpPlain, boundsPlain};
#ifdef CI_PLACE_SAMPLING_AVX2
const PlaceSamplingForm kFour{"AVX2", sampleFour, bumpFour, boundsFour};
#endif

const PlaceSamplingForm& chosen() {
#ifdef CI_PLACE_SAMPLING_AVX2
    static const PlaceSamplingForm& form = processorHasAVX2() ? kFour : kPlain;
    return form;
#else
    return kPlain;
#endif
}

// --- The image ----------------------------------------------------------------

struct SampleJob {
    PlaceRow places;
    int inputWidth, inputHeight;
};

// A tile: its places, the input pixels their stencils reach (as mapim asks
// for the bounding box of a tile's places), then the samples.
int sampleTile(VipsRegion* out, void* seq, void* /*a*/, void* b, gboolean* /*stop*/) {
    auto* in = static_cast<VipsRegion*>(seq);
    const auto& job = *static_cast<const SampleJob*>(b);
    const VipsRect& r = out->valid;
    const std::size_t rowPlaces = static_cast<std::size_t>(r.width) * 2;
    thread_local std::vector<float> places;
    if (places.size() < rowPlaces * r.height) places.resize(rowPlaces * r.height);
    for (int y = 0; y < r.height; ++y) job.places(places.data() + rowPlaces * y, r.width, r.left, r.top + y);

    SampledPixels pixels{nullptr, 0, 0, 0, 0, 0, job.inputWidth, job.inputHeight};
    const PlaceSamplingForm& form = chosen();
    PlaceBounds bounds;
    form.bounds(pixels, places.data(), r.width * r.height, bounds);
    const float minX = bounds.minX, maxX = bounds.maxX, minY = bounds.minY, maxY = bounds.maxY;
    const bool any = minX <= maxX;
    if (any) {
        // Whole pixels as the stencil finds them, then its two columns and rows.
        const int x0 = static_cast<int>(minX + 1.0f) - 1, x1 = static_cast<int>(maxX + 1.0f);
        const int y0 = static_cast<int>(minY + 1.0f) - 1, y1 = static_cast<int>(maxY + 1.0f);
        VipsRect need{std::max(x0, 0), std::max(y0, 0), 0, 0};
        need.width = std::min(x1 + 1, job.inputWidth) - need.left;
        need.height = std::min(y1 + 1, job.inputHeight) - need.top;
        // Stencils wholly outside the input read only transparent pixels.
        if (need.width > 0 && need.height > 0) {
            if (vips_region_prepare(in, &need)) return -1;
            pixels.pixels = reinterpret_cast<const float*>(VIPS_REGION_ADDR(in, in->valid.left, in->valid.top));
            pixels.stride = static_cast<std::ptrdiff_t>(VIPS_REGION_LSKIP(in) / sizeof(float));
            pixels.left = in->valid.left, pixels.top = in->valid.top;
            pixels.width = in->valid.width, pixels.height = in->valid.height;
        }
    }
    for (int y = 0; y < r.height; ++y)
        form.sample(pixels, places.data() + rowPlaces * y,
                    reinterpret_cast<float*>(VIPS_REGION_ADDR(out, r.left, r.top + y)), r.width);
    return 0;
}

}  // namespace

vips::VImage indexMapped(const vips::VImage& input, int width, int height, const PlaceRow& places) {
    vips::VImage index = generateRows({}, width, height, 2, VIPS_FORMAT_FLOAT,
                                      [places](const void* const*, void* out, int count, int column, int row) {
                                          places(static_cast<float*>(out), count, column, row);
                                      });
    return input.mapim(index,
                       vips::VImage::option()->set("interpolate", vips::VInterpolate::new_from_name("bilinear")));
}

vips::VImage sampledAt(const vips::VImage& input, int width, int height, PlaceRow places) {
    if (input.bands() != 4 || input.format() != VIPS_FORMAT_FLOAT || vips_image_hasalpha(input.get_image()) ||
        input.get_image()->Coding != VIPS_CODING_NONE)
        return indexMapped(input, width, height, places);
    return generatedFromOne(input, width, height, sampleTile,
                            new SampleJob{std::move(places), input.width(), input.height()},
                            [](gpointer p) { delete static_cast<SampleJob*>(p); });
}

void bumpPlaces(const Bump& bump, float* places, int count, int firstX, double y) {
    chosen().bump(bump, places, count, firstX, y);
}

std::vector<PlaceSamplingForm> placeSamplingForms() {
    std::vector<PlaceSamplingForm> forms{kPlain};
#ifdef CI_PLACE_SAMPLING_AVX2
    if (processorHasAVX2()) forms.push_back(kFour);
#endif
    return forms;
}

}  // namespace ci::detail
