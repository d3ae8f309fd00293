#pragma once
// A step that renders to bytes and hands the bitmap to the next step, without
// the bitmap: the next render computes the bytes tile by tile and reads them
// straight back, so a chain of steps makes one pass over the picture instead
// of one pass, one bitmap and one decoding per step.

#include <optional>

#include "platform/coreimage/Image.h"

namespace ci {

// What Image::fromImage(*Context().render(image)) holds: the image over its
// extent rounded out to whole pixels, encoded to straight sRGB bytes (clipped
// to 0...1) and decoded again, the extent moved to the origin. Nothing where
// the render would give nothing (an infinite or empty extent).
std::optional<Image> byteRoundTrip(const Image& image);

}  // namespace ci
