// Toned black and white: the picture's luminance carried by one colour, from
// black through the colour to white, so that every tone keeps its luminance.

#include <algorithm>

#include "platform/coreimage/ColorMath.h"
#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/designed/Families.h"

namespace ci {

namespace {

// Sepia of our own: a warm brown of middle luminance.
const Color kSepia{0.66, 0.5, 0.33, 1};

Parameter inputImage() { return imageParameter("inputImage", "The image to tone."); }

// Luminance y below the tint's own is the tint darkened; above, the tint
// mixed toward white. Both keep y as the result's luminance. Intensity
// mixes the toned picture with the original (past 1 it pushes further).
Image toned(const Image& in, const Color& tint, float intensity) {
    const float t[3] = {srgbToLinear(static_cast<float>(std::clamp(tint.r, 0.0, 1.0))),
                        srgbToLinear(static_cast<float>(std::clamp(tint.g, 0.0, 1.0))),
                        srgbToLinear(static_cast<float>(std::clamp(tint.b, 0.0, 1.0)))};
    const float ty = luma709(t[0], t[1], t[2]);
    return colorKernel(in, [t0 = t[0], t1 = t[1], t2 = t[2], ty, intensity](float* c) {
        const float tint[3] = {t0, t1, t2};
        float y = std::max(luma709(c[0], c[1], c[2]), 0.0f);
        float m[3];
        for (int i = 0; i < 3; ++i) {
            if (ty <= 1e-6f) m[i] = y;  // a black tint has no colour to carry
            else if (y <= ty || ty >= 1) m[i] = tint[i] * (y / ty);
            else m[i] = tint[i] + (1 - tint[i]) * ((y - ty) / (1 - ty));
        }
        for (int i = 0; i < 3; ++i) c[i] += intensity * (m[i] - c[i]);
    });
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

}  // namespace ci
