#pragma once
// The shared image helpers of the capture and output pipeline: each takes
// images as values and returns a new one (or, where said, the same one).
// Sizes are in points unless they say pixels. Degenerate input (no bitmap, a
// size that is not positive and finite, a crop outside the bitmap, a border
// of half a side or more) gives no image and one log line.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/image/Image.h"

namespace capture {

// The picture upright (orientation applied) at scale 1, its stored bitmap
// first scaled by m = min(maximum / w, maximum / h) when a side of w x h
// pixels exceeds the maximum (m = 1 otherwise).
std::optional<img::Image> scaleAndRotateImage(const img::Image& image, double maximumDimension);

// The very same image when its size already is width x height; otherwise the
// picture (orientation applied) stretched to that size at the image's scale.
std::optional<img::Image> resizedImage(const img::Image& image, double width, double height);

// The picture turned by the angle (positive: clockwise on screen) about its
// centre onto a canvas of the floored bounding box, scale 1. Angles within
// 1e-4 of a whole number of quarter turns are taken as exactly that.
std::optional<img::Image> rotatedImage(const img::Image& image, float angle);

// The rectangle times the scale, made integral and clipped to the stored
// bitmap (orientation not applied); the piece keeps scale and orientation.
std::optional<img::Image> croppedImage(const img::Image& image, double x, double y, double width, double height);

// JPEG or PNG bytes decoded at scale 1; nothing when they are no such image.
std::optional<img::Image> imageFromData(std::span<const std::uint8_t> data);

// The image's size and scale filled with the colour, the picture drawn
// into (N, N, trunc(width - 2N), trunc(height - 2N)).
std::optional<img::Image> imageWithBorder(const cg::Color& colour, int border, const img::Image& image);

// The two pictures side by side on white, first on the left; the lower one
// is enlarged to the higher one's height, whose scale the result takes.
std::optional<img::Image> joinImagesSideBySide(const img::Image& first, const img::Image& second);

// A canvas of that size at the image's scale filled with the colour, the
// picture drawn into the rectangle (the white margins of the outputs).
std::optional<img::Image> imageOnFilledCanvas(const img::Image& image, cg::Size canvas, const cg::Color& fill,
                                              const cg::Rect& into);

}  // namespace capture
