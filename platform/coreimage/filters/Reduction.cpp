// Reductions: filters whose output is one pixel computed from an area.

#include <array>
#include <vector>

#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/RowGenerator.h"
#include "platform/coreimage/filters/Families.h"
#include "platform/image/SchedulingPolicy.h"

namespace ci {

namespace {

// The mean of each of the 4 float bands. Each tile's sums are kept apart and
// added in the tiles' order, so the mean does not depend on which thread
// took which tile.
std::vector<double> meanOf(const vips::VImage& pixels) {
    vips::VImage in = pixels.format() == VIPS_FORMAT_FLOAT ? pixels : pixels.cast(VIPS_FORMAT_FLOAT);
    const long count = static_cast<long>(in.width()) * in.height();
    std::vector<std::array<double, 4>> sums(static_cast<std::size_t>(detail::tileCount(in)), {0, 0, 0, 0});
    detail::computeTiles(in, count > img::policy::kPixelsWorthAThread,
                         [&](int tile, const VipsRect& rect, int, const void* row) {
                             std::array<double, 4>& sum = sums[static_cast<std::size_t>(tile)];
                             const auto* p = static_cast<const float*>(row);
                             for (int x = 0; x < rect.width; ++x, p += 4)
                                 for (int band = 0; band < 4; ++band) sum[static_cast<std::size_t>(band)] += p[band];
                         });
    std::vector<double> mean(4, 0.0);
    for (const auto& sum : sums)
        for (int band = 0; band < 4; ++band)
            mean[static_cast<std::size_t>(band)] += sum[static_cast<std::size_t>(band)];
    for (double& m : mean) m /= static_cast<double>(count);
    return mean;
}

// The mean of the premultiplied pixels over the extent vector (x, y, width,
// height); parts outside the image count as transparent.
std::optional<Image> areaAverage(const Filter& f) {
    Image in = *f.image("inputImage");
    Vector e = f.vector("inputExtent");
    PixelRect area = PixelRect::enclosing(cg::Rect(e.x, e.y, e.z, e.w));
    if (area.isEmpty()) return std::nullopt;
    cg::Rect out(area.x, area.y, 1, 1);
    return kernelImage(out, {{in, [area](const PixelRect&) { return area; }}},
                       [](std::span<const vips::VImage> px, const PixelRect& region) {
                           const std::vector<double> mean = meanOf(px[0]);
                           return filledPixels(region, {mean[0], mean[1], mean[2], mean[3]});
                       });
}

}  // namespace

void declareReductionFilters(FilterList& list) {
    list.push_back({"CIAreaAverage",
                    "One pixel: the average colour of an area.",
                    {imageParameter("inputImage", "The image to average."),
                     vectorParameter("inputExtent", {0, 0, 640, 80}, "The area: x, y, width, height.")},
                    ExtentRule::Parameter,
                    areaAverage});
}

}  // namespace ci
