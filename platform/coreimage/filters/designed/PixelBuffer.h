#pragma once
// Pixels computed once into memory, for kernels that read them at places a
// tile of the output does not bound (zooms, cells of any size).

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include <vips/vips8>

#include "platform/coreimage/Kernel.h"
#include "platform/image/SchedulingPolicy.h"
#include "platform/image/Workers.h"

namespace ci::designed {

class PixelBuffer {
public:
    // Room for the pixels of `r`, not yet written.
    explicit PixelBuffer(const PixelRect& r)
        : rect(r), storage_(new float[static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height) * 4]) {}
    // `pixels` (4 float bands) cover `r`; they are computed here.
    PixelBuffer(const vips::VImage& pixels, const PixelRect& r) : PixelBuffer(r) { fill(pixels); }

    // Computes `pixels` (4 float bands covering `rect`) into the buffer.
    // Passes that alternate between two buffers reuse them.
    void fill(const vips::VImage& pixels) { fillPlaced(pixels, rect); }

    // Computes `pixels` (4 float bands covering `where`, inside `rect`) into
    // their place in the buffer, transparent around them, on the image
    // workers a tile each. The source writes its tiles straight into the
    // buffer: libvips' write to memory, and a picture embedded in a larger
    // one, would have each tile made in a buffer of its own and copied.
    void fillPlaced(const vips::VImage& pixels, const PixelRect& where) {
        const vips::VImage source = pixels.format() == VIPS_FORMAT_FLOAT ? pixels : pixels.cast(VIPS_FORMAT_FLOAT);
        if (source.width() != where.width || source.height() != where.height || source.bands() != 4 ||
            where.intersection(rect) != where)
            throw vips::VError("coreimage: pixels of the wrong shape for their buffer");
        const std::size_t rowFloats = static_cast<std::size_t>(rect.width) * 4;
        VipsImage* buffer = vips_image_new_from_memory(storage_.get(), rowFloats * rect.height * sizeof(float),
                                                       rect.width, rect.height, 4, VIPS_FORMAT_FLOAT);
        if (!buffer) throw vips::VError();
        // Where the source's first row and column fall (rows from the top).
        const int left = where.x - rect.x, top = rect.maxY() - where.maxY();
        const int tileWidth = std::min(where.width, img::policy::kWidestTile);
        const int tileHeight =
            std::clamp(img::policy::kTilePixels / tileWidth, img::policy::kShortestTile, img::policy::kTallestTile);
        const int across = (where.width + tileWidth - 1) / tileWidth;
        const int down = (rect.height + tileHeight - 1) / tileHeight;
        const std::size_t workers = static_cast<std::size_t>(std::max(1, img::workerCount()));
        std::vector<VipsRegion*> regions(workers, nullptr), places(workers, nullptr);
        std::atomic<bool> failed{false};
        img::inParallel(across * down, [&](int tile, int worker) {
            const int y0 = (tile / across) * tileHeight, y1 = std::min(rect.height, y0 + tileHeight);
            const int column = tile % across;
            // The first tile of a band of rows clears the band's margins.
            if (column == 0)
                for (int y = y0; y < y1; ++y) {
                    float* row = storage_.get() + static_cast<std::size_t>(y) * rowFloats;
                    if (y < top || y >= top + where.height) {
                        std::memset(row, 0, rowFloats * sizeof(float));
                        continue;
                    }
                    std::memset(row, 0, static_cast<std::size_t>(left) * 4 * sizeof(float));
                    const std::size_t right = static_cast<std::size_t>(left + where.width) * 4;
                    std::memset(row + right, 0, (rowFloats - right) * sizeof(float));
                }
            const int s0 = std::max(y0, top) - top, s1 = std::min(y1, top + where.height) - top;
            if (s0 >= s1) return;
            VipsRegion*& region = regions[static_cast<std::size_t>(worker)];
            VipsRegion*& place = places[static_cast<std::size_t>(worker)];
            if (!region) region = vips_region_new(source.get_image());
            if (!place) place = vips_region_new(buffer);
            VipsRect from{column * tileWidth, s0, std::min(tileWidth, where.width - column * tileWidth), s1 - s0};
            VipsRect there{left + from.left, top + s0, from.width, from.height};
            if (!region || !place || vips_region_image(place, &there) ||
                vips_region_prepare_to(region, place, &from, there.left, there.top))
                failed = true;
        });
        for (std::size_t w = 0; w < workers; ++w) {
            if (regions[w]) g_object_unref(regions[w]);
            if (places[w]) g_object_unref(places[w]);
        }
        g_object_unref(buffer);
        if (failed) throw vips::VError();
    }

    // The pixel whose bottom-left corner is (x, y), inside `rect`.
    const float* at(int x, int y) const {
        return storage_.get() + (static_cast<std::size_t>(rect.maxY() - 1 - y) * rect.width + (x - rect.x)) * 4;
    }
    // Row `row` (0 at the top), column `column` (0 at the left).
    const float* atStored(int column, int row) const {
        return storage_.get() + (static_cast<std::size_t>(row) * rect.width + column) * 4;
    }
    // Row `row` (0 at the top), for a pass writing the buffer row by row.
    float* storedRow(int row) { return storage_.get() + static_cast<std::size_t>(row) * rect.width * 4; }

    const PixelRect rect;

private:
    std::unique_ptr<float[]> storage_;
};

}  // namespace ci::designed
