#include "platform/graphics/TwoLayerImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/graphics/CairoImage.h"
#include "platform/graphics/CairoOpacity.h"
#include "platform/graphics/PixelMath.h"
#include "platform/graphics/RowBands.h"
#include "platform/image/PixelBuffers.h"

namespace cg {
namespace {

bool drawnPixelForPixel(const img::Image& image) {
    return image.hasBitmap() && image.orientation() == img::Orientation::Up && image.scale() == 1.0;
}

// pixman's OVER of premultiplied `source` through a solid mask of `mask` onto
// `canvas`: the source scaled by the mask, then added to the canvas scaled by
// what the source leaves uncovered, saturating.
void overThroughMask(const std::uint32_t* source, std::uint32_t* canvas, std::size_t count, std::uint32_t mask) {
    using pixel::multiply255;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t s = source[i];
        if (s == 0) continue;
        const std::uint32_t sa = multiply255(s >> 24, mask), uncovered = 255 - sa, d = canvas[i];
        auto channel = [&](int shift) {
            const std::uint32_t sc = shift == 24 ? sa : multiply255((s >> shift) & 0xff, mask);
            return std::min<std::uint32_t>(255, sc + multiply255((d >> shift) & 0xff, uncovered)) << shift;
        };
        canvas[i] = channel(24) | channel(16) | channel(8) | channel(0);
    }
}

}  // namespace

std::optional<img::Image> twoLayerImage(img::Image&& under, const img::Image& over, double alpha) {
    if (!drawnPixelForPixel(under) || !drawnPixelForPixel(over) || under.pixelWidth() != over.pixelWidth() ||
        under.pixelHeight() != over.pixelHeight())
        return std::nullopt;
    alpha = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
    const std::uint32_t mask = alpha >= 1.0 ? 255 : cairoOpacity(alpha);
    const int width = under.pixelWidth(), height = under.pixelHeight();
    const std::size_t rowBytes = std::size_t(width) * 4;
    const std::uint8_t* above = over.bitmap()->rgba.data();
    // Each row is read before it is written: the pixels of an `under` held
    // nowhere else take the result, with no fresh memory to clear for it.
    img::PixelBytes rgba;
    if (under.bitmap().use_count() == 1) rgba = img::Image::takePixels(std::move(under));
    if (rgba.empty()) rgba = img::unclearedBytes(rowBytes * std::size_t(height));
    const std::uint8_t* below = under.hasBitmap() ? under.bitmap()->rgba.data() : rgba.data();
    inRowBands(0, height, width, [&](int first, int end) {
        std::vector<std::uint32_t> canvas(static_cast<std::size_t>(width)), source(static_cast<std::size_t>(width));
        for (int y = first; y < end; ++y) {
            const std::size_t at = std::size_t(y) * rowBytes;
            // The first layer on a transparent canvas is its premultiplied pixels as they are.
            premultiplyRow(below + at, canvas.data(), std::size_t(width));
            premultiplyRow(above + at, source.data(), std::size_t(width));
            if (mask > 0) overThroughMask(source.data(), canvas.data(), std::size_t(width), mask);
            unpremultiplyRow(canvas.data(), &rgba[at], std::size_t(width));
        }
    });
    return img::Image::fromRGBA(width, height, std::move(rgba));
}

}  // namespace cg
