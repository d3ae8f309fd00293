#pragma once
// Drawing an img::Image into a drawing context: orientation applied, placed
// by a content mode, smoothly scaled (from a halved copy when it shrinks by
// more than half). The surfaces come from the graphics layer's one cache, so
// a redraw of a large picture does not convert it again.

#include "platform/image/Image.h"
#include "platform/ui/ContentMode.h"
#include "platform/ui/Geometry.h"

namespace cg {
class Context;
}

namespace ui {

// Draws `image` (its size in points after orientation) placed in `bounds`,
// clipped to them.
void drawImage(cg::Context& context, const img::Image& image, const Rect& bounds, ContentMode mode, double alpha = 1.0);

// Forgets the kept surfaces (tests of memory use).
void clearImageSurfaceCache();

}  // namespace ui
