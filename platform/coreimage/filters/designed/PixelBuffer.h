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
    void fill(const vips::VImage& pixels) {
        const std::size_t bytes = static_cast<std::size_t>(rect.width) * rect.height * 4 * sizeof(float);
        VipsImage* target =
            vips_image_new_from_memory(storage_.get(), bytes, rect.width, rect.height, 4, VIPS_FORMAT_FLOAT);
        vips::VImage source = pixels.format() == VIPS_FORMAT_FLOAT ? pixels : pixels.cast(VIPS_FORMAT_FLOAT);
        const int failed = target ? vips_image_write(source.get_image(), target) : -1;
        if (target) g_object_unref(target);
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
