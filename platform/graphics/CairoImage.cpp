#include "platform/graphics/CairoImage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/graphics/PixelMath.h"
#include "platform/graphics/RowBands.h"

namespace cg {
using pixel::multiply255;

namespace {
const cairo_user_data_key_t kOwnedPixels{};
}  // namespace

Surface uninitialisedSurface(cairo_format_t format, int width, int height) {
    const int stride = cairo_format_stride_for_width(format, width);
    if (width <= 0 || height <= 0 || stride <= 0) return nullptr;
    auto* data = static_cast<unsigned char*>(std::malloc(std::size_t(stride) * std::size_t(height)));
    if (!data) return nullptr;
    Surface surface(cairo_image_surface_create_for_data(data, format, width, height, stride));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface.get(), &kOwnedPixels, data, std::free) != CAIRO_STATUS_SUCCESS) {
        surface.reset();
        std::free(data);
        return nullptr;
    }
    return surface;
}

namespace {

// Four pixels of 8-bit channels; an opaque pixel of either form is the other
// with its first and third bytes swapped (ARGB32 words are stored B G R A on
// a little-endian machine).
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// True (and `out` written) when all four pixels at `in` are opaque.
inline bool swapOpaqueFour(const void* in, void* out) {
    Bytes16 v;
    std::memcpy(&v, in, sizeof v);
    if ((v[3] & v[7] & v[11] & v[15]) != 255) return false;
    const Bytes16 swapped = __builtin_shufflevector(v, v, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    std::memcpy(out, &swapped, sizeof swapped);
    return true;
}

// Four translucent pixels at once, component by component as multiply255 and
// unpremultiply work them out (the same integers): a keyed picture is mostly
// transparent or half covered, not opaque.
using Words16 = std::uint16_t __attribute__((vector_size(32)));
using Words32 = std::uint32_t __attribute__((vector_size(64)));

inline void premultiplyFour(const std::uint8_t* rgba, std::uint32_t* argb) {
    Bytes16 v;
    std::memcpy(&v, rgba, sizeof v);
    const Words16 w = __builtin_convertvector(v, Words16);
    constexpr Words16 kFull = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    // Colours by their alpha, the alpha by 255 (itself).
    const Words16 by = __builtin_shufflevector(w, kFull, 3, 3, 3, 16, 7, 7, 7, 16, 11, 11, 11, 16, 15, 15, 15, 16);
    const Words16 t = w * by + 128;
    const Words16 m = (t + (t >> 8)) >> 8;
    const Bytes16 out = __builtin_convertvector(
        __builtin_shufflevector(m, m, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15), Bytes16);
    std::memcpy(argb, &out, sizeof out);
}

inline void unpremultiplyFour(const std::uint32_t* argb, std::uint8_t* rgba,
                              const std::array<std::uint32_t, 256>& inverse) {
    Bytes16 v;
    std::memcpy(&v, argb, sizeof v);
    const Words32 w = __builtin_convertvector(v, Words32);
    // inverse[0] is 0 (transparent gives black) and inverse[255] is 65536
    // (opaque colours stay), as for the alpha itself.
    const std::uint32_t k0 = inverse[v[3]], k1 = inverse[v[7]], k2 = inverse[v[11]], k3 = inverse[v[15]];
    const Words32 by = {k0, k0, k0, 65536, k1, k1, k1, 65536, k2, k2, k2, 65536, k3, k3, k3, 65536};
    const Words32 straight = (w * by + 32768) >> 16;
    constexpr Words32 kMost = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    const Words32 clamped = straight < kMost ? straight : kMost;
    const Bytes16 out = __builtin_convertvector(
        __builtin_shufflevector(clamped, clamped, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15), Bytes16);
    std::memcpy(rgba, &out, sizeof out);
}

void premultiplyPixel(const std::uint8_t* rgba, std::uint32_t* argb) {
    const std::uint32_t a = rgba[3];
    if (a == 255) {
        *argb = 0xff000000u | (std::uint32_t(rgba[0]) << 16) | (std::uint32_t(rgba[1]) << 8) | rgba[2];
    } else {
        *argb = (a << 24) | (multiply255(rgba[0], a) << 16) | (multiply255(rgba[1], a) << 8) | multiply255(rgba[2], a);
    }
}

void unpremultiplyPixel(std::uint32_t p, std::uint8_t* rgba, const std::array<std::uint32_t, 256>& inverse) {
    const std::uint32_t a = p >> 24;
    const std::uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    if (a == 255) {
        rgba[0] = std::uint8_t(r), rgba[1] = std::uint8_t(g), rgba[2] = std::uint8_t(b);
    } else if (a == 0) {
        rgba[0] = rgba[1] = rgba[2] = 0;
    } else {
        rgba[0] = std::uint8_t(pixel::unpremultiply(r, a, inverse));
        rgba[1] = std::uint8_t(pixel::unpremultiply(g, a, inverse));
        rgba[2] = std::uint8_t(pixel::unpremultiply(b, a, inverse));
    }
    rgba[3] = std::uint8_t(a);
}

}  // namespace

// Four at a time: opaque pixels, most of a photograph, by a byte swap alone.
void premultiplyRow(const std::uint8_t* rgba, std::uint32_t* argb, std::size_t count) {
    std::size_t i = 0;
    if constexpr (kLittleEndian)
        for (; i + 4 <= count; i += 4)
            if (!swapOpaqueFour(rgba + 4 * i, argb + i)) premultiplyFour(rgba + 4 * i, argb + i);
    for (; i < count; ++i) premultiplyPixel(rgba + 4 * i, argb + i);
}

void unpremultiplyRow(const std::uint32_t* argb, std::uint8_t* rgba, std::size_t count) {
    const auto& inverse = pixel::reciprocals();
    std::size_t i = 0;
    if constexpr (kLittleEndian)
        for (; i + 4 <= count; i += 4)
            if (!swapOpaqueFour(argb + i, rgba + 4 * i)) unpremultiplyFour(argb + i, rgba + 4 * i, inverse);
    for (; i < count; ++i) unpremultiplyPixel(argb[i], rgba + 4 * i, inverse);
}

void opaqueRow(const std::uint32_t* xrgb, std::uint8_t* rgba, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, rgba += 4) {
        const std::uint32_t p = xrgb[i];
        rgba[0] = std::uint8_t(p >> 16), rgba[1] = std::uint8_t(p >> 8), rgba[2] = std::uint8_t(p), rgba[3] = 255;
    }
}

Surface surfaceFromBitmap(const img::Bitmap& bitmap) {
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.rgba.size() != static_cast<std::size_t>(bitmap.width) * bitmap.height * 4)
        return nullptr;
    Surface surface = uninitialisedSurface(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
    if (!surface) {
        fnd::log("no drawing surface of " + std::to_string(bitmap.width) + " x " + std::to_string(bitmap.height) +
                 " pixels");
        return nullptr;
    }
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const std::size_t rowBytes = static_cast<std::size_t>(bitmap.width) * 4;
    inRowBands(0, bitmap.height, bitmap.width, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            premultiplyRow(&bitmap.rgba[y * rowBytes], reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride),
                           bitmap.width);
    });
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

Surface surfaceFromImage(const img::Image& image, bool applyOrientation) {
    if (!image.hasBitmap()) return nullptr;
    if (!applyOrientation || image.orientation() == img::Orientation::Up) return surfaceFromBitmap(*image.bitmap());
    return surfaceFromBitmap(*image.upright().bitmap());
}

img::Image imageFromSurface(cairo_surface_t* surface, double scale) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return img::Image();
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
        fnd::log("drawing surface format " + std::to_string(int(format)) + " has no image form");
        return img::Image();
    }
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    if (width <= 0 || height <= 0) return img::Image();
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    inRowBands(0, height, width, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
            std::uint8_t* out = &rgba[std::size_t(y) * width * 4];
            if (format == CAIRO_FORMAT_ARGB32) unpremultiplyRow(row, out, width);
            else opaqueRow(row, out, width);
        }
    });
    return img::Image::fromRGBA(width, height, std::move(rgba), scale);
}

}  // namespace cg
