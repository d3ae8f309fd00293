#include "treatments/TextureStretch.h"

#include <pixman.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/graphics/RowBands.h"

namespace treatments {

namespace {

// Nearest 1/65536, ties to even, as the canvas rounds its matrices.
pixman_fixed_t fixedOf(double value) { return static_cast<pixman_fixed_t>(std::nearbyint(value * 65536.0)); }

// Device pixels -> texture pixels for a stretch by (sx, sy): the rounded
// scales, the translation corrected so that the mapping agrees with the exact
// one at the centre of the drawn area, as the canvas corrects its own.
pixman_transform_t stretchTransform(double sx, double sy, double xc, double yc) {
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = fixedOf(sx);
    t.matrix[1][1] = fixedOf(sy);
    for (int iteration = 0; iteration < 5; ++iteration) {
        pixman_vector_t v = {{fixedOf(xc), fixedOf(yc), pixman_fixed_1}};
        if (!pixman_transform_point_3d(&t, &v)) break;
        // Back to device space through the exact inverse, the error measured there.
        const double ex = pixman_fixed_to_double(v.vector[0]) * (1.0 / sx) - xc;
        const double ey = pixman_fixed_to_double(v.vector[1]) * (1.0 / sy) - yc;
        const pixman_fixed_t dx = fixedOf(ex * sx), dy = fixedOf(ey * sy);
        t.matrix[0][2] -= dx;
        t.matrix[1][2] -= dy;
        if (dx == 0 && dy == 0) break;
    }
    return t;
}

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
    const pixman_transform_t transform = stretchTransform(static_cast<double>(source.width) / width,
                                                          static_cast<double>(source.height) / height, width / 2.0,
                                                          height / 2.0);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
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
