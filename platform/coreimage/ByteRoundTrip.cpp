#include "platform/coreimage/ByteRoundTrip.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/coreimage/ByteRows.h"
#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/RowGenerator.h"

namespace ci {

namespace {

// Pixel (x, y) is the rendered region's pixel (x, y) moved by the region's origin.
class ByteRoundTripNode final : public ImageNode {
public:
    ByteRoundTripNode(Image rendered, const PixelRect& region) : rendered_(std::move(rendered)), region_(region) {}

    PixelRect extent() const { return {0, 0, region_.width, region_.height}; }

    vips::VImage pixels(const PixelRect& region, RenderPass& pass) const override {
        const PixelRect inside = region.intersection(extent());
        if (inside.isEmpty()) return transparentPixels(region);
        vips::VImage in[] = {
            pixelsOf(rendered_, {inside.x + region_.x, inside.y + region_.y, inside.width, inside.height}, pass)};
        vips::VImage bytesReadBack = detail::generateRows(
            in, inside.width, inside.height, 4, VIPS_FORMAT_FLOAT,
            [](const void* const* rawIn, void* rawOut, int count, int, int) {
                detail::roundTripRow(static_cast<const float*>(rawIn[0]), static_cast<float*>(rawOut), count);
            });
        return placeInRegion(bytesReadBack, inside, region);
    }

private:
    Image rendered_;
    PixelRect region_;
};

}  // namespace

std::optional<Image> byteRoundTrip(const Image& image) {
    if (image.isInfinite()) return std::nullopt;
    const PixelRect region = PixelRect::enclosing(image.extent());
    if (region.isEmpty()) return std::nullopt;
    auto node = std::make_shared<ByteRoundTripNode>(image, region);
    const PixelRect extent = node->extent();
    return Image(std::move(node), extent.rect());
}

}  // namespace ci
