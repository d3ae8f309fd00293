// Glows over a blurred copy of the picture. Bloom screens the blur over the
// picture, so light spreads into its surroundings; gloom pulls every pixel
// brighter than its surroundings down toward them, dulling the highlights.
// Both lay the blur behind the picture as well, so the extent grows like a
// Gaussian blur of the same radius.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/designed/BlurredField.h"
#include "platform/coreimage/filters/designed/Families.h"

namespace ci {

namespace {

using designed::BlurredField;

// What a glow pixel is made of: the picture p, the blur g behind it (already
// laid under p where p is not opaque: the backdrop b), and the intensity.
using GlowFunction = void (*)(const float* backdrop, const float* blur, float intensity, float* out);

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

std::optional<Image> glow(const Filter& f, GlowFunction pixel) {
    Image in = *f.image("inputImage");
    const double sigma = f.number("inputRadius");
    const float intensity = static_cast<float>(f.number("inputIntensity"));
    if (sigma <= 0 || intensity == 0 || in.isInfinite()) return in;
    const int reach = static_cast<int>(std::ceil(3 * sigma));
    const PixelRect whole = PixelRect::enclosing(in.extent());
    const PixelRect outer = whole.outset(reach + 2);
    const float under = std::min(intensity, 1.0f);
    return kernelImage(in.extent().insetBy(-reach, -reach), {{in, [whole](const PixelRect&) { return whole; }}},
                       [=](std::span<const vips::VImage> px, const PixelRect& region) {
                           auto blur = BlurredField::make(placeInRegion(px[0], whole, outer), outer, sigma);
                           vips::VImage here[] = {placeInRegion(px[0], whole, region)};
                           return mapRows(here, region, [=](const PixelRow& row) {
                               std::vector<float> g(static_cast<std::size_t>(row.count) * 4);
                               blur->sampleRow(row.x, row.y, row.count, g.data());
                               const float* p = row.inputs[0];
                               const float* q = g.data();
                               float* o = row.output;
                               for (int i = 0; i < row.count; ++i, p += 4, q += 4, o += 4) {
                                   float b[4];
                                   float open = under * (1 - p[3]);
                                   for (int c = 0; c < 4; ++c) b[c] = p[c] + open * q[c];
                                   pixel(b, q, intensity, o);
                               }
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

void declareGlowFilters(FilterList& list) {
    list.push_back({"CIBloom", "A soft glow: the blurred picture screened over it.",
                    glowParameters("Strength of the glow; past 1 it overexposes."), ExtentRule::GrowsByReach,
                    [](const Filter& f) { return glow(f, bloomPixel); }});
    list.push_back({"CIGloom", "Dulls highlights: pixels brighter than their surroundings are pulled toward them.",
                    glowParameters("Strength of the dulling; the pull goes as a power of this."),
                    ExtentRule::GrowsByReach, [](const Filter& f) { return glow(f, gloomPixel); }});
}

}  // namespace ci
