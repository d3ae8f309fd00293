#pragma once
// The raw photos of a render joined side by side, in order.

#include <vector>

#include "platform/image/Image.h"

namespace editor {

// What joining each photo to the right of the ones before with
// capture::joinImagesSideBySide gives. Upright, opaque photos of one pixel
// height at scale 1 come out as their rows put next to each other, which is
// what that drawing makes of them, without drawing the growing picture again
// for every photo.
img::Image joinedSideBySide(const std::vector<img::Image>& photos);

}  // namespace editor
