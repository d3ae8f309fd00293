#pragma once
// Image operations of the capture and output pipeline built on the image-filter layer.

#include <optional>

#include "platform/coreimage/Image.h"
#include "platform/graphics/Color.h"
#include "platform/image/Image.h"

namespace capture {

// The image through the platform's automatic adjustment filters, chained and
// rendered once over its extent, with the source's scale and orientation.
// Nothing when the image has no bitmap or the render fails (one log line).
std::optional<img::Image> autoEnhancedImage(const img::Image& image);
// The same chain before its render (the stored bitmap's pixels, filtered),
// for a caller that renders it together with further steps.
std::optional<ci::Image> autoEnhancedFilterImage(const img::Image& image);

// The average colour of the image's stored bitmap: the mean of its
// sRGB-encoded components, alpha 1. Nothing without a bitmap (one log line).
std::optional<cg::Color> averageColorOfImage(const img::Image& image);

}  // namespace capture
