// Toned black and white: the picture's luminance carried by one colour, from
// black through the colour to white, so that every tone keeps its luminance.

#include <algorithm>

#include "platform/coreimage/ColorMath.h"
#include "platform/coreimage/EightPixels.h"
#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/designed/Families.h"
#include "platform/coreimage/filters/designed/ToneRows.h"

namespace ci {

namespace {

// Sepia of our own: a warm brown of middle luminance.
const Color kSepia{0.66, 0.5, 0.33, 1};

Parameter inputImage() { return imageParameter("inputImage", "The image to tone."); }

// Luminance y below the tint's own is the tint darkened; above, the tint
// mixed toward white. Both keep y as the result's luminance. Intensity
// mixes the toned picture with the original (past 1 it pushes further).
Image toned(const Image& in, const Color& tint, float intensity) {
    designed::Toning toning{{srgbToLinear(static_cast<float>(std::clamp(tint.r, 0.0, 1.0))),
                             srgbToLinear(static_cast<float>(std::clamp(tint.g, 0.0, 1.0))),
                             srgbToLinear(static_cast<float>(std::clamp(tint.b, 0.0, 1.0)))},
                            0,
                            intensity};
    toning.tintLuma = luma709(toning.tint[0], toning.tint[1], toning.tint[2]);
    return pointKernel({in}, in.extent(), [toning](const PixelRow& row) { designed::tonedRow(toning, row); });
}

std::optional<Image> colorMonochrome(const Filter& f) {
    float intensity = static_cast<float>(f.number("inputIntensity"));
    Image in = *f.image("inputImage");
    if (intensity == 0) return in;
    return toned(in, f.color("inputColor"), intensity);
}

std::optional<Image> sepiaTone(const Filter& f) {
    float intensity = static_cast<float>(f.number("inputIntensity"));
    Image in = *f.image("inputImage");
    if (intensity == 0) return in;
    return toned(in, kSepia, intensity);
}

}  // namespace

void declareMonochromeFilters(FilterList& list) {
    list.push_back(
        {"CIColorMonochrome",
         "The picture in tones of one colour, each tone keeping its luminance.",
         {inputImage(), colorParameter("inputColor", Color{0.6, 0.45, 0.3, 1}, "The colour that carries the tones."),
          numberParameter("inputIntensity", 1, {.sliderMinimum = 0, .sliderMaximum = 1},
                          "0 leaves the picture, 1 tones it fully.")},
         ExtentRule::Input,
         colorMonochrome});
    list.push_back({"CISepiaTone",
                    "The picture in warm brown tones, each tone keeping its luminance.",
                    {inputImage(), numberParameter("inputIntensity", 1, {.sliderMinimum = 0, .sliderMaximum = 1},
                                                   "0 leaves the picture, 1 tones it fully.")},
                    ExtentRule::Input,
                    sepiaTone});
}

namespace designed {

namespace {

void tonedChange(const Toning& toning, float* c) {
    const float ty = toning.tintLuma;
    float y = std::max(luma709(c[0], c[1], c[2]), 0.0f);
    float m[3];
    for (int i = 0; i < 3; ++i) {
        if (ty <= 1e-6f) m[i] = y;  // a black tint has no colour to carry
        else if (y <= ty || ty >= 1) m[i] = toning.tint[i] * (y / ty);
        else m[i] = toning.tint[i] + (1 - toning.tint[i]) * ((y - ty) / (1 - ty));
    }
    for (int i = 0; i < 3; ++i) c[i] += toning.intensity * (m[i] - c[i]);
}

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC push_options
#pragma GCC target("avx2")

// Eight pixels at once: both sides of the tint's branch worked out and chosen
// between, the same operations in the same order, no fused ones.
struct TonedInEights {
    const Toning& toning;
    void operator()(__m256& red, __m256& green, __m256& blue) const {
        const float ty = toning.tintLuma;
        const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1), tintLuma = _mm256_set1_ps(ty),
                     intensity = _mm256_set1_ps(toning.intensity);
        const __m256 luma = _mm256_add_ps(
            _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.2126f), red), _mm256_mul_ps(_mm256_set1_ps(0.7152f), green)),
            _mm256_mul_ps(_mm256_set1_ps(0.0722f), blue));
        const __m256 y = _mm256_blendv_ps(luma, zero, _mm256_cmp_ps(luma, zero, _CMP_LT_OQ));
        const __m256 darker = ty >= 1 ? _mm256_cmp_ps(y, y, _CMP_EQ_UQ) : _mm256_cmp_ps(y, tintLuma, _CMP_LE_OQ);
        __m256* components[] = {&red, &green, &blue};
        for (int c = 0; c < 3; ++c) {
            const __m256 t = _mm256_set1_ps(toning.tint[c]);
            __m256 m = y;
            if (!(ty <= 1e-6f)) {
                const __m256 below = _mm256_mul_ps(t, _mm256_div_ps(y, tintLuma));
                const __m256 above = _mm256_add_ps(
                    t, _mm256_mul_ps(_mm256_sub_ps(one, t),
                                     _mm256_div_ps(_mm256_sub_ps(y, tintLuma), _mm256_sub_ps(one, tintLuma))));
                m = _mm256_blendv_ps(above, below, darker);
            }
            *components[c] = _mm256_add_ps(*components[c], _mm256_mul_ps(intensity, _mm256_sub_ps(m, *components[c])));
        }
    }
};

int tonedEight(const Toning& toning, const PixelRow& row) {
    return lanes::straightEights(row.inputs[0], row.output, row.count, TonedInEights{toning});
}

#pragma GCC pop_options
#endif

}  // namespace

void tonedRowPlain(const Toning& toning, const PixelRow& row) {
    colorRow(row, [&toning](float* c) { tonedChange(toning, c); });
}

void tonedRow(const Toning& toning, const PixelRow& row) {
#if defined(__x86_64__) || defined(__i386__)
    if (lanes::hasEight()) return tonedRowPlain(toning, RowAfter(row, tonedEight(toning, row)).row());
#endif
    tonedRowPlain(toning, row);
}

}  // namespace designed

}  // namespace ci
