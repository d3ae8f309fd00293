#pragma once
// Pixel memory handed on from one large picture to the next. A chain of
// steps lets go of each step's result as the next one is made; a fresh
// buffer of that size would be cleared and page-faulted on the calling
// thread while the workers wait, so the last one let go is kept instead.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/image/Image.h"

namespace img {

// `size` bytes for a maker that writes every one of them: a kept buffer
// when one is at least that large (its old bytes left in place), else a
// fresh one; a large size that no kept buffer fits lets them all go.
std::vector<std::uint8_t> pixelsToOverwrite(std::size_t size);

// The image of these pixels (as Image::fromRGBA), whose buffer is kept for
// pixelsToOverwrite when its last holder lets go, if it is large
// (SchedulingPolicy.h).
Image imageKeepingPixels(int width, int height, std::vector<std::uint8_t> rgba, double scale = 1.0);

}  // namespace img
