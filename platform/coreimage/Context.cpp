#include "platform/coreimage/Context.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include <sys/mman.h>

#include "platform/coreimage/ByteRows.h"
#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/RenderPass.h"
#include "platform/coreimage/RowGenerator.h"
#include "platform/foundation/Log.h"
#include "platform/image/SchedulingPolicy.h"
#include "platform/image/Workers.h"

namespace ci {

namespace {

// Half the last-level cache of a current desktop or server processor.
constexpr std::size_t kStreamedBitmapBytes = std::size_t{16} << 20;

// Room for a bitmap of `size` bytes. Memory the process has not touched yet
// costs a page fault a page on first use, most of the cost of a fresh large
// buffer; the vector clears it on one thread, so when shared the workers
// fault its pages in first, a slice each. Nothing changes where the kernel
// has no such request (the clearing faults them as before).
std::vector<std::uint8_t> bitmapBuffer(std::size_t size, bool shared) {
    std::vector<std::uint8_t> pixels;
#ifdef MADV_POPULATE_WRITE
    if (shared) {
        pixels.reserve(size);
        constexpr std::uintptr_t kPage = 4096, kSlice = std::uintptr_t{1} << 22;
        const auto begin = reinterpret_cast<std::uintptr_t>(pixels.data());
        const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1), end = (begin + size) & ~(kPage - 1);
        if (first < end)
            img::inParallel(static_cast<int>((end - first + kSlice - 1) / kSlice), [&](int slice, int) {
                const std::uintptr_t from = first + static_cast<std::uintptr_t>(slice) * kSlice;
                madvise(reinterpret_cast<void*>(from), std::min(kSlice, end - from), MADV_POPULATE_WRITE);
            });
    }
#endif
    pixels.resize(size);
    return pixels;
}

// The image's pixels encoded into `rgba` (its size) tile by tile, each row
// straight from the tile that computed it.
void renderTiles(const vips::VImage& pixels, std::vector<std::uint8_t>& rgba, bool shared) {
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
        std::vector<std::uint8_t> rgba =
            bitmapBuffer(static_cast<std::size_t>(region.width) * region.height * 4, shared);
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
