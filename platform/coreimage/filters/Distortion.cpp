// Distortions: pixels are sampled from moved places, bilinearly.

#include <cmath>

#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/Families.h"
#include "platform/coreimage/filters/PlaceSampling.h"

namespace ci {

namespace {

// Inside the radius a pixel shows the input from nearer the centre (scale > 0,
// a bulge) or farther out (scale < 0, a pinch): the place is scaled about the
// centre by (1 - scale (1 - d / radius))^2, which is 1 at the rim, so the edge
// of the bump is seamless.
std::optional<Image> bumpDistortion(const Filter& f) {
    Image in = *f.image("inputImage");
    const Vector centre = f.vector("inputCenter");
    const double radius = f.number("inputRadius"), scale = f.number("inputScale");
    if (radius <= 0 || scale == 0) return in;

    // How far out a pinch can reach: (1 + |scale|)^2 of the radius at most.
    const double reach = radius * (1 + std::fabs(scale)) * (1 + std::fabs(scale));
    const PixelRect inputPixels = PixelRect::enclosing(in.extent());
    const PixelRect bump = PixelRect::enclosing(cg::Rect(centre.x - reach, centre.y - reach, 2 * reach, 2 * reach));
    auto roiOf = [=](const PixelRect& out) { return out.unionWith(bump).outset(1).intersection(inputPixels); };

    return kernelImage(in.extent(), {{in, roiOf}}, [=](std::span<const vips::VImage> px, const PixelRect& region) {
        PixelRect roi = roiOf(region);
        if (roi.isEmpty()) return transparentPixels(region);
        // Places count from the top-left corner of the input's pixels, which cover roi.
        const detail::Bump shape{centre.x, centre.y, radius, scale, roi.x, roi.maxY()};
        const int left = region.x, top = region.maxY();
        return detail::sampledAt(px[0], region.width, region.height,
                                 [shape, left, top](float* places, int count, int column, int row) {
                                     detail::bumpPlaces(shape, places, count, left + column, top - row - 0.5);
                                 });
    });
}

}  // namespace

void declareDistortionFilters(FilterList& list) {
    list.push_back({"CIBumpDistortion",
                    "A convex (scale above 0) or concave (below 0) bump about a centre.",
                    {imageParameter("inputImage", "The image to distort."),
                     vectorParameter("inputCenter", {150, 150}, "Centre of the bump."),
                     numberParameter("inputRadius", 300, {.minimum = 0, .sliderMinimum = 0, .sliderMaximum = 600},
                                     "Radius of the bump in pixels."),
                     numberParameter("inputScale", 0.5, {.sliderMinimum = -1, .sliderMaximum = 1},
                                     "Strength: 0 leaves the image as it is.")},
                    ExtentRule::Input,
                    bumpDistortion});
}

}  // namespace ci
