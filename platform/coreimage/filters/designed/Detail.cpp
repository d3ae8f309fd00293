// Detail: sharpening and noise reduction, both on encoded luma only, so that
// colours keep their hue and no coloured fringes appear.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/designed/BlurredField.h"
#include "platform/coreimage/filters/designed/Families.h"
#include "platform/coreimage/filters/designed/Luma.h"
#include "platform/coreimage/filters/designed/NoiseReduction.h"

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
                               designed::sharpenRow(sharpness, around.data(), row);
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
std::optional<Image> noiseReduction(const Filter& f) {
    Image in = *f.image("inputImage");
    const float level = static_cast<float>(f.number("inputNoiseLevel"));
    const float sharpness = static_cast<float>(f.number("inputSharpness"));
    if ((level == 0 && sharpness == 0) || in.isInfinite()) return in;
    const auto bilateral = std::make_shared<const designed::Bilateral>(level, sharpness);
    constexpr int reach = designed::Bilateral::kReach;
    return kernelImage(in.extent(), {{in, [](const PixelRect& out) { return out.outset(reach); }}},
                       [bilateral](std::span<const vips::VImage> px, const PixelRect& region) {
                           return mapTiles(px[0], region, reach,
                                           [bilateral](const PixelTile& t) { designed::bilateralTile(*bilateral, t); });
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
