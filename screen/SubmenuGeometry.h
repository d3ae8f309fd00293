#pragma once
// The submenu columns, parked just outside the screen and standing on its
// bottom edge: the input column (buttons m wide) left of the left edge, the
// output column (buttons m / f wide) right of the right edge.

#include "screen/ScreenMetrics.h"

namespace screen {

inline double outputSubmenuButtonSide(const Metrics& g) { return g.m / g.f; }
inline Rect inputSubmenuButtonFrame(const Metrics& g, int i) { return columnButtonFrame(g, g.m, i); }
inline Rect outputSubmenuButtonFrame(const Metrics& g, int i) {
    return columnButtonFrame(g, outputSubmenuButtonSide(g), i);
}

// Parked frames for n buttons of side b (the last button's height).
Rect inputSubmenuColumnFrame(const Metrics& g, double b, int n);
Rect outputSubmenuColumnFrame(const Metrics& g, double b, int n);

}  // namespace screen
