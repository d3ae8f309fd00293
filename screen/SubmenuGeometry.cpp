/*
 * Both frames start at y = H - C, so a taller column starts higher: H 800 and C 300 give 500.
 */
#include "screen/SubmenuGeometry.h"

namespace screen {

Rect inputSubmenuColumnFrame(const Metrics& g, double b, int n) {
    const double C = columnHeight(g, b, n);
    return Rect(-g.m, g.H - C, g.m, C);
}

Rect outputSubmenuColumnFrame(const Metrics& g, double b, int n) {
    const double C = columnHeight(g, b, n);
    return Rect(g.W, g.H - C, b, C);
}

}  // namespace screen
