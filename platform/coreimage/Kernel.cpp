#include "platform/coreimage/Kernel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/coreimage/RenderPass.h"
#include "platform/coreimage/RowGenerator.h"
#include "platform/foundation/Log.h"
#include "platform/image/SchedulingPolicy.h"
#include "platform/image/Workers.h"

namespace ci {

namespace {

// Far beyond any bitmap, small enough that sums of two never overflow an int.
constexpr double kLargestCoordinate = 1 << 28;

// Edges within this of a whole pixel are taken as on it: arithmetic on
// extents (scales, sums) leaves such crumbs, and they must not add a pixel.
constexpr double kPixelSlack = 1e-6;

int clampedFloor(double v) {
    return static_cast<int>(std::floor(std::clamp(v + kPixelSlack, -kLargestCoordinate, kLargestCoordinate)));
}
int clampedCeil(double v) {
    return static_cast<int>(std::ceil(std::clamp(v - kPixelSlack, -kLargestCoordinate, kLargestCoordinate)));
}

class KernelNode final : public ImageNode {
public:
    KernelNode(const cg::Rect& extent, std::vector<KernelInput> inputs, RegionKernel kernel)
        : extent_(PixelRect::enclosing(extent)), inputs_(std::move(inputs)), kernel_(std::move(kernel)) {}

    vips::VImage pixels(const PixelRect& region, RenderPass& pass) const override {
        PixelRect inside = region.intersection(extent_);
        if (inside.isEmpty()) return transparentPixels(region);
        std::vector<vips::VImage> in;
        in.reserve(inputs_.size());
        for (const auto& input : inputs_) {
            PixelRect roi = input.regionOfInterest ? input.regionOfInterest(inside) : inside;
            // A kernel that reads nothing of an input gets one transparent pixel of it.
            in.push_back(roi.isEmpty() ? transparentPixels({inside.x, inside.y, 1, 1})
                                       : pixelsOf(input.image, roi, pass));
        }
        vips::VImage out = kernel_(in, inside);
        if (out.width() != inside.width || out.height() != inside.height || out.bands() != 4) {
            fnd::log("coreimage: a kernel made pixels of the wrong size; left transparent");
            return transparentPixels(region);
        }
        return placeInRegion(out.format() == VIPS_FORMAT_FLOAT ? out : out.cast(VIPS_FORMAT_FLOAT), inside, region);
    }

private:
    PixelRect extent_;
    std::vector<KernelInput> inputs_;
    RegionKernel kernel_;
};

}  // namespace

PixelRect PixelRect::intersection(const PixelRect& o) const {
    int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    int x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect PixelRect::unionWith(const PixelRect& o) const {
    if (isEmpty()) return o;
    if (o.isEmpty()) return *this;
    int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    int x1 = std::max(maxX(), o.maxX()), y1 = std::max(maxY(), o.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect PixelRect::enclosing(const cg::Rect& rect) {
    if (rect.isEmpty()) return {};
    int x0 = clampedFloor(rect.minX()), y0 = clampedFloor(rect.minY());
    int x1 = clampedCeil(rect.maxX()), y1 = clampedCeil(rect.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

vips::VImage RenderPass::pixels(const ImageNode& node, const PixelRect& region) {
    Key key{&node, region.x, region.y, region.width, region.height};
    if (auto it = built_.find(key); it != built_.end()) return it->second;
    vips::VImage px = node.pixels(region, *this);
    built_.emplace(key, px);
    return px;
}

vips::VImage pixelsOf(const Image& image, const PixelRect& region, RenderPass& pass) {
    return pass.pixels(*image.node(), region);
}

Image kernelImage(const cg::Rect& extent, std::vector<KernelInput> inputs, RegionKernel kernel) {
    return Image(std::make_shared<KernelNode>(extent, std::move(inputs), std::move(kernel)), extent);
}

vips::VImage mapRows(std::span<const vips::VImage> inputs, const PixelRect& region, RowFunction function) {
    std::vector<vips::VImage> in;
    in.reserve(inputs.size());
    for (const auto& i : inputs) in.push_back(i.format() == VIPS_FORMAT_FLOAT ? i : i.cast(VIPS_FORMAT_FLOAT));
    const int count = static_cast<int>(in.size());
    const int left = region.x, top = region.maxY() - 1;
    return detail::generateRows(in, region.width, region.height, 4, VIPS_FORMAT_FLOAT,
                                [function = std::move(function), count, left, top](const void* const* rawIn, void* out,
                                                                                   int n, int column, int row) {
                                    PixelRow r{
                                        {reinterpret_cast<const float* const*>(rawIn), static_cast<std::size_t>(count)},
                                        static_cast<float*>(out),
                                        n,
                                        left + column,
                                        top - row};
                                    function(r);
                                });
}

Image pointKernel(std::vector<Image> inputs, const cg::Rect& extent, RowFunction function) {
    std::vector<KernelInput> in;
    for (auto& image : inputs) in.push_back({std::move(image), {}});
    return kernelImage(extent, std::move(in),
                       [function = std::move(function)](std::span<const vips::VImage> px, const PixelRect& region) {
                           return mapRows(px, region, function);
                       });
}

vips::VImage mapTiles(const vips::VImage& input, const PixelRect& region, int reach, TileFunction function) {
    if (input.width() != region.width + 2 * reach || input.height() != region.height + 2 * reach)
        throw vips::VError("coreimage: a neighbourhood kernel's input does not cover its reach");
    return detail::generateTiles(
        input, {reach, reach, 1, 1},
        [function = std::move(function), reach](const float* in, std::ptrdiff_t inStride, float* out,
                                                std::ptrdiff_t outStride, int width, int height, int left, int top) {
            function(PixelTile{in, inStride, out, outStride, width, height, reach, left, top});
        });
}

vips::VImage inMemory(const vips::VImage& image, int fewestTiles) {
    const std::size_t row = VIPS_IMAGE_SIZEOF_LINE(image.get_image());
    const std::size_t pixelBytes = VIPS_IMAGE_SIZEOF_PEL(image.get_image());
    const std::size_t size = row * static_cast<std::size_t>(image.height());
    // Every byte is written by the tiles: no clearing first, and no second
    // copy for libvips, which frees the block when the image closes.
    auto* bytes = static_cast<std::uint8_t*>(g_try_malloc(size));
    if (!bytes) throw vips::VError("coreimage: no memory for an intermediate");
    try {
        // A copy does not depend on how the image is cut: a small one of
        // costly pixels (a blur's samples) is cut into enough tiles to share.
        detail::computeTiles(
            image, static_cast<long>(image.width()) * image.height() > img::policy::kPixelsWorthAThread,
            [&](int, const VipsRect& rect, int y, const void* pixels) {
                std::memcpy(
                    bytes + row * static_cast<std::size_t>(y) + pixelBytes * static_cast<std::size_t>(rect.left),
                    pixels, pixelBytes * static_cast<std::size_t>(rect.width));
            },
            fewestTiles > 0 ? fewestTiles : 2 * img::workerCount());
    } catch (...) {
        g_free(bytes);
        throw;
    }
    return adoptedBytes(bytes, size, image.width(), image.height(), image.bands(), image.format());
}

vips::VImage adoptedBytes(void* bytes, std::size_t size, int width, int height, int bands, VipsBandFormat format) {
    VipsImage* image = vips_image_new_from_memory(bytes, size, width, height, bands, format);
    if (!image) {
        g_free(bytes);
        throw vips::VError();
    }
    g_signal_connect(image, "postclose", G_CALLBACK(+[](VipsImage*, gpointer data) { g_free(data); }), bytes);
    return vips::VImage(image);
}

vips::VImage placeInRegion(const vips::VImage& image, const PixelRect& imageRect, const PixelRect& region) {
    if (imageRect == region) return image;
    return image.embed(imageRect.x - region.x, region.maxY() - imageRect.maxY(), region.width, region.height,
                       vips::VImage::option()->set("extend", VIPS_EXTEND_BLACK));
}

vips::VImage transparentPixels(const PixelRect& region) { return filledPixels(region, {0, 0, 0, 0}); }

// Generated here, not as libvips' black image cast and shifted: every
// operation takes libvips' global locks several times, and the cells of a
// grid, made side by side, waited on each other for them.
vips::VImage filledPixels(const PixelRect& region, const std::array<double, 4>& value) {
    // As libvips' linear step gives it: 0 x 1 + value, so a negative zero comes out positive.
    const std::array<float, 4> pixel = {static_cast<float>(value[0]) + 0.0f, static_cast<float>(value[1]) + 0.0f,
                                        static_cast<float>(value[2]) + 0.0f, static_cast<float>(value[3]) + 0.0f};
    const bool zero = pixel == std::array<float, 4>{0, 0, 0, 0};
    return detail::generateRows({}, std::max(region.width, 1), std::max(region.height, 1), 4, VIPS_FORMAT_FLOAT,
                                [pixel, zero](const void* const*, void* out, int count, int, int) {
                                    auto* row = static_cast<float*>(out);
                                    if (zero) {
                                        std::memset(row, 0, sizeof(float) * 4 * static_cast<std::size_t>(count));
                                        return;
                                    }
                                    for (int x = 0; x < count; ++x) std::memcpy(row + 4 * x, pixel.data(), 16);
                                });
}

vips::VImage pixelCentres(const PixelRect& region) {
    vips::VImage xy = vips::VImage::xyz(region.width, region.height);
    return xy.linear({1.0, -1.0}, {region.x + 0.5, region.maxY() - 0.5});
}

}  // namespace ci
