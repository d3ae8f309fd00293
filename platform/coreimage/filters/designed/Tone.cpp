// Tone and colour adjustments of our own design: vibrance, the five-point
// tone curve and local highlight and shadow adjustment.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/designed/BlurredField.h"
#include "platform/coreimage/filters/designed/Curves.h"
#include "platform/coreimage/filters/designed/Families.h"
#include "platform/coreimage/filters/designed/Luma.h"
#include "platform/coreimage/filters/designed/ToneRows.h"

namespace ci {

namespace {

using designed::BlurredField;
using designed::CurvePoint;
using designed::MonotoneCurve;
using designed::ToneTable;

Parameter inputImage() { return imageParameter("inputImage", "The image to adjust."); }

Image input(const Filter& f) { return *f.image("inputImage"); }

// 1 at c, falling to 0 at c - w and c + w (w a constant: its reciprocal is folded).
inline float bump(float v, float c, float w) {
    float t = (v - c) * (1 / w);
    return t * t < 1 ? 1 - t * t : 0;
}

// --- CIVibrance --------------------------------------------------------------

// Chroma (the distance from luma) grows by 1 + amount x (1 - saturation), so
// dull colours gain most and vivid ones little; hues of skin, reds to
// yellows of middling saturation, gain a quarter as much. The gain never
// pushes a component below zero or an in-range one above one, so a large
// amount saturates toward the gamut's edge instead of turning the hue.
std::optional<Image> vibrance(const Filter& f) {
    const float amount = static_cast<float>(f.number("inputAmount"));
    if (amount == 0) return input(f);
    return colorKernel(input(f), [amount](float* c) {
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
    });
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
    return colorKernel(input(f), [table](float* c) {
        for (int i = 0; i < 3; ++i) c[i] = (*table)(c[i]);
    });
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
    std::vector<float> scratch(2 * static_cast<std::size_t>(count));
    float* lumas = scratch.data();
    float* tones = lumas + count;
    const float* in = row.inputs[0];
    for (int i = 0; i < count; ++i) {
        lumas[i] = straightLuma(in + 4 * i);
        tones[i] = fastLinearToSRGB(lumas[i]);
    }
    if (shadows != 0)
        for (int i = 0; i < count; ++i) {
            const float b = std::clamp(around[i], 0.0f, 1.0f), d = 1 - b;
            tones[i] = std::min(tones[i] * std::exp2(shadows * kShadowStrength * d * d * d), 1.0f);
        }
    if (dimming != 0)
        for (int i = 0; i < count; ++i) {
            const float b = std::clamp(around[i], 0.0f, 1.0f);
            tones[i] = std::pow(tones[i], std::exp2(dimming * kHighlightStrength * b * b * b));
        }
    for (int i = 0; i < count; ++i) withLuma(in + 4 * i, lumas[i], fastSRGBToLinear(tones[i]), row.output + 4 * i);
}

}  // namespace designed

}  // namespace ci
