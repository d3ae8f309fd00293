#pragma once
// The numbers every frame of the camera screen is written with: the portrait
// screen's width W and height H, the idiom factor f (2 on a tablet) and the
// round-button size m.

#include "app/PickerGeometry.h"
#include "platform/graphics/Geometry.h"

namespace screen {

using cg::Point;
using cg::Rect;
using cg::Size;

struct Metrics {
    double W = 0, H = 0, f = 1, m = 0;
    double triggerSide() const { return W / 3; }  // s
};

// The round-button size m, the one rule start-up also sizes the pickers with.
using app::menusButtonSizeFor;

inline Metrics metricsFor(Size screen, double f) {
    return {screen.width, screen.height, f, menusButtonSizeFor(screen.width, f)};
}

inline Rect centredAt(Point centre, Size size) {
    return Rect(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
}

// Height of a column of n round buttons of side b, 6f apart and 6f from its top.
inline double columnHeight(const Metrics& g, double b, int n) { return 6 * g.f + (b + 6 * g.f) * n; }
// Button i of such a column, in the column's coordinates.
inline Rect columnButtonFrame(const Metrics& g, double b, int i) { return Rect(0, 6 * g.f + (b + 6 * g.f) * i, b, b); }

}  // namespace screen
