/*
 * Builds image values and works out how a stored bitmap appears once its orientation and scale are
 * applied. Images made from raw or filled pixels pass through one size check and then the
 * constructor, which repairs an unusable scale. An orientation stays a tag beside the shared
 * bitmap: size() only swaps the sides for it, while upright() copies the pixels into a new bitmap,
 * using the same side swap and the map from displayed to stored points.
 */
#include "platform/image/Image.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/image/PixelBuffers.h"
#include "platform/image/SchedulingPolicy.h"
#include "platform/image/Workers.h"

namespace img {

int exifOrientation(Orientation o) { return static_cast<int>(o); }

Orientation orientationFromExif(int value) {
    // Checked before the cast, so that the switches over orientations get one of their eight
    // cases.
    if (value < 1 || value > 8) return Orientation::Up;
    return static_cast<Orientation>(value);
}

bool swapsAxes(Orientation o) {
    switch (o) {
    case Orientation::LeftMirrored:
    case Orientation::Right:
    case Orientation::RightMirrored:
    case Orientation::Left: return true;
    default: return false;
    }
}

// With Right and a stored bitmap of 4 by 3, the displayed point (0.5, 0.5) maps to (0.5, 2.5): the
// bottom left stored pixel is shown at the top left.
OrientationMap displayedToStored(Orientation o, double w, double h) {
    switch (o) {
    case Orientation::Up: return {1, 0, 0, 1, 0, 0};
    case Orientation::UpMirrored: return {-1, 0, 0, 1, w, 0};
    case Orientation::Down: return {-1, 0, 0, -1, w, h};
    case Orientation::DownMirrored: return {1, 0, 0, -1, 0, h};
    // Quarter turns: displayed X runs along stored y, displayed Y along stored x.
    case Orientation::LeftMirrored: return {0, 1, 1, 0, 0, 0};
    case Orientation::Right: return {0, -1, 1, 0, 0, h};
    case Orientation::RightMirrored: return {0, -1, -1, 0, w, h};
    case Orientation::Left: return {0, 1, -1, 0, w, 0};
    }
    return {};
}

Image::Image(std::shared_ptr<const Bitmap> bitmap, double scale, Orientation orientation)
    : bitmap_(std::move(bitmap)), scale_(scale), orientation_(orientation) {
    // Zero, negative, infinite and NaN scales all end here; size() divides by the scale.
    if (!(std::isfinite(scale_) && scale_ > 0)) {
        fnd::log("image scale " + std::to_string(scale) + " is not positive; using 1");
        scale_ = 1.0;
    }
}

Image Image::fromRGBA(int width, int height, PixelBytes rgba, double scale, Orientation orientation) {
    // The signs are tested first because a negative side would wrap to a huge number in the
    // unsigned product.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        fnd::log("image pixels do not match " + std::to_string(width) + " x " + std::to_string(height));
        return Image();
    }
    auto bitmap = std::make_shared<Bitmap>(Bitmap{width, height, std::move(rgba)});
    return Image(std::move(bitmap), scale, orientation);
}

PixelBytes Image::takePixels(Image&& image) {
    PixelBytes pixels;
    // Bitmaps are made as plain objects and shared as const; the only holder may take them back.
    if (image.bitmap_ && image.bitmap_.use_count() == 1) pixels = std::move(const_cast<Bitmap&>(*image.bitmap_).rgba);
    // Without this, a sole holder would keep a bitmap that still has its width and height but no
    // pixels.
    image = Image();
    return pixels;
}

Image Image::filled(int width, int height, Pixel colour, double scale) {
    if (width <= 0 || height <= 0) {
        fnd::log("image size " + std::to_string(width) + " x " + std::to_string(height) + " is empty");
        return Image();
    }
    PixelBytes rgba(static_cast<std::size_t>(width) * height * 4);
    const std::uint8_t px[4] = {colour.r, colour.g, colour.b, colour.a};
    for (std::size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], px, 4);
    return fromRGBA(width, height, std::move(rgba), scale);
}

Size Image::size() const {
    if (!bitmap_) return {};
    double w = bitmap_->width, h = bitmap_->height;
    // Swapped before dividing: 400 by 300 stored pixels turned Right at scale 2 measure 150 by 200
    // points.
    if (swapsAxes(orientation_)) std::swap(w, h);
    return {w / scale_, h / scale_};
}

Image Image::upright() const {
    if (!hasBitmap() || orientation_ == Orientation::Up) return Image(bitmap_, scale_, Orientation::Up);
    const int w = bitmap_->width, h = bitmap_->height;
    const bool swap = swapsAxes(orientation_);
    const int dw = swap ? h : w, dh = swap ? w : h;

    // The continuous map taken at pixel centres gives the integer stored pixel
    // of each displayed one; walking it as a linear index keeps the loop tight.
    const OrientationMap m = displayedToStored(orientation_, w, h);
    const long ax = std::lround(m.a), bx = std::lround(m.b), cy = std::lround(m.c), dy = std::lround(m.d);
    // The half pixel added for the centre and taken off again leaves (a + c - 1) / 2, which is 0
    // or -1. For Right with 4 by 3 stored pixels, x0 is 0, y0 is 2, base is 8, stepX is -4 and
    // stepY is 1, so displayed (2, 3) reads index 8 - 8 + 3 = 3, the stored top right.
    const long x0 = std::lround(m.tx + (m.a + m.c - 1) / 2), y0 = std::lround(m.ty + (m.b + m.d - 1) / 2);
    const long stepX = ax + bx * w, stepY = cy + dy * w, base = x0 + y0 * static_cast<long>(w);

    Bitmap out{dw, dh, unclearedBytes(static_cast<std::size_t>(dw) * dh * 4)};
    const std::uint8_t* src = bitmap_->rgba.data();
    std::uint8_t* dst = out.rgba.data();
    constexpr int tile = 64;  // both sides of the transpose stay in cache
    // Each call writes only its own displayed rows and reads the unchanging source, so calls for
    // different tile rows can run at once without a lock.
    auto tileRow = [&](int ty) {
        const int yEnd = std::min(dh, ty + tile);
        for (int tx = 0; tx < dw; tx += tile) {
            const int xEnd = std::min(dw, tx + tile);
            for (int Y = ty; Y < yEnd; ++Y) {
                // A signed pixel index, not a byte offset, since either step can be negative.
                long p = base + tx * stepX + Y * stepY;
                std::uint8_t* row = dst + (static_cast<std::size_t>(Y) * dw + tx) * 4;
                for (int X = tx; X < xEnd; ++X, p += stepX, row += 4) std::memcpy(row, src + p * 4, 4);
            }
        }
    };
    // A photo's turn is a pass over 48 MB: its rows of tiles on the workers.
    const int tileRows = (dh + tile - 1) / tile;
    if (static_cast<long>(dw) * dh >= 2 * policy::kPixelsWorthAThread)
        inParallel(tileRows, [&](int k, int) { tileRow(k * tile); });
    else
        for (int k = 0; k < tileRows; ++k) tileRow(k * tile);
    // The sides are already exchanged in the new bitmap, so tagging it Up keeps size() the same as
    // before.
    return Image(std::make_shared<Bitmap>(std::move(out)), scale_, Orientation::Up);
}

}  // namespace img
