#include "treatments/TextureStretch.h"

#include <pixman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/graphics/BandedImageDraw.h"
#include "platform/graphics/RowBands.h"
#include "platform/image/PixelBuffers.h"

namespace treatments {

namespace {

bool opaque(const img::Bitmap& bitmap) {
    for (std::size_t i = 3; i < bitmap.rgba.size(); i += 4)
        if (bitmap.rgba[i] != 255) return false;
    return true;
}

}  // namespace

std::optional<img::Image> stretchedInBands(const img::Image& texture, int width, int height) {
    if (!texture.hasBitmap() || texture.orientation() != img::Orientation::Up || texture.scale() != 1.0)
        return std::nullopt;
    const img::Bitmap& source = *texture.bitmap();
    if (source.width <= 0 || source.height <= 0 || width < source.width || height < source.height ||
        (width == source.width && height == source.height) || !opaque(source))
        return std::nullopt;
    // Device pixels -> texture pixels, as the canvas samples the whole draw.
    cairo_matrix_t stretch;
    cairo_matrix_init_scale(&stretch, static_cast<double>(source.width) / width,
                            static_cast<double>(source.height) / height);
    const std::optional<cg::PixmanSampling> sampling = cg::pixmanSampling(stretch, {0, 0, width, height});
    if (!sampling) return std::nullopt;
    const pixman_transform_t& transform = sampling->transform;
    img::PixelBytes out = img::unclearedBytes(static_cast<std::size_t>(width) * height * 4);
    const int sourceStride = source.width * 4, stride = width * 4;
    std::atomic<bool> failed = false;  // set by any band
    // Straight RGBA bytes in both: every channel is sampled alike, and an
    // opaque picture is its own premultiplied form.
    cg::inRowBands(0, height, width, [&](int first, int end) {
        pixman_image_t* src = pixman_image_create_bits(
            PIXMAN_a8b8g8r8, source.width, source.height,
            const_cast<std::uint32_t*>(reinterpret_cast<const std::uint32_t*>(source.rgba.data())), sourceStride);
        pixman_image_t* dst = pixman_image_create_bits(
            PIXMAN_a8b8g8r8, width, end - first,
            reinterpret_cast<std::uint32_t*>(out.data() + static_cast<std::size_t>(first) * stride), stride);
        if (!src || !dst) {
            failed = true;
        } else {
            pixman_image_set_transform(src, &transform);
            pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
            pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
            pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, first, 0, 0, 0, 0, width, end - first);
        }
        if (src) pixman_image_unref(src);
        if (dst) pixman_image_unref(dst);
    });
    if (failed) return std::nullopt;
    return img::Image::fromRGBA(width, height, std::move(out));
}

}  // namespace treatments
