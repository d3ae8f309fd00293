#pragma once
// The geometry of focus by touch: from a viewfinder touch to the device's
// point of interest, and from the point back to where its circle is drawn.

#include <optional>

#include "platform/graphics/Geometry.h"

namespace capture {

// The point of interest (normalised) for a touch at `location` in the
// viewfinder of a `screen`-sized portrait screen, mirrored for a front lens;
// none when the touch lies outside the capture-ratio guide.
std::optional<cg::Point> focusPointForTouch(cg::Point location, cg::Size screen, bool frontLens, const cg::Rect& guide);

// Where the circle of the point of interest (x, y) is drawn over the guide.
cg::Point focusCircleCentre(double x, double y, bool frontLens, const cg::Rect& guide);

// A touch within 0.03 of the stored point on both axes repeats it.
bool repeatsFocusPoint(cg::Point stored, double x, double y);

}  // namespace capture
