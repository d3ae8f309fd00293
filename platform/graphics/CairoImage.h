#pragma once
// Conversions between img::Image (straight 8-bit RGBA) and cairo image
// surfaces (premultiplied ARGB32 in native byte order).

#include <cstddef>
#include <cstdint>
#include <memory>

#include <cairo.h>

#include "platform/image/Image.h"

namespace cg {

struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
// An owned cairo surface; null when there was nothing to make it from.
using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

// An image surface whose pixels are left as the allocator gives them, for
// callers that write every pixel themselves (in bands, on the image
// workers): cairo's own clears its pixels first, on the calling thread.
// Null when there is no memory for it.
Surface uninitialisedSurface(cairo_format_t format, int width, int height);

// One row of pixels each way. Premultiplying rounds as cairo does; a pixel
// with alpha 0 comes back as transparent black.
void premultiplyRow(const std::uint8_t* rgba, std::uint32_t* argb, std::size_t count);
void unpremultiplyRow(const std::uint32_t* argb, std::uint8_t* rgba, std::size_t count);
// Opaque (RGB24) rows: the unused top byte is ignored, alpha is 255.
void opaqueRow(const std::uint32_t* xrgb, std::uint8_t* rgba, std::size_t count);

// An ARGB32 surface of the bitmap's pixels as stored.
Surface surfaceFromBitmap(const img::Bitmap& bitmap);
// An ARGB32 surface of the image's pixels, its orientation applied (the
// picture as displayed) or as stored. Null for an image without a bitmap.
Surface surfaceFromImage(const img::Image& image, bool applyOrientation = true);

// The pixels of an ARGB32 or RGB24 image surface as an image of that scale,
// orientation up. No image for another format or an unusable surface.
img::Image imageFromSurface(cairo_surface_t* surface, double scale = 1.0);
// Rows first ... end - 1 of an ARGB32 or RGB24 image surface, flushed, as
// straight RGBA into `rgba` (the whole surface's bytes, width * 4 a row).
void surfaceRowsAsRGBA(cairo_surface_t* surface, int first, int end, std::uint8_t* rgba);

}  // namespace cg
