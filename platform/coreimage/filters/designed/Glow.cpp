// Glows over a blurred copy of the picture. Bloom screens the blur over the
// picture, so light spreads into its surroundings; gloom pulls every pixel
// brighter than its surroundings down toward them, dulling the highlights.
// Both lay the blur behind the picture as well, so the extent grows like a
// Gaussian blur of the same radius.

#include "platform/coreimage/filters/designed/Glow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CI_GLOW_AVX2 1
#endif

#include "platform/coreimage/EightPixels.h"
#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/designed/BlurredField.h"
#include "platform/coreimage/filters/designed/Families.h"

namespace ci {

namespace {

using designed::BlurredField;

// What a glow pixel is made of: the picture p, the blur g behind it (already
// laid under p where p is not opaque: the backdrop b), and the intensity.
void bloomPixel(const float* b, const float* g, float intensity, float* o) {
    for (int c = 0; c < 4; ++c) o[c] = b[c] + intensity * g[c] * (1 - b[c]);
    o[3] = std::min(o[3], 1.0f);
}

// Lumas are compared straight, so the transparency around the picture does
// not count as darkness at its edges.
void gloomPixel(const float* b, const float* g, float intensity, float* o) {
    float here = b[3] > 0 ? luma709(b[0], b[1], b[2]) / b[3] : 0;
    float around = g[3] > 0 ? luma709(g[0], g[1], g[2]) / g[3] : 0;
    float k = here > around && here > 0 ? std::pow(std::max(around, 0.0f) / here, intensity) : 1.0f;
    o[0] = b[0] * k;
    o[1] = b[1] * k;
    o[2] = b[2] * k;
    o[3] = b[3];
}

std::optional<Image> glow(const Filter& f, bool gloom) {
    Image in = *f.image("inputImage");
    const double sigma = f.number("inputRadius");
    const float intensity = static_cast<float>(f.number("inputIntensity"));
    if (sigma <= 0 || intensity == 0 || in.isInfinite()) return in;
    const int reach = static_cast<int>(std::ceil(3 * sigma));
    const PixelRect whole = PixelRect::enclosing(in.extent());
    const PixelRect outer = whole.outset(reach + 2);
    const designed::Glow amounts{gloom, intensity, std::min(intensity, 1.0f)};
    return kernelImage(in.extent().insetBy(-reach, -reach), {{in, [whole](const PixelRect&) { return whole; }}},
                       [=](std::span<const vips::VImage> px, const PixelRect& region) {
                           auto blur = BlurredField::make(placeInRegion(px[0], whole, outer), outer, sigma);
                           vips::VImage here[] = {placeInRegion(px[0], whole, region)};
                           return mapRows(here, region, [=](const PixelRow& row) {
                               std::vector<float> g(static_cast<std::size_t>(row.count) * 4);
                               blur->sampleRow(row.x, row.y, row.count, g.data());
                               designed::glowRow(amounts, g.data(), row);
                           });
                       });
}

std::vector<Parameter> glowParameters(const char* intensityText) {
    return {imageParameter("inputImage", "The image to glow."),
            numberParameter("inputRadius", 10, {.minimum = 0, .sliderMinimum = 0, .sliderMaximum = 100},
                            "Radius of the blur in pixels (its standard deviation)."),
            numberParameter("inputIntensity", 0.5, {.sliderMinimum = 0, .sliderMaximum = 1}, intensityText)};
}

}  // namespace

namespace designed {

namespace {

// The backdrop: the blur laid under the picture where it is not opaque.
inline void backdrop(float under, const float* p, const float* q, float* b) {
    float open = under * (1 - p[3]);
    for (int c = 0; c < 4; ++c) b[c] = p[c] + open * q[c];
}

#ifdef CI_GLOW_AVX2
#pragma GCC push_options
#pragma GCC target("avx2")

// Eight pixels a band.
using lanes::Eight;
using lanes::transposed;

// luma709 of straight colour, 0 where the alpha is not above 0.
inline __m256 straightLumaEight(const Eight& e) {
    const __m256 luma = _mm256_add_ps(
        _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.2126f), e.red), _mm256_mul_ps(_mm256_set1_ps(0.7152f), e.green)),
        _mm256_mul_ps(_mm256_set1_ps(0.0722f), e.blue));
    return _mm256_and_ps(_mm256_cmp_ps(e.alpha, _mm256_setzero_ps(), _CMP_GT_OQ), _mm256_div_ps(luma, e.alpha));
}

void glowRowEight(const Glow& glow, const float* q, const PixelRow& row) {
    const float* p = row.inputs[0];
    float* o = row.output;
    const __m256 one = _mm256_set1_ps(1), under = _mm256_set1_ps(glow.under),
                 intensity = _mm256_set1_ps(glow.intensity);
    int i = 0;
    for (; i + 8 <= row.count; i += 8, p += 32, q += 32, o += 32) {
        const Eight px = transposed(p), g = transposed(q);
        const __m256 open = _mm256_mul_ps(under, _mm256_sub_ps(one, px.alpha));
        const Eight b{
            _mm256_add_ps(px.red, _mm256_mul_ps(open, g.red)), _mm256_add_ps(px.green, _mm256_mul_ps(open, g.green)),
            _mm256_add_ps(px.blue, _mm256_mul_ps(open, g.blue)), _mm256_add_ps(px.alpha, _mm256_mul_ps(open, g.alpha))};
        if (!glow.gloom) {
            auto screen = [&](__m256 bc, __m256 gc) {
                return _mm256_add_ps(bc, _mm256_mul_ps(_mm256_mul_ps(intensity, gc), _mm256_sub_ps(one, bc)));
            };
            // min(1, x) gives x when x is not a number, as std::min(x, 1) does.
            lanes::store(o, {screen(b.red, g.red), screen(b.green, g.green), screen(b.blue, g.blue),
                             _mm256_min_ps(one, screen(b.alpha, g.alpha))});
            continue;
        }
        const __m256 here = straightLumaEight(b), around = straightLumaEight(g);
        const __m256 pulled = _mm256_and_ps(_mm256_cmp_ps(here, around, _CMP_GT_OQ),
                                            _mm256_cmp_ps(here, _mm256_setzero_ps(), _CMP_GT_OQ));
        const int lanes = _mm256_movemask_ps(pulled);
        __m256 k = one;
        if (lanes) {
            // max(0, x) is std::max(x, 0) (x itself when it is not a number).
            alignas(32) float ratio[8], power[8];
            _mm256_store_ps(ratio, _mm256_div_ps(_mm256_max_ps(_mm256_setzero_ps(), around), here));
            _mm256_store_ps(power, one);
            for (int l = 0; l < 8; ++l)
                if (lanes & (1 << l)) power[l] = std::pow(ratio[l], glow.intensity);
            k = _mm256_load_ps(power);
        }
        lanes::store(o, {_mm256_mul_ps(b.red, k), _mm256_mul_ps(b.green, k), _mm256_mul_ps(b.blue, k), b.alpha});
    }
    // The plain code after the lanes must not find their upper halves in use.
    _mm256_zeroupper();
    for (; i < row.count; ++i, p += 4, q += 4, o += 4) {
        float b[4];
        backdrop(glow.under, p, q, b);
        glow.gloom ? gloomPixel(b, q, glow.intensity, o) : bloomPixel(b, q, glow.intensity, o);
    }
}

#pragma GCC pop_options

using lanes::processorHasAVX2;
#endif

}  // namespace

void glowRowPlain(const Glow& glow, const float* q, const PixelRow& row) {
    const float* p = row.inputs[0];
    float* o = row.output;
    for (int i = 0; i < row.count; ++i, p += 4, q += 4, o += 4) {
        float b[4];
        backdrop(glow.under, p, q, b);
        glow.gloom ? gloomPixel(b, q, glow.intensity, o) : bloomPixel(b, q, glow.intensity, o);
    }
}

void glowRow(const Glow& glow, const float* blur, const PixelRow& row) {
#ifdef CI_GLOW_AVX2
    static const bool vector = processorHasAVX2();
    if (vector) return glowRowEight(glow, blur, row);
#endif
    glowRowPlain(glow, blur, row);
}

}  // namespace designed

void declareGlowFilters(FilterList& list) {
    list.push_back({"CIBloom", "A soft glow: the blurred picture screened over it.",
                    glowParameters("Strength of the glow; past 1 it overexposes."), ExtentRule::GrowsByReach,
                    [](const Filter& f) { return glow(f, false); }});
    list.push_back({"CIGloom", "Dulls highlights: pixels brighter than their surroundings are pulled toward them.",
                    glowParameters("Strength of the dulling; the pull goes as a power of this."),
                    ExtentRule::GrowsByReach, [](const Filter& f) { return glow(f, true); }});
}

}  // namespace ci
