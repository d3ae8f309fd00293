/*
 * Scales, turns, crops, borders and joins pictures, each time leaving the source as it was. Most
 * operations work out a canvas size and a target rectangle, then draw through drawnOnCanvas, which
 * applies the orientation. Where no resampling is needed, pixels are transposed or copied instead,
 * and large free turns are first tried in row bands. Crops work on the stored bitmap and keep its
 * orientation tag, while turned pictures come out upright at scale 1. Input is checked before any
 * canvas or buffer is made, and a failure is an empty result that callers must test.
 */
#include "capture/ImageHelpers.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/graphics/BandedImageDraw.h"
#include "platform/graphics/CairoImage.h"
#include "platform/graphics/CairoImageCache.h"
#include "platform/graphics/CanvasCompositor.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/PixelRounding.h"
#include "platform/graphics/RowBands.h"
#include "platform/image/PixelBuffers.h"
#include "platform/image/SchedulingPolicy.h"

namespace capture {
namespace {

bool hasBitmap(const img::Image& image, const char* operation) {
    if (image.hasBitmap()) return true;
    fnd::log(std::string(operation) + ": no bitmap");
    return false;
}

// Infinity and NaN must be caught before a value is cast to int, where they have no defined
// result.
bool allFinite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// A transparent canvas (or one filled with `fill`) of that size and scale,
// handed to `draw`; its image, or nothing when the canvas cannot be made
// (the context logs why). The compositor's canvas: a picture drawn pixel for
// pixel (a border, a margin) is copied in bands over the workers, with the
// bytes of the context's own drawing.
template <class Draw>
std::optional<img::Image> drawnOnCanvas(cg::Size size, double scale, std::optional<cg::Color> fill, Draw&& draw) {
    std::optional<cg::CanvasCompositor> canvas = cg::CanvasCompositor::create(size, scale, false, fill);
    if (!canvas) return std::nullopt;
    draw(*canvas);
    return canvas->makeImage();
}

void drawWhole(cg::CanvasCompositor& canvas, const img::Image& image, const cg::Rect& rect) {
    canvas.drawImage(image, rect, cg::BlendMode::normal, 1.0);
}

// The turn drawnOnCanvas draws (the picture's rect about the canvas's centre)
// onto its clear canvas, made straight row by row as the bands lay it: the
// canvas is neither cleared nor read back, and its pixels never touched.
// Nothing where the banded path would not draw it; the canvas then does.
std::optional<img::Image> turnedOntoClear(const img::Image& image, double radians, cg::Size canvas) {
    const int width = cg::pixelsForPoints(canvas.width, 1.0), height = cg::pixelsForPoints(canvas.height, 1.0);
    // The banded path takes canvases from kPixelsForBandedResample up to 2^28 = 268,435,456
    // pixels, with sides up to 32767, the limit of a cairo image surface. A canvas of 20000 x
    // 15000 has 300,000,000 and is left to the compositor. The products are doubles so that they
    // cannot overflow int.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767 ||
        double(width) * height < double(img::policy::kPixelsForBandedResample) ||
        double(width) * height > double(1 << 28))
        return std::nullopt;
    cg::Surface target = cg::uninitialisedSurface(CAIRO_FORMAT_ARGB32, width, height);
    cg::Surface picture = cg::cachedSurface(image, false);
    if (!target || !picture) return std::nullopt;
    cairo_t* cr = cairo_create(target.get());
    cairo_scale(cr, 1.0, 1.0);
    // The origin moves to the canvas's centre before the turn, and the rectangle below is centred
    // on that origin, so the picture turns about its own middle.
    cairo_translate(cr, canvas.width * 0.5, canvas.height * 0.5);
    cairo_rotate(cr, radians);
    const img::Size size = image.size();
    const cg::Rect rect(-size.width * 0.5, -size.height * 0.5, size.width, size.height);
    // User space -> displayed pixels -> stored pixels, as a context lays a picture over its rect.
    const double storedW = image.pixelWidth(), storedH = image.pixelHeight();
    // A stored bitmap of 4000 x 3000 with a sideways orientation is shown as 3000 x 4000; the
    // scale factors below need the shown sides.
    const bool swap = img::swapsAxes(image.orientation());
    const double shownW = swap ? storedH : storedW, shownH = swap ? storedW : storedH;
    const double sx = shownW / rect.width(), sy = shownH / rect.height();
    const img::OrientationMap o = img::displayedToStored(image.orientation(), storedW, storedH);
    // A user point has the rectangle's corner subtracted, is scaled to displayed pixels and then
    // goes through the orientation map; the last two entries gather the constant parts. For an
    // upright 4000 x 3000 picture at scale 1 the corner is (-2000, -1500), the offsets become 2000
    // and 1500, and the corner lands on stored pixel (0, 0).
    const cairo_matrix_t m = {o.a * sx,
                              o.b * sx,
                              o.c * sy,
                              o.d * sy,
                              o.tx - o.a * sx * rect.x() - o.c * sy * rect.y(),
                              o.ty - o.b * sx * rect.x() - o.d * sy * rect.y()};
    // The bytes hold no defined values until the bands have written them, so they are used only
    // when the drawing reports success. The cast makes the byte count a size_t product, not an int
    // one.
    img::PixelBytes rgba = img::unclearedBytes(std::size_t(width) * height * 4);
    const bool drawn = cg::turnOntoClearInBands(cr, picture.get(), m, rect, rgba.data());
    cairo_destroy(cr);
    if (!drawn) return std::nullopt;  // the canvas finds the picture's surface kept, and lets it go
    cg::releaseCachedSurfaces({image.bitmap().get()});
    return img::Image::fromRGBA(width, height, std::move(rgba), 1.0);
}

// The displayed picture turned clockwise by `quarterTurns` quarter turns,
// by pixel transposes alone.
img::Image turnedExactly(const img::Image& image, int quarterTurns) {
    // The index must be 0 to 3, which rotatedImage ensures. The picture is made upright first so
    // that the new tag describes this turn alone and does not mix with the old orientation;
    // applying the tag then moves the pixels.
    static constexpr img::Orientation turns[4] = {img::Orientation::Up, img::Orientation::Right, img::Orientation::Down,
                                                  img::Orientation::Left};
    img::Image upright = image.upright().withScale(1.0);
    return upright.withOrientation(turns[quarterTurns]).upright();
}

}  // namespace

std::optional<img::Image> scaleAndRotateImage(const img::Image& image, double maximum) {
    if (!hasBitmap(image, "scaleAndRotateImage")) return std::nullopt;
    const double w = image.pixelWidth(), h = image.pixelHeight();
    // The smaller factor makes both sides fit: 6000 x 4000 with a maximum of 3000 gives min(0.75,
    // 0.5) = 0.5, so 3000 x 2000. A picture within the maximum is never enlarged.
    const double m = (w > maximum || h > maximum) ? std::min(maximum / h, maximum / w) : 1.0;
    if (m == 1.0) return image.upright().withScale(1.0);  // drawing at 1:1 would only transpose pixels
    // The factor comes from the stored sides, but the canvas holds the displayed picture, so a
    // sideways orientation swaps them: the same example becomes 2000 x 3000.
    const bool swap = img::swapsAxes(image.orientation());
    const cg::Size size = swap ? cg::Size{m * h, m * w} : cg::Size{m * w, m * h};
    return drawnOnCanvas(size, 1.0, std::nullopt, [&](cg::CanvasCompositor& c) {
        drawWhole(c, image, cg::Rect({0, 0}, size));
    });
}

std::optional<img::Image> resizedImage(const img::Image& image, double width, double height) {
    if (!hasBitmap(image, "resizedImage")) return std::nullopt;
    const img::Size current = image.size();
    // The sizes are compared exactly, in points. A picture that already matches keeps its
    // orientation tag and pixels untouched.
    if (current.width == width && current.height == height) return image;
    const cg::Size size{width, height};
    return drawnOnCanvas(size, image.scale(), std::nullopt, [&](cg::CanvasCompositor& c) {
        drawWhole(c, image, cg::Rect({0, 0}, size));
    });
}

// Takes one of three ways: exact quarter turns at scale 1 are transposed, other angles try the
// banded turn, and whatever is left is drawn through the canvas.
std::optional<img::Image> rotatedImage(const img::Image& image, float angle) {
    if (!hasBitmap(image, "rotatedImage")) return std::nullopt;
    double radians = angle;
    if (!std::isfinite(radians)) {
        fnd::log("rotatedImage: angle is not a number");
        return std::nullopt;
    }
    const img::Size size = image.size();
    // Callers pass single-precision quarter turns a hair below the exact value;
    // taken exactly they turn pixels without resampling.
    constexpr double quarter = std::numbers::pi / 2;
    // For 1.5707 the nearest whole turn is 1 and the difference from 1.570796 is about 0.000096,
    // below the tolerance, so it counts as exactly one quarter turn.
    const double turns = std::round(radians / quarter);
    const bool exactTurn = std::abs(radians - turns * quarter) < 1e-4;
    cg::Size canvas;
    if (exactTurn) {
        // Reduces the count to 0 to 3 for negative angles too: -1 becomes 3, and 5 becomes 1. This
        // is done in doubles because a large count might not fit an int before the reduction.
        const int quarterTurns = int(std::fmod(std::fmod(turns, 4.0) + 4.0, 4.0));
        radians = quarterTurns * quarter;
        // The result has scale 1 and the picture's size in points, so at any other scale the pixel
        // count changes and transposing alone would give the wrong size.
        if (image.scale() == 1.0) return turnedExactly(image, quarterTurns);
        canvas = quarterTurns % 2 ? cg::Size{std::floor(size.height), std::floor(size.width)}
                                  : cg::Size{std::floor(size.width), std::floor(size.height)};
    } else {
        // Only the box's size matters, not where it lies. A 100 x 100 picture turned by 45 degrees
        // has a box of 141.42 and gets a canvas of 141 x 141.
        const cg::Rect box = cg::AffineTransform::rotation(radians).apply(cg::Rect(0, 0, size.width, size.height));
        canvas = {std::floor(box.width()), std::floor(box.height())};
        if (std::optional<img::Image> turned = turnedOntoClear(image, radians, canvas)) return turned;
    }
    return drawnOnCanvas(canvas, 1.0, std::nullopt, [&](cg::CanvasCompositor& c) {
        cg::Context& turned = c.context();
        // The placement must stay the same as in turnedOntoClear, so that a picture's size does
        // not decide where it lands.
        turned.translate(canvas.width * 0.5, canvas.height * 0.5);
        turned.rotate(radians);
        turned.drawImage(image, cg::Rect(-size.width * 0.5, -size.height * 0.5, size.width, size.height));
    });
}

std::optional<img::Image> croppedImage(const img::Image& image, double x, double y, double width, double height) {
    if (!hasBitmap(image, "croppedImage")) return std::nullopt;
    const double s = image.scale();
    // The products are tested, not the arguments, since finite numbers can overflow when
    // multiplied by the scale.
    if (!allFinite({x * s, y * s, width * s, height * s})) {
        fnd::log("croppedImage: rectangle is not finite");
        return std::nullopt;
    }
    const cg::Rect bitmapBounds(0, 0, image.pixelWidth(), image.pixelHeight());
    // At scale 2, an x of 10 and a width of 50 become 20 and 100 pixels. The intersection keeps
    // the row copies below within the source.
    const cg::Rect piece = cg::Rect(x * s, y * s, width * s, height * s).integral().intersection(bitmapBounds);
    if (piece.isEmpty()) {
        fnd::log("croppedImage: rectangle lies outside the bitmap");
        return std::nullopt;
    }
    if (piece == bitmapBounds) return image;
    const int left = int(piece.x()), top = int(piece.y()), w = int(piece.width()), h = int(piece.height());
    const img::Bitmap& source = *image.bitmap();
    img::PixelBytes rgba = img::unclearedBytes(std::size_t(w) * h * 4);
    // A large piece (a picture less its edges) is copied in bands on the image workers.
    cg::inRowBands(0, h, w, [&](int first, int end) {
        // Each band writes rows of its own, so the workers need no lock. With a source 4000 wide,
        // top 10 and left 20, the first row starts at pixel 10 x 4000 + 20 = 40020, byte 160080.
        for (int row = first; row < end; ++row)
            std::memcpy(&rgba[std::size_t(row) * w * 4],
                        &source.rgba[(std::size_t(top + row) * source.width + left) * 4], std::size_t(w) * 4);
    });
    return img::Image::fromRGBA(w, h, std::move(rgba), s, image.orientation());
}

std::optional<img::Image> imageFromData(std::span<const std::uint8_t> data) {
    std::optional<img::Image> image = img::decode(data);
    if (!image) return std::nullopt;
    // At scale 1 the size in points equals the size in pixels.
    return image->withScale(1.0);
}

std::optional<img::Image> imageWithBorder(const cg::Color& colour, int border, const img::Image& image) {
    if (!hasBitmap(image, "imageWithBorder")) return std::nullopt;
    const img::Size size = image.size();
    // A side of 100.5 with border 10 leaves 80.5, cut to 80; the remaining half point widens the
    // right or bottom edge. The two sides shrink by the same amount, so the picture's proportions
    // change slightly.
    const double innerWidth = std::trunc(size.width - 2.0 * border),
                 innerHeight = std::trunc(size.height - 2.0 * border);
    if (innerWidth <= 0 || innerHeight <= 0) {
        fnd::log("imageWithBorder: border " + std::to_string(border) + " leaves no room for the picture");
        return std::nullopt;
    }
    return drawnOnCanvas({size.width, size.height}, image.scale(), colour, [&](cg::CanvasCompositor& c) {
        drawWhole(c, image, cg::Rect(border, border, innerWidth, innerHeight));
    });
}

std::optional<img::Image> joinImagesSideBySide(const img::Image& first, const img::Image& second) {
    if (!hasBitmap(first, "joinImagesSideBySide") || !hasBitmap(second, "joinImagesSideBySide")) return std::nullopt;
    const img::Size a = first.size(), b = second.size();
    cg::Size canvas;
    cg::Rect left, right;
    double scale;
    // A second picture of 200 x 150 beside a first of 400 x 300 has k = 2, so the canvas is 800 x
    // 300 and the second starts at 400. Equal heights take the other branch with k = 1 and the
    // second picture's scale.
    if (b.height < a.height) {
        const double k = a.height / b.height;
        canvas = {a.width + k * b.width, a.height};
        left = cg::Rect(0, 0, a.width, a.height);
        right = cg::Rect(a.width, 0, k * b.width, a.height);
        scale = first.scale();
    } else {
        // Here the first is enlarged: 300 x 200 beside 300 x 400 has k = 2, so it becomes 600 wide
        // and the canvas 900 x 400.
        const double k = b.height / a.height;
        canvas = {k * a.width + b.width, b.height};
        left = cg::Rect(0, 0, k * a.width, b.height);
        right = cg::Rect(k * a.width, 0, b.width, b.height);
        scale = second.scale();
    }
    return drawnOnCanvas(canvas, scale, cg::Color::white(), [&](cg::CanvasCompositor& c) {
        drawWhole(c, first, left);
        drawWhole(c, second, right);
    });
}

std::optional<img::Image> imageOnFilledCanvas(const img::Image& image, cg::Size canvas, const cg::Color& fill,
                                              const cg::Rect& into) {
    if (!hasBitmap(image, "imageOnFilledCanvas")) return std::nullopt;
    return drawnOnCanvas(canvas, image.scale(), fill, [&](cg::CanvasCompositor& c) { drawWhole(c, image, into); });
}

}  // namespace capture
