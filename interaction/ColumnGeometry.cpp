/*
 * Works out resting frames from the screen metrics. Each function replaces one coordinate of the
 * frame it is given and keeps the rest, so callers can pass in the current frame.
 */
#include "interaction/ColumnGeometry.h"

namespace interaction {

Rect hiddenLensColumnFrame(const Metrics& g, const Rect& column) {
    return Rect(-g.m, column.y(), column.width(), column.height());
}

Rect revealedLensColumnFrame(const Rect& column) { return Rect(0, column.y(), column.width(), column.height()); }

Rect hiddenOutputColumnFrame(const Metrics& g, const Rect& column) {
    return Rect(g.W + g.m, column.y(), column.width(), column.height());
}

// With g.W = 400 and g.m = 60 the column rests at x = 340; hidden, it is at 460.
Rect revealedOutputColumnFrame(const Metrics& g, const Rect& column) {
    return Rect(g.W - g.m, column.y(), column.width(), column.height());
}

Rect hiddenTriangleFrame(const Metrics& g, const Rect& triangle) {
    return Rect(triangle.x(), g.H - triangle.height() - 6 * g.f, triangle.width(), triangle.height());
}

// Column y 300, triangle height 40 and gap 10 give y = 250, so the triangle ends at 290.
Rect triangleAboveColumn(const Rect& column, const Rect& triangle, double gap) {
    return Rect(triangle.x(), column.y() - triangle.height() - gap, triangle.width(), triangle.height());
}

}  // namespace interaction
