#pragma once
// Pixels computed once into memory, for kernels that read them at places a
// tile of the output does not bound (zooms, cells of any size).

#include <cstddef>
#include <memory>

#include <vips/vips8>

#include "platform/coreimage/Kernel.h"

namespace ci::designed {

class PixelBuffer {
public:
    // Room for the pixels of `r`, not yet written.
    explicit PixelBuffer(const PixelRect& r)
        : rect(r), storage_(new float[static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height) * 4]) {}
    // `pixels` (4 float bands) cover `r`; they are computed here.
    PixelBuffer(const vips::VImage& pixels, const PixelRect& r) : PixelBuffer(r) { fill(pixels); }

    // Computes `pixels` (4 float bands covering `rect`) into the buffer, on
    // libvips' workers. Passes that alternate between two buffers reuse them.
    // libvips' own write to memory has the source make each tile in a buffer
    // of its own and copies it across: here the source writes its tiles
    // straight into this buffer.
    void fill(const vips::VImage& pixels) {
        const std::size_t bytes = static_cast<std::size_t>(rect.width) * rect.height * 4 * sizeof(float);
        vips::VImage source = pixels.format() == VIPS_FORMAT_FLOAT ? pixels : pixels.cast(VIPS_FORMAT_FLOAT);
        VipsImage* target =
            vips_image_new_from_memory(storage_.get(), bytes, rect.width, rect.height, 4, VIPS_FORMAT_FLOAT);
        if (!target) throw vips::VError();
        // The buffer takes the source's header: it must be the buffer's shape.
        if (source.width() != rect.width || source.height() != rect.height || source.bands() != 4) {
            g_object_unref(target);
            throw vips::VError("coreimage: pixels of the wrong shape for their buffer");
        }
        const int failed =
            vips_image_pipelinev(target, VIPS_DEMAND_STYLE_SMALLTILE, source.get_image(), nullptr) ||
            vips_image_generate(target, vips_start_one, writeInPlace, vips_stop_one, source.get_image(), nullptr);
        g_object_unref(target);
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
    // A tile of the buffer: the source's sequence computes into the memory the tile is attached to.
    static int writeInPlace(VipsRegion* out, void* seq, void*, void*, gboolean*) {
        return vips_region_prepare_to(static_cast<VipsRegion*>(seq), out, &out->valid, out->valid.left, out->valid.top);
    }

    std::unique_ptr<float[]> storage_;
};

}  // namespace ci::designed
