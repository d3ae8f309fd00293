// Tone and colour adjustments of our own design: vibrance, the five-point
// tone curve and local highlight and shadow adjustment.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/coreimage/EightPixels.h"
#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/designed/BlurredField.h"
#include "platform/coreimage/filters/designed/Curves.h"
#include "platform/coreimage/filters/designed/Families.h"
#include "platform/coreimage/filters/designed/Luma.h"
#include "platform/coreimage/filters/designed/LumaLanes.h"
#include "platform/coreimage/filters/designed/Powers.h"
#include "platform/coreimage/filters/designed/ToneLanes.h"
#include "platform/coreimage/filters/designed/ToneRows.h"

namespace ci {

namespace {

using designed::BlurredField;
using designed::CurvePoint;
using designed::MonotoneCurve;
using designed::ToneTable;

Parameter inputImage() { return imageParameter("inputImage", "The image to adjust."); }

Image input(const Filter& f) { return *f.image("inputImage"); }

// --- CIVibrance --------------------------------------------------------------

// Chroma (the distance from luma) grows by 1 + amount x (1 - saturation), so
// dull colours gain most and vivid ones little; hues of skin, reds to
// yellows of middling saturation, gain a quarter as much. The gain never
// pushes a component below zero or an in-range one above one, so a large
// amount saturates toward the gamut's edge instead of turning the hue.
std::optional<Image> vibrance(const Filter& f) {
    const float amount = static_cast<float>(f.number("inputAmount"));
    if (amount == 0) return input(f);
    const Image in = input(f);
    return pointKernel({in}, in.extent(), [amount](const PixelRow& row) { designed::vibranceRow(amount, row); });
}

// --- CIToneCurve -------------------------------------------------------------

const std::array<const char*, 5> kCurveKeys = {"inputPoint0", "inputPoint1", "inputPoint2", "inputPoint3",
                                               "inputPoint4"};

// The points are (input, output) pairs of sRGB-encoded values; every
// component goes through the monotone spline through them.
std::optional<Image> toneCurve(const Filter& f) {
    std::vector<CurvePoint> points;
    bool identity = true;
    for (const char* key : kCurveKeys) {
        Vector v = f.vector(key);
        points.push_back({v.x, v.y});
        identity = identity && v.x == v.y;
    }
    if (identity) return input(f);
    auto table = std::make_shared<ToneTable>(ToneTable::onEncoded(MonotoneCurve(points)));
    const Image in = input(f);
    return pointKernel({in}, in.extent(), [table](const PixelRow& row) { designed::toneCurveRow(*table, row); });
}

// --- CIHighlightShadowAdjust -------------------------------------------------

// Each pixel's encoded luma changes by how dark or bright its surroundings
// are: the luma of the picture blurred over a few hundredths of its short
// side (more with the radius). In dark surroundings it is multiplied by a
// gain that grows with the shadow amount, so blacks stay black and local
// contrast keeps its proportions; in bright ones it goes through a gamma
// that grows with one minus the highlight amount, so whites stay white and
// the tones below them are held back.
constexpr float kShadowStrength = 1.2f;     // stops of gain in a black surrounding, per unit of shadow amount
constexpr float kHighlightStrength = 1.0f;  // doublings of gamma in a white surrounding, per unit of dimming

double surroundingSigma(const cg::Rect& extent, double radius) {
    double shortSide = std::min(extent.width(), extent.height());
    return shortSide * (0.02 + 0.01 * radius) + 0.5;
}

std::optional<Image> highlightShadowAdjust(const Filter& f) {
    const float shadows = static_cast<float>(f.number("inputShadowAmount"));
    const float dimming = 1 - static_cast<float>(f.number("inputHighlightAmount"));
    Image in = input(f);
    if ((shadows == 0 && dimming == 0) || in.isInfinite()) return in;
    const double sigma = surroundingSigma(in.extent(), f.number("inputRadius"));
    const PixelRect whole = PixelRect::enclosing(in.extent());
    return kernelImage(in.extent(), {{in, [whole](const PixelRect&) { return whole; }}},
                       [=](std::span<const vips::VImage> px, const PixelRect& region) {
                           auto base = BlurredField::make(designed::encodedLuma(px[0]), whole, sigma);
                           vips::VImage here[] = {placeInRegion(px[0], whole, region)};
                           const designed::HighlightShadow amounts{shadows, dimming};
                           return mapRows(here, region, [base, amounts](const PixelRow& row) {
                               std::vector<float> around(static_cast<std::size_t>(row.count));
                               base->sampleRow(row.x, row.y, row.count, around.data());
                               designed::highlightShadowRow(amounts, around.data(), row);
                           });
                       });
}

}  // namespace

void declareToneFilters(FilterList& list) {
    list.push_back(
        {"CIVibrance",
         "Raises saturation most where it is low, and little on skin tones.",
         {inputImage(), numberParameter("inputAmount", 0, {.sliderMinimum = -1, .sliderMaximum = 1},
                                        "How much to change; negative takes colour out of the dull parts first.")},
         ExtentRule::Input,
         vibrance});
    list.push_back(
        {"CIToneCurve",
         "A tone curve through five points, applied to every component.",
         {inputImage(), vectorParameter("inputPoint0", Vector(0, 0), "First (input, output) point, sRGB-encoded."),
          vectorParameter("inputPoint1", Vector(0.25, 0.25), "Second point."),
          vectorParameter("inputPoint2", Vector(0.5, 0.5), "Third point."),
          vectorParameter("inputPoint3", Vector(0.75, 0.75), "Fourth point."),
          vectorParameter("inputPoint4", Vector(1, 1), "Fifth point.")},
         ExtentRule::Input,
         toneCurve});
    list.push_back({"CIHighlightShadowAdjust",
                    "Lifts shadows and holds back highlights by their surroundings, keeping detail.",
                    {inputImage(),
                     numberParameter("inputHighlightAmount", 1, {.sliderMinimum = 0, .sliderMaximum = 1},
                                     "1 leaves highlights; lower dims them; above 1 brightens them."),
                     numberParameter("inputShadowAmount", 0, {.sliderMinimum = -1, .sliderMaximum = 1},
                                     "0 leaves shadows; positive lifts them, negative deepens them."),
                     numberParameter("inputRadius", 0, {.minimum = 0, .sliderMinimum = 0, .sliderMaximum = 10},
                                     "Widens the surroundings that decide each pixel's change.")},
                    ExtentRule::Input,
                    highlightShadowAdjust});
}

namespace designed {

namespace {

// 1 at c, falling to 0 at c - w and c + w (w a constant: its reciprocal is folded).
inline float bump(float v, float c, float w) {
    float t = (v - c) * (1 / w);
    return t * t < 1 ? 1 - t * t : 0;
}

void vibranceChange(float amount, float* c) {
    float hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
    if (!(hi > lo) || !(hi > 0)) return;
    float saturation = (hi - lo) / hi;
    float skin = 0;
    if (c[0] >= c[1] && c[1] >= c[2]) {
        float hue = (c[1] - c[2]) / ((hi - lo) * 6);
        skin = bump(hue, 0.05f, 0.06f) * bump(saturation, 0.55f, 0.4f);
    }
    float gain = 1 + amount * (1 - saturation) * (1 - 0.75f * skin);
    float y = luma709(c[0], c[1], c[2]);
    // The limits of the components farthest below and above the luma bind
    // (a division grows with its numerator and shrinks with its divisor).
    // Both limits are worked out side by side, without branches.
    float below = 0, above = 0;
    for (int i = 0; i < 3; ++i) {
        float d = c[i] - y;
        below = d < 0 ? std::max(below, -d) : below;
        above = d > 0 && c[i] <= 1 ? std::max(above, d) : above;
    }
    constexpr float kNoLimit = std::numeric_limits<float>::infinity();
    const float lower = below > 0 && y > 0 ? y / below : kNoLimit;
    const float upper = above > 0 && y < 1 ? (1 - y) / above : kNoLimit;
    gain = std::max(std::min(gain, std::min(lower, upper)), 0.0f);
    for (int i = 0; i < 3; ++i) c[i] = y + gain * (c[i] - y);
}

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC push_options
#pragma GCC target("avx2")

// a < b ? b : a, and b < a ? b : a, as std::max and std::min choose (NaN included).
inline __m256 largerOf(__m256 a, __m256 b) { return _mm256_blendv_ps(a, b, _mm256_cmp_ps(a, b, _CMP_LT_OQ)); }
inline __m256 smallerOf(__m256 a, __m256 b) { return _mm256_blendv_ps(a, b, _mm256_cmp_ps(b, a, _CMP_LT_OQ)); }
inline __m256 bumpEight(__m256 v, float c, float w) {
    const __m256 t = _mm256_mul_ps(_mm256_sub_ps(v, _mm256_set1_ps(c)), _mm256_set1_ps(1 / w));
    const __m256 tt = _mm256_mul_ps(t, t), one = _mm256_set1_ps(1);
    return _mm256_and_ps(_mm256_sub_ps(one, tt), _mm256_cmp_ps(tt, one, _CMP_LT_OQ));
}

// Eight pixels at once, a component a register: both sides of each branch
// worked out and chosen between, the same operations in the same order, no
// fused ones.
struct VibranceInEights {
    float amount;
    void operator()(__m256& red, __m256& green, __m256& blue) const {
        const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1), sign = _mm256_set1_ps(-0.0f);
        const __m256 noLimit = _mm256_set1_ps(std::numeric_limits<float>::infinity());
        const __m256 r = red, g = green, b = blue;
        const __m256 hi = largerOf(largerOf(r, g), b), lo = smallerOf(smallerOf(r, g), b);
        const __m256 changes = _mm256_and_ps(_mm256_cmp_ps(hi, lo, _CMP_GT_OQ), _mm256_cmp_ps(hi, zero, _CMP_GT_OQ));
        const __m256 spread = _mm256_sub_ps(hi, lo);
        const __m256 saturation = _mm256_div_ps(spread, hi);
        const __m256 hue = _mm256_div_ps(_mm256_sub_ps(g, b), _mm256_mul_ps(spread, _mm256_set1_ps(6)));
        const __m256 warm = _mm256_and_ps(_mm256_cmp_ps(r, g, _CMP_GE_OQ), _mm256_cmp_ps(g, b, _CMP_GE_OQ));
        const __m256 skin =
            _mm256_and_ps(_mm256_mul_ps(bumpEight(hue, 0.05f, 0.06f), bumpEight(saturation, 0.55f, 0.4f)), warm);
        __m256 gain =
            _mm256_add_ps(one, _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(amount), _mm256_sub_ps(one, saturation)),
                                             _mm256_sub_ps(one, _mm256_mul_ps(_mm256_set1_ps(0.75f), skin))));
        const __m256 y = _mm256_add_ps(
            _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.2126f), r), _mm256_mul_ps(_mm256_set1_ps(0.7152f), g)),
            _mm256_mul_ps(_mm256_set1_ps(0.0722f), b));
        __m256 below = zero, above = zero;
        for (const __m256 c : {r, g, b}) {
            const __m256 d = _mm256_sub_ps(c, y);
            below =
                _mm256_blendv_ps(below, largerOf(below, _mm256_xor_ps(d, sign)), _mm256_cmp_ps(d, zero, _CMP_LT_OQ));
            const __m256 rises = _mm256_and_ps(_mm256_cmp_ps(d, zero, _CMP_GT_OQ), _mm256_cmp_ps(c, one, _CMP_LE_OQ));
            above = _mm256_blendv_ps(above, largerOf(above, d), rises);
        }
        const __m256 lower =
            _mm256_blendv_ps(noLimit, _mm256_div_ps(y, below),
                             _mm256_and_ps(_mm256_cmp_ps(below, zero, _CMP_GT_OQ), _mm256_cmp_ps(y, zero, _CMP_GT_OQ)));
        const __m256 upper =
            _mm256_blendv_ps(noLimit, _mm256_div_ps(_mm256_sub_ps(one, y), above),
                             _mm256_and_ps(_mm256_cmp_ps(above, zero, _CMP_GT_OQ), _mm256_cmp_ps(y, one, _CMP_LT_OQ)));
        gain = largerOf(smallerOf(gain, smallerOf(lower, upper)), zero);
        for (__m256* c : {&red, &green, &blue})
            *c = _mm256_blendv_ps(*c, _mm256_add_ps(y, _mm256_mul_ps(gain, _mm256_sub_ps(*c, y))), changes);
    }
};

int vibranceEight(float amount, const PixelRow& row) {
    return lanes::straightEights(row.inputs[0], row.output, row.count, VibranceInEights{amount});
}

struct TonesInEights {
    const float* table;
    void operator()(__m256& red, __m256& green, __m256& blue) const {
        for (__m256* c : {&red, &green, &blue}) *c = toneOfEight(table, *c);
    }
};

int toneCurveEight(const ToneTable& tones, const PixelRow& row) {
    return lanes::straightEights(row.inputs[0], row.output, row.count, TonesInEights{tones.values()});
}

// The whole eights of highlightShadowRow's first pass: each pixel's straight
// luma and its encoded tone. How many pixels it took.
int lumasAndTonesEight(const float* in, float* lumas, float* tones, int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8, in += 32) {
        const __m256 straight = lumalanes::straightLumas(lanes::transposed(in));
        _mm256_storeu_ps(lumas + i, lumalanes::inRowOrder(straight));
        _mm256_storeu_ps(tones + i, lumalanes::inRowOrder(lanes::lookUp8(detail::transferTables.toSRGB, straight)));
    }
    return i;
}

// The whole eights of its last pass: withLuma of each pixel, its luma and
// its tone taken back to linear light.
int withTonesEight(const float* in, const float* lumas, const float* tones, float* out, int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8, in += 32, out += 32) {
        lanes::Eight p = lanes::transposed(in);
        const __m256 target =
            lanes::lookUp8(detail::transferTables.toLinear, lumalanes::inLaneOrder(_mm256_loadu_ps(tones + i)));
        lumalanes::withLumas(p, lumalanes::inLaneOrder(_mm256_loadu_ps(lumas + i)), target);
        lanes::store(out, p);
    }
    return i;
}

#pragma GCC pop_options
#endif

}  // namespace

void toneCurveRowPlain(const ToneTable& tones, const PixelRow& row) {
    colorRow(row, [&tones](float* c) {
        for (int i = 0; i < 3; ++i) c[i] = tones(c[i]);
    });
}

void toneCurveRow(const ToneTable& tones, const PixelRow& row) {
#if defined(__x86_64__) || defined(__i386__)
    if (lanes::hasEight()) return toneCurveRowPlain(tones, RowAfter(row, toneCurveEight(tones, row)).row());
#endif
    toneCurveRowPlain(tones, row);
}

void vibranceRowPlain(float amount, const PixelRow& row) {
    colorRow(row, [amount](float* c) { vibranceChange(amount, c); });
}

void vibranceRow(float amount, const PixelRow& row) {
#if defined(__x86_64__) || defined(__i386__)
    if (lanes::hasEight()) return vibranceRowPlain(amount, RowAfter(row, vibranceEight(amount, row)).row());
#endif
    vibranceRowPlain(amount, row);
}

void highlightShadowRowPlain(const HighlightShadow& amounts, const float* around, const PixelRow& row) {
    const float shadows = amounts.shadows, dimming = amounts.dimming;
    const float* p = row.inputs[0];
    float* o = row.output;
    for (int i = 0; i < row.count; ++i, p += 4, o += 4) {
        float b = std::clamp(around[i], 0.0f, 1.0f), d = 1 - b;
        float l = fastLinearToSRGB(straightLuma(p));
        if (shadows != 0) l = std::min(l * std::exp2(shadows * kShadowStrength * d * d * d), 1.0f);
        if (dimming != 0) l = std::pow(l, std::exp2(dimming * kHighlightStrength * b * b * b));
        withLuma(p, fastSRGBToLinear(l), o);
    }
}

void highlightShadowRow(const HighlightShadow& amounts, const float* around, const PixelRow& row) {
    const float shadows = amounts.shadows, dimming = amounts.dimming;
    const int count = row.count;
    std::vector<float> scratch((shadows != 0 || dimming != 0 ? 3 : 2) * static_cast<std::size_t>(count));
    float* lumas = scratch.data();
    float* tones = lumas + count;
    float* gains = tones + count;  // then the gammas
    const float* in = row.inputs[0];
    static const PowerForm form = powerForm();
    int first = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (lanes::hasEight()) first = lumasAndTonesEight(in, lumas, tones, count);
#endif
    for (int i = first; i < count; ++i) {
        lumas[i] = straightLuma(in + 4 * i);
        tones[i] = fastLinearToSRGB(lumas[i]);
    }
    if (shadows != 0) {
        for (int i = 0; i < count; ++i) {
            const float b = std::clamp(around[i], 0.0f, 1.0f), d = 1 - b;
            gains[i] = shadows * kShadowStrength * d * d * d;
        }
        exp2s(form, gains, gains, count);
        for (int i = 0; i < count; ++i) tones[i] = std::min(tones[i] * gains[i], 1.0f);
    }
    if (dimming != 0) {
        float* gammas = gains;
        for (int i = 0; i < count; ++i) {
            const float b = std::clamp(around[i], 0.0f, 1.0f);
            gammas[i] = dimming * kHighlightStrength * b * b * b;
        }
        exp2s(form, gammas, gammas, count);
        powers(form, tones, gammas, tones, count);
    }
    int last = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (lanes::hasEight()) last = withTonesEight(in, lumas, tones, row.output, count);
#endif
    for (int i = last; i < count; ++i) withLuma(in + 4 * i, lumas[i], fastSRGBToLinear(tones[i]), row.output + 4 * i);
}

}  // namespace designed

}  // namespace ci
