#include "platform/coreimage/Context.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/coreimage/ByteRows.h"
#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/RenderPass.h"
#include "platform/coreimage/RowGenerator.h"
#include "platform/foundation/Log.h"
#include "platform/image/PixelBuffers.h"
#include "platform/image/SchedulingPolicy.h"

namespace ci {

namespace {

// Half the last-level cache of a current desktop or server processor.
constexpr std::size_t kStreamedBitmapBytes = std::size_t{16} << 20;

// The image's pixels encoded into `rgba` (its size) tile by tile, each row
// straight from the tile that computed it.
void renderTiles(const vips::VImage& pixels, img::PixelBytes& rgba, bool shared) {
    const std::size_t row = static_cast<std::size_t>(pixels.width()) * 4;
    // A large bitmap is read again only after the whole render, long out of
    // the caches by then.
    const bool streamed = rgba.size() > kStreamedBitmapBytes;
    detail::computeTiles(pixels, shared, [&](int, const VipsRect& rect, int y, const void* floats) {
        detail::encodeRow(static_cast<const float*>(floats),
                          &rgba[static_cast<std::size_t>(y) * row + static_cast<std::size_t>(rect.left) * 4],
                          rect.width, streamed);
    });
}

}  // namespace

std::optional<img::Image> Context::render(const Image& image) const {
    if (image.isInfinite()) {
        fnd::log("coreimage: an image without bounds needs a rect to render");
        return std::nullopt;
    }
    return render(image, image.extent());
}

std::optional<img::Image> Context::render(const Image& image, const cg::Rect& rect) const {
    PixelRect region = PixelRect::enclosing(rect);
    if (region.isEmpty() || isInfinite(rect)) return std::nullopt;
    img::ensureVips();
    try {
        RenderPass pass;
        vips::VImage pixels = pixelsOf(image, region, pass);
        if (pixels.format() != VIPS_FORMAT_FLOAT) pixels = pixels.cast(VIPS_FORMAT_FLOAT);
        const bool shared = static_cast<long>(region.width) * region.height > img::policy::kPixelsWorthAThread;
        const std::size_t size = static_cast<std::size_t>(region.width) * region.height * 4;
        // Every byte is written by the tiles. A small render runs on the calling thread alone.
        img::PixelBytes rgba = shared ? img::unclearedBytes(size) : img::PixelBytes(size);
        // Our own workers take the tiles: libvips' pool would start and
        // stop its threads for every render.
        renderTiles(pixels, rgba, shared);
        return img::Image::fromRGBA(region.width, region.height, std::move(rgba));
    } catch (const std::exception& e) {
        fnd::log(std::string("coreimage: render failed: ") + e.what());
        vips_error_clear();
        return std::nullopt;
    }
}

}  // namespace ci
