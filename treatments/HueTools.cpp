/*
 * Turns pixels into hues and works on pictures through them: it counts the hues of a bitmap,
 * builds a colour cube that drops a hue range, and masks a blurred picture down to one hue. Both
 * pixel paths premultiply each component by its alpha and divide by 255 before the hue is worked
 * out, while the cube feeds its grid points in directly. The mask runs one of up to three row
 * forms, which must agree bit for bit. The tables and the list of row forms are built on first use
 * and only read afterwards.
 */
#include "treatments/HueTools.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TREATMENTS_HUE_AVX2 1
#endif

#include "platform/coreimage/Context.h"
#include "platform/coreimage/EightPixels.h"
#include "platform/graphics/RowBands.h"
#include "platform/image/PixelBuffers.h"
#include "platform/image/Workers.h"

namespace treatments {

namespace {

constexpr int kHueBuckets = 360;
constexpr int kCubeSide = 64;

// Byte components as the colour object holds them: c / 255, looked up so the
// per-pixel loops do no division for them.
const std::array<double, 256>& unitComponents() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) t[i] = i / 255.0;
        return t;
    }();
    return table;
}

// A straight-alpha component as a premultiplied bitmap context stores it.
inline std::uint8_t premultiplied(std::uint8_t c, std::uint8_t a) {
    // Adding 127 first rounds to the nearest whole number: c 201 at a 128 gives (25728 + 127) /
    // 255 = 101, where plain division would give 100. At a 255 the byte comes back unchanged.
    return static_cast<std::uint8_t>((c * a + 127) / 255);
}

// The hue is taken after premultiplying, so rounding at low alpha can move it: (200, 100, 50) at
// alpha 2 becomes (2, 1, 0), with hue 1/12 and not the 1/18 of the straight colour.
inline double hueOfPixel(const std::uint8_t* p, const std::array<double, 256>& unit) {
    const std::uint8_t a = p[3];
    return hueOf(unit[premultiplied(p[0], a)], unit[premultiplied(p[1], a)], unit[premultiplied(p[2], a)]);
}

// Kept pixels are the premultiplied colour made opaque; the others are left
// as they are (cleared).
inline void keep(const std::uint8_t* p, std::uint8_t* q) {
    const std::uint8_t a = p[3];
    q[0] = premultiplied(p[0], a);
    q[1] = premultiplied(p[1], a);
    q[2] = premultiplied(p[2], a);
    q[3] = 255;
}

// This form also finishes the last pixels of both vector forms. The distance is a plain
// difference, limit included: hue 0.99 lies 0.98 from target 0.01. Greys and transparent pixels
// have hue 0, so a target within the tolerance of 0 keeps them too, the transparent ones as opaque
// black.
void maskRowPlain(const std::uint8_t* p, std::uint8_t* q, std::size_t pixels, double target, double tolerance) {
    const auto& unit = unitComponents();
    for (std::size_t i = 0; i < pixels; ++i, p += 4, q += 4)
        if (std::abs(hueOfPixel(p, unit) - target) <= tolerance) keep(p, q);
}

#ifdef TREATMENTS_HUE_AVX2
// Four pixels at once in AVX2 doubles: every case of hueOf worked out and
// chosen between, each with the scalar code's operations in its order (no
// FMA here), so every hue has the same bits.
#pragma GCC push_options
#pragma GCC target("avx2")

inline __m256d huesOfFour(__m256d r, __m256d g, __m256d b) {
    const __m256d high = _mm256_max_pd(_mm256_max_pd(r, g), b), low = _mm256_min_pd(_mm256_min_pd(r, g), b);
    const __m256d d = _mm256_sub_pd(high, low);
    const __m256d shown = _mm256_cmp_pd(d, _mm256_setzero_pd(), _CMP_GT_OQ);
    const __m256d isRed = _mm256_cmp_pd(high, r, _CMP_EQ_OQ);
    // Ties follow hueOf's if chain: red wins over green, and green over blue. For yellow (1, 1, 0)
    // both comparisons hold, and the andnot takes the lane away from green.
    const __m256d isGreen = _mm256_andnot_pd(isRed, _mm256_cmp_pd(high, g, _CMP_EQ_OQ));
    const __m256d numerator = _mm256_blendv_pd(_mm256_blendv_pd(_mm256_sub_pd(r, g), _mm256_sub_pd(b, r), isGreen),
                                               _mm256_sub_pd(g, b), isRed);
    // A grey lane divides 0 by 0 here and carries a NaN through the steps below, until the final
    // AND with shown turns it into 0.
    const __m256d q = _mm256_div_pd(numerator, d);
    const __m256d fromRed =
        _mm256_blendv_pd(q, _mm256_add_pd(q, _mm256_set1_pd(6)), _mm256_cmp_pd(q, _mm256_setzero_pd(), _CMP_LT_OQ));
    const __m256d offset = _mm256_blendv_pd(_mm256_set1_pd(4), _mm256_set1_pd(2), isGreen);
    __m256d h = _mm256_blendv_pd(_mm256_add_pd(offset, q), fromRed, isRed);
    h = _mm256_div_pd(h, _mm256_set1_pd(6));
    h = _mm256_blendv_pd(h, _mm256_sub_pd(h, _mm256_set1_pd(1)), _mm256_cmp_pd(h, _mm256_set1_pd(1), _CMP_GE_OQ));
    return _mm256_and_pd(h, shown);
}

void maskRowFour(const std::uint8_t* p, std::uint8_t* q, std::size_t pixels, double target, double tolerance) {
    const auto& unit = unitComponents();
    const __m256d towards = _mm256_set1_pd(target), within = _mm256_set1_pd(tolerance);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
    std::size_t i = 0;
    for (; i + 4 <= pixels; i += 4, p += 16, q += 16) {
        // Gathered by channel, c[k][j] being channel k of pixel j, so that each row of c loads as
        // one vector.
        double c[3][4];
        for (int j = 0; j < 4; ++j) {
            const std::uint8_t a = p[4 * j + 3];
            for (int k = 0; k < 3; ++k) c[k][j] = unit[premultiplied(p[4 * j + k], a)];
        }
        const __m256d h = huesOfFour(_mm256_loadu_pd(c[0]), _mm256_loadu_pd(c[1]), _mm256_loadu_pd(c[2]));
        const __m256d apart = _mm256_and_pd(_mm256_sub_pd(h, towards), magnitude);
        const int kept = _mm256_movemask_pd(_mm256_cmp_pd(apart, within, _CMP_LE_OQ));
        for (int j = 0; j < 4; ++j)
            if (kept & (1 << j)) keep(p + 4 * j, q + 4 * j);
    }
    // p and q have moved on with i, so this handles just the 0 to 3 pixels left: a run of 10 takes
    // two rounds of four and leaves 2 here.
    maskRowPlain(p, q, pixels - i, target, tolerance);
}

#pragma GCC pop_options

// Eight pixels at once in AVX-512 doubles, the bytes premultiplied in the
// lanes too: (c a + 127) / 255 is exact as (x 32897) >> 23 for every x up to
// 255 x 255 + 127, and a premultiplied byte over 255 in doubles is the
// table's value. The hue is huesOfFour's, case by case in the same order.
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512bw,avx512dq")
// The intrinsics' headers leave lanes undefined on purpose, which these warn of.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

inline __m512d huesOfEight(__m512d r, __m512d g, __m512d b) {
    const __m512d high = _mm512_max_pd(_mm512_max_pd(r, g), b), low = _mm512_min_pd(_mm512_min_pd(r, g), b);
    const __m512d d = _mm512_sub_pd(high, low);
    const __mmask8 shown = _mm512_cmp_pd_mask(d, _mm512_setzero_pd(), _CMP_GT_OQ);
    const __mmask8 isRed = _mm512_cmp_pd_mask(high, r, _CMP_EQ_OQ);
    const __mmask8 isGreen = static_cast<__mmask8>(~isRed & _mm512_cmp_pd_mask(high, g, _CMP_EQ_OQ));
    // A mask blend takes its last operand where the bit is set, so red's difference overrides the
    // other two.
    const __m512d numerator = _mm512_mask_blend_pd(
        isRed, _mm512_mask_blend_pd(isGreen, _mm512_sub_pd(r, g), _mm512_sub_pd(b, r)), _mm512_sub_pd(g, b));
    const __m512d q = _mm512_div_pd(numerator, d);
    const __m512d fromRed = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(q, _mm512_setzero_pd(), _CMP_LT_OQ), q,
                                                 _mm512_add_pd(q, _mm512_set1_pd(6)));
    const __m512d offset = _mm512_mask_blend_pd(isGreen, _mm512_set1_pd(4), _mm512_set1_pd(2));
    __m512d h = _mm512_mask_blend_pd(isRed, _mm512_add_pd(offset, q), fromRed);
    h = _mm512_div_pd(h, _mm512_set1_pd(6));
    h = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(h, _mm512_set1_pd(1), _CMP_GE_OQ), h,
                             _mm512_sub_pd(h, _mm512_set1_pd(1)));
    return _mm512_maskz_mov_pd(shown, h);
}

void maskRowEight(const std::uint8_t* p, std::uint8_t* q, std::size_t pixels, double target, double tolerance) {
    const __m512d towards = _mm512_set1_pd(target), within = _mm512_set1_pd(tolerance);
    const __m512d byteMax = _mm512_set1_pd(255);
    const __m256i bytes = _mm256_set1_epi32(0xff), rounding = _mm256_set1_epi32(127);
    const __m256i byFifths = _mm256_set1_epi32(32897), opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    std::size_t i = 0;
    for (; i + 8 <= pixels; i += 8, p += 32, q += 32) {
        const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        // Loaded as little-endian words, each pixel has red in the lowest byte and alpha in the
        // highest, so alpha needs a shift but no mask.
        const __m256i a = _mm256_srli_epi32(px, 24);
        auto premultiplied = [&](int shift) {
            const __m256i c = _mm256_and_si256(_mm256_srli_epi32(px, shift), bytes);
            const __m256i x = _mm256_add_epi32(_mm256_mullo_epi32(c, a), rounding);
            // The largest product, 65152 x 32897 = 2143305344, fits in 32 bits, so mullo loses
            // nothing. For c 200 and a 128, x is 25727 and the shift gives 100, as the scalar
            // helper does.
            return _mm256_srli_epi32(_mm256_mullo_epi32(x, byFifths), 23);
        };
        const __m256i r = premultiplied(0), g = premultiplied(8), b = premultiplied(16);
        const __m512d h = huesOfEight(_mm512_div_pd(_mm512_cvtepi32_pd(r), byteMax),
                                      _mm512_div_pd(_mm512_cvtepi32_pd(g), byteMax),
                                      _mm512_div_pd(_mm512_cvtepi32_pd(b), byteMax));
        const __m512d apart = _mm512_abs_pd(_mm512_sub_pd(h, towards));
        const __mmask8 kept = _mm512_cmp_pd_mask(apart, within, _CMP_LE_OQ);
        const __m256i made = _mm256_or_si256(_mm256_or_si256(r, _mm256_slli_epi32(g, 8)),
                                             _mm256_or_si256(_mm256_slli_epi32(b, 16), opaque));
        // made holds all eight pixels as if kept; the masked store writes just the lanes whose bit
        // is set, so the others keep the bytes already in q.
        _mm256_mask_storeu_epi32(q, kept, made);
    }
    maskRowPlain(p, q, pixels - i, target, tolerance);
}

#pragma GCC diagnostic pop
#pragma GCC pop_options

bool processorHasAVX512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq");
}
#endif

}  // namespace

namespace detail {

// hueMaskAfterBlur uses the last entry, so the order of the push_backs decides which form runs.
// The plain entry is unconditional, so the list is never empty.
const std::vector<HueMaskRow>& hueMaskRows() {
    static const std::vector<HueMaskRow> forms = [] {
        std::vector<HueMaskRow> f{{"plain", maskRowPlain}};
#ifdef TREATMENTS_HUE_AVX2
        if (ci::lanes::processorHasAVX2()) f.push_back({"AVX2", maskRowFour});
        if (ci::lanes::processorHasAVX2() && processorHasAVX512()) f.push_back({"AVX-512", maskRowEight});
#endif
        return f;
    }();
    return forms;
}

}  // namespace detail

// Starts from the highest component and moves by the difference of the other two, in sixths of a
// turn: (1, 0.5, 0) gives 0.5 / 6 = 0.083, and (0, 0.5, 1) gives (4 - 0.5) / 6 = 0.583. The vector
// forms repeat these operations in this order, so a change here has to be made in both of them as
// well.
double hueOf(double r, double g, double b) {
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    const double d = high - low;
    // Negated so that a NaN difference also ends here with 0.
    if (!(d > 0)) return 0.0;
    double h;
    if (high == r) {
        h = (g - b) / d;
        // Reds leaning to blue come out negative and move to the top of the circle: (1, 0, 0.5)
        // gives -0.5, then 5.5, then 0.917.
        if (h < 0) h += 6;
    } else if (high == g) {
        h = 2 + (b - r) / d;
    } else {
        h = 4 + (r - g) / d;
    }
    h /= 6;
    // A tiny negative h plus 6 can round to exactly 6, which would make the hue 1; it becomes 0 so
    // that the range stays half open.
    return h >= 1 ? h - 1 : h;
}

// The sector picks which component is highest and which lowest, and f places the middle one. Hue
// 0.25 at full saturation and brightness gives h 1.5, sector 1 and f 0.5, so (0.5, 1, 0), which
// hueOf turns back into 0.25. The hue is wrapped into one turn; the other values are used as
// given.
cg::Color colorWithHue(double hue, double saturation, double brightness, double alpha) {
    const double h = (hue - std::floor(hue)) * 6;
    // A hue just below 0, such as -1e-17, wraps to exactly 1 and makes h 6. Capped at sector 5, f
    // is then 1 and q equals p, which gives the same colour as hue 0.
    const int sector = std::min(static_cast<int>(h), 5);
    const double f = h - sector;
    const double v = brightness, p = v * (1 - saturation), q = v * (1 - saturation * f),
                 t = v * (1 - saturation * (1 - f));
    switch (sector) {
    case 0: return cg::Color::rgba(v, t, p, alpha);
    case 1: return cg::Color::rgba(q, v, p, alpha);
    case 2: return cg::Color::rgba(p, v, t, alpha);
    case 3: return cg::Color::rgba(p, q, v, alpha);
    case 4: return cg::Color::rgba(t, p, v, alpha);
    default: return cg::Color::rgba(v, p, q, alpha);
    }
}

// (255, 128, 0) has hue 0.0837, which times 360 is 30.1, so it counts in bucket 30 and is reported
// as 30 / 360. Opaque greys land in bucket 0 with the reds, so a mostly grey picture reports 0
// first.
std::vector<double> dominantHues(const img::Image& image, int n) {
    if (!image.hasBitmap() || n <= 0) return {};
    const img::Bitmap& bitmap = *image.bitmap();
    const auto& unit = unitComponents();
    std::array<std::size_t, kHueBuckets> counts{};
    const std::uint8_t* p = bitmap.rgba.data();
    const std::size_t pixels = static_cast<std::size_t>(bitmap.width) * bitmap.height;
    for (std::size_t i = 0; i < pixels; ++i, p += 4) {
        const int bucket = static_cast<int>(hueOfPixel(p, unit) * kHueBuckets);
        ++counts[static_cast<std::size_t>(std::clamp(bucket, 0, kHueBuckets - 1))];
    }
    std::vector<int> buckets;
    for (int b = 0; b < kHueBuckets; ++b)
        if (counts[b] > 0) buckets.push_back(b);
    // Stable over ascending buckets: equal counts keep the lower bucket first.
    std::stable_sort(buckets.begin(), buckets.end(), [&](int x, int y) { return counts[x] > counts[y]; });
    // n is above 0 here, so the cast to an unsigned size cannot wrap.
    buckets.resize(std::min(buckets.size(), static_cast<std::size_t>(n)));
    std::vector<double> hues;
    hues.reserve(buckets.size());
    for (int b : buckets) hues.push_back(b / static_cast<double>(kHueBuckets));
    return hues;
}

// An entry sits at b x 4096 + g x 64 + r, with red running fastest as the filter expects. Greys
// have hue 0, so a range that holds 0 also removes black, white and the greys between.
ci::Filter makeHueKeyColorCube(double lo, double hi) {
    constexpr std::size_t kPlane = static_cast<std::size_t>(kCubeSide) * kCubeSide;
    // The hue of every entry, the same for every key: worked out once, a
    // plane a task.
    static const std::vector<double> hues = [] {
        std::vector<double> t(kPlane * kCubeSide);
        img::inParallel(kCubeSide, [&](int b, int) {
            constexpr double top = kCubeSide - 1;
            // Each task fills its own plane of 4096 hues, so the tasks need no lock.
            double* hue = t.data() + static_cast<std::size_t>(b) * kPlane;
            for (int g = 0; g < kCubeSide; ++g)
                for (int r = 0; r < kCubeSide; ++r) *hue++ = hueOf(r / top, g / top, b / top);
        });
        return t;
    }();
    // A component of a kept entry: its index over the top one (times 1).
    static const std::array<float, kCubeSide> levels = [] {
        std::array<float, kCubeSide> t{};
        constexpr double top = kCubeSide - 1;
        for (int i = 0; i < kCubeSide; ++i) t[static_cast<std::size_t>(i)] = static_cast<float>(i / top);
        return t;
    }();
    // Keyed entries are all zero bits (each component times +0), as the bytes
    // start; the kept ones are written a plane a task on the workers, while
    // the calling thread would otherwise keep them waiting for the render.
    std::vector<std::uint8_t> bytes(kPlane * kCubeSide * 4 * sizeof(float));
    img::inParallel(kCubeSide, [&](int b, int) {
        std::size_t entry = static_cast<std::size_t>(b) * kPlane;
        std::uint8_t* out = bytes.data() + entry * 4 * sizeof(float);
        for (int g = 0; g < kCubeSide; ++g)
            for (int r = 0; r < kCubeSide; ++r, ++entry, out += 4 * sizeof(float)) {
                const double hue = hues[entry];
                // Both ends are keyed. With lo above hi no hue passes, and every entry keeps its
                // colour.
                if (lo <= hue && hue <= hi) continue;
                const float kept[4] = {levels[static_cast<std::size_t>(r)], levels[static_cast<std::size_t>(g)],
                                       levels[static_cast<std::size_t>(b)], 1.0f};
                std::memcpy(out, kept, sizeof kept);
            }
    });
    return ci::Filter::named("CIColorCube",
                             {{"inputCubeDimension", kCubeSide}, {"inputCubeData", ci::Data(std::move(bytes))}});
}

std::optional<img::Image> hueMaskAfterBlur(const img::Image& image, double targetHue, double tolerance, double radius) {
    auto source = ci::Image::fromImage(image);
    if (!source) return std::nullopt;
    auto blurred =
        ci::Filter::named("CIGaussianBlur", {{"inputImage", *source}, {"inputRadius", radius}}).outputImage();
    if (!blurred) return std::nullopt;
    // The blur's spread past the edges is cut off: the mask keeps the picture's pixel size.
    auto rendered = ci::Context().render(*blurred, source->extent());
    if (!rendered || !rendered->hasBitmap()) return std::nullopt;

    const img::Bitmap& in = *rendered->bitmap();
    // Has to start cleared, because the row forms write kept pixels only and leave the rest as
    // they find them.
    img::Bitmap out{in.width, in.height, img::clearedBytes(in.rgba.size())};
    const detail::HueMaskRow& maskRow = detail::hueMaskRows().back();
    // Each pixel on its own: the rows are shared out over the workers.
    cg::inRowBands(0, in.height, in.width, [&](int first, int end) {
        // Rows are packed without padding, so a band runs as one stretch of pixels and both
        // bitmaps share one offset.
        const std::size_t from = static_cast<std::size_t>(first) * in.width * 4;
        maskRow.run(in.rgba.data() + from, out.rgba.data() + from, static_cast<std::size_t>(end - first) * in.width,
                    targetHue, tolerance);
    });
    return img::Image(std::make_shared<img::Bitmap>(std::move(out)), image.scale(), image.orientation());
}

}  // namespace treatments
