#pragma once
// A film texture stretched up to a picture's size in bands of rows on the
// image workers: the bytes the canvas's own drawing gives (bilinear samples,
// edges padded, the same fixed-point mapping), which runs on one thread.

#include <optional>

#include "platform/image/Image.h"

namespace treatments {

// The upright opaque bitmap stretched to width by height pixels, when both
// grow or keep their length; nothing otherwise (the canvas then draws it).
std::optional<img::Image> stretchedInBands(const img::Image& texture, int width, int height);

}  // namespace treatments
