// Detail: sharpening and noise reduction, both on encoded luma only, so that
// colours keep their hue and no coloured fringes appear.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/designed/BlurredField.h"
#include "platform/coreimage/filters/designed/Families.h"
#include "platform/coreimage/filters/designed/Luma.h"

namespace ci {

namespace {

using designed::BlurredField;

Parameter inputImage() { return imageParameter("inputImage", "The image to treat."); }

// --- CISharpenLuminance ------------------------------------------------------

// Unsharp mask: luma moves away from its Gaussian blur by sharpness times
// the difference. Past the documented range the halos only grow.
std::optional<Image> sharpenLuminance(const Filter& f) {
    Image in = *f.image("inputImage");
    const float sharpness = static_cast<float>(f.number("inputSharpness"));
    const double radius = f.number("inputRadius");
    if (sharpness == 0 || radius <= 0 || in.isInfinite()) return in;
    const PixelRect whole = PixelRect::enclosing(in.extent());
    return kernelImage(in.extent(), {{in, [whole](const PixelRect&) { return whole; }}},
                       [=](std::span<const vips::VImage> px, const PixelRect& region) {
                           auto blur = BlurredField::make(designed::encodedLuma(px[0]), whole, radius);
                           vips::VImage here[] = {placeInRegion(px[0], whole, region)};
                           return mapRows(here, region, [blur, sharpness](const PixelRow& row) {
                               std::vector<float> around(static_cast<std::size_t>(row.count));
                               blur->sampleRow(row.x, row.y, row.count, around.data());
                               const float* p = row.inputs[0];
                               float* o = row.output;
                               for (int i = 0; i < row.count; ++i, p += 4, o += 4) {
                                   float l = fastLinearToSRGB(designed::straightLuma(p));
                                   float sharp = l + sharpness * (l - around[static_cast<std::size_t>(i)]);
                                   designed::withLuma(p, fastSRGBToLinear(sharp), o);
                               }
                           });
                       });
}

// --- CINoiseReduction --------------------------------------------------------

// A 5 x 5 bilateral filter on encoded luma: neighbours count by distance and
// by how close their luma is, within about the noise level, so grain within
// that level melts while edges stay. Sharpness then pushes each pixel away
// from the plain (distance-only) mean: where the bilateral kept an edge that
// sharpens it, where it smoothed grain the two agree and nothing is added.
// Transparent neighbours do not count.
constexpr int kReach = 2;
constexpr int kRangeSteps = 1024;
constexpr float kRangeLimit = 16;  // e^-16: the rest weighs nothing

struct RangeWeights {
    std::array<float, kRangeSteps + 1> table{};
    RangeWeights() {
        for (int i = 0; i <= kRangeSteps; ++i)
            table[static_cast<std::size_t>(i)] = std::exp(-kRangeLimit * i / kRangeSteps);
    }
    float operator()(float t) const {
        return t >= kRangeLimit ? 0.0f : table[static_cast<std::size_t>(t * (kRangeSteps / kRangeLimit))];
    }
};

std::optional<Image> noiseReduction(const Filter& f) {
    Image in = *f.image("inputImage");
    const float level = static_cast<float>(f.number("inputNoiseLevel"));
    const float sharpness = static_cast<float>(f.number("inputSharpness"));
    if ((level == 0 && sharpness == 0) || in.isInfinite()) return in;
    const float rangeScale = level > 0 ? 1 / (2 * level * level) : 1e30f;
    std::array<float, (2 * kReach + 1) * (2 * kReach + 1)> spatial{};
    for (int dy = -kReach; dy <= kReach; ++dy)
        for (int dx = -kReach; dx <= kReach; ++dx)
            spatial[static_cast<std::size_t>((dy + kReach) * (2 * kReach + 1) + dx + kReach)] =
                std::exp(-(dx * dx + dy * dy) / 2.0f);
    static const RangeWeights rangeWeight;

    auto tile = [=](const PixelTile& t) {
        const int w = t.width + 2 * kReach, h = t.height + 2 * kReach;
        std::vector<float> luma(static_cast<std::size_t>(w) * h), alpha(luma.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float* p = t.input + y * t.inputStride + x * 4;
                luma[static_cast<std::size_t>(y * w + x)] = fastLinearToSRGB(designed::straightLuma(p));
                alpha[static_cast<std::size_t>(y * w + x)] = std::clamp(p[3], 0.0f, 1.0f);
            }
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) {
                const std::size_t centre = static_cast<std::size_t>((y + kReach) * w + x + kReach);
                const float l = luma[centre];
                float sum = 0, weight = 0, plainSum = 0, plainWeight = 0;
                std::size_t k = 0;
                for (int dy = -kReach; dy <= kReach; ++dy) {
                    for (int dx = -kReach; dx <= kReach; ++dx, ++k) {
                        const std::size_t n =
                            static_cast<std::size_t>(static_cast<std::ptrdiff_t>(centre) + dy * w + dx);
                        float ws = spatial[k] * alpha[n], d = luma[n] - l;
                        float wr = ws * rangeWeight(d * d * rangeScale);
                        sum += wr * luma[n];
                        weight += wr;
                        plainSum += ws * luma[n];
                        plainWeight += ws;
                    }
                }
                float smooth = weight > 0 ? sum / weight : l;
                float plain = plainWeight > 0 ? plainSum / plainWeight : l;
                float result = smooth + sharpness * (smooth - plain);
                const float* p = t.input + (y + kReach) * t.inputStride + (x + kReach) * 4;
                designed::withLuma(p, fastSRGBToLinear(result), t.output + y * t.outputStride + x * 4);
            }
    };
    return kernelImage(in.extent(), {{in, [](const PixelRect& out) { return out.outset(kReach); }}},
                       [tile](std::span<const vips::VImage> px, const PixelRect& region) {
                           return mapTiles(px[0], region, kReach, tile);
                       });
}

}  // namespace

void declareDetailFilters(FilterList& list) {
    list.push_back({"CISharpenLuminance",
                    "Sharpens the luma of the picture by unsharp masking.",
                    {inputImage(),
                     numberParameter("inputSharpness", 0.4, {.sliderMinimum = 0, .sliderMaximum = 2},
                                     "How far luma moves away from its blur; 0 leaves the picture."),
                     numberParameter("inputRadius", 1.69, {.minimum = 0, .sliderMinimum = 0, .sliderMaximum = 20},
                                     "Standard deviation of the blur in pixels: the width of the halos.")},
                    ExtentRule::Input,
                    sharpenLuminance});
    list.push_back({"CINoiseReduction",
                    "Smooths grain below a noise level while keeping edges, then sharpens the edges.",
                    {inputImage(),
                     numberParameter("inputNoiseLevel", 0.02, {.minimum = 0, .sliderMinimum = 0, .sliderMaximum = 0.1},
                                     "Luma differences (encoded, 0 to 1) treated as grain."),
                     numberParameter("inputSharpness", 0.4, {.sliderMinimum = 0, .sliderMaximum = 2},
                                     "How much the kept edges are sharpened.")},
                    ExtentRule::Input,
                    noiseReduction});
}

}  // namespace ci
