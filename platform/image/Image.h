#pragma once
// The image value: a shared, immutable 8-bit RGBA bitmap (sRGB, straight
// alpha), a scale (pixels per point) and one of the eight orientations.
// Every operation returns a new image.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/image/PixelBuffers.h"

namespace img {

// The eight orientations, with their EXIF numbers (1..8).
enum class Orientation : std::uint8_t {
    Up = 1,
    UpMirrored = 2,
    Down = 3,
    DownMirrored = 4,
    LeftMirrored = 5,
    Right = 6,
    RightMirrored = 7,
    Left = 8,
};

int exifOrientation(Orientation o);
// Values outside 1..8 give Up.
Orientation orientationFromExif(int value);
// Left, Right and their mirrored forms exchange width and height.
bool swapsAxes(Orientation o);

// Where a point of the displayed picture lies in the stored bitmap of w by h
// pixels: stored = (a X + c Y + tx, b X + d Y + ty). Pixel centres map to pixel
// centres, so the map serves both exact transposes and drawing.
struct OrientationMap {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};
OrientationMap displayedToStored(Orientation o, double storedWidth, double storedHeight);

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct Pixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel&) const = default;
};

// Rows top to bottom, 4 bytes a pixel, no padding.
struct Bitmap {
    int width = 0;
    int height = 0;
    PixelBytes rgba;
    Pixel at(int x, int y) const {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

class Image {
public:
    Image() = default;  // no bitmap
    Image(std::shared_ptr<const Bitmap> bitmap, double scale = 1.0, Orientation orientation = Orientation::Up);

    static Image fromRGBA(int width, int height, PixelBytes rgba, double scale = 1.0,
                          Orientation orientation = Orientation::Up);
    // The pixels of a picture that nothing else holds, moved out for work that
    // writes its result over them (no fresh memory to clear); empty when the
    // bitmap is shared or there is none. The image is left empty either way.
    static PixelBytes takePixels(Image&& image);
    // A bitmap of one colour, for tests and placeholders.
    static Image filled(int width, int height, Pixel colour, double scale = 1.0);

    bool hasBitmap() const { return bitmap_ && bitmap_->width > 0 && bitmap_->height > 0; }
    explicit operator bool() const { return hasBitmap(); }
    const std::shared_ptr<const Bitmap>& bitmap() const { return bitmap_; }

    // The stored bitmap's size (orientation not applied).
    int pixelWidth() const { return bitmap_ ? bitmap_->width : 0; }
    int pixelHeight() const { return bitmap_ ? bitmap_->height : 0; }
    double scale() const { return scale_; }
    Orientation orientation() const { return orientation_; }
    // Size in points: the bitmap's size after the orientation, divided by the scale.
    Size size() const;

    // A pixel of the stored bitmap.
    Pixel pixel(int x, int y) const { return bitmap_->at(x, y); }

    Image withScale(double scale) const { return Image(bitmap_, scale, orientation_); }
    Image withOrientation(Orientation o) const { return Image(bitmap_, scale_, o); }
    // The bitmap turned so that the orientation is Up, same scale: exact pixel
    // transposes, no resampling. An Up image comes back sharing its bitmap.
    Image upright() const;

private:
    std::shared_ptr<const Bitmap> bitmap_;
    double scale_ = 1.0;
    Orientation orientation_ = Orientation::Up;
};

// The same as image.upright(), for callers that read better with a free function.
inline Image orientedUpright(const Image& image) { return image.upright(); }

// Decoding and encoding (libvips). Only JPEG and PNG, sniffed from the bytes
// (never the name); the EXIF orientation becomes the image's orientation (the
// bitmap is left as stored); grey, CMYK, 16-bit, alpha-less and profiled
// pictures become 8-bit sRGB RGBA at scale 1. Images over 100 megapixels are
// refused from their header, before any pixel is allocated. Corrupt or
// truncated data (any warning of missing or corrupt data) gives no image and
// one log line, on any thread; the loader reads on the calling thread, and a
// header promising more pixels than the data can hold costs no more memory
// than the data decodes to.
std::optional<Image> decode(std::span<const std::uint8_t> bytes);
std::optional<Image> decodeFile(const std::string& path);
// The pixel size of encoded data without decoding it.
std::optional<std::array<int, 2>> probeSize(std::span<const std::uint8_t> bytes);

// JPEG at a quality from 0.0 to 1.0: 1.0 is libjpeg quality 100 with 4:4:4
// chroma; below, libjpeg quality round(10 + 90 q) with 4:2:0. The orientation is
// written as the EXIF orientation; JPEG has no alpha, so it is flattened over black.
// Qualities outside 0...1 are clamped (NaN counts as 0). Large images are
// encoded in bands of rows on the image workers, joined into the same bytes.
int libjpegQuality(double quality);
std::optional<std::vector<std::uint8_t>> encodeJPEG(const Image& image, double quality);
// encodeJPEG(image, quality)->size(), made without the encoder for a small
// image (a grid's cell ranked by it): libjpeg's own stream, coded with the
// encoder's settings as the JPEG copy codes it, and the markers the encoder
// writes around it, measured once for each size, orientation and quality.
std::optional<std::size_t> encodedJPEGSize(const Image& image, double quality);
// The image read back from its JPEG encoding at that quality: the pixels and
// orientation of decode(*encodeJPEG(image, quality)), scale 1. Large images
// are coded in bands of rows on the image workers, each band with a block
// row above and below it, so that every kept row sees the same blocks and
// neighbours as in the whole picture.
std::optional<Image> jpegRoundTrip(const Image& image, double quality);
// PNG keeps alpha exactly and carries the orientation in an eXIf chunk.
std::optional<std::vector<std::uint8_t>> encodePNG(const Image& image);

// Makes libvips ready (once, thread-safe); every user of libvips calls it
// first. Worker threads: VIPS_CONCURRENCY, else one per core. The operation
// cache is off: every image is computed once, and cached operations would
// hold on to buffers their callers free.
void ensureVips();

}  // namespace img
