#pragma once
// Where the lens and output columns and their triangles rest when a column is
// hidden (slid off its edge, triangle turned over at the bottom) or revealed.

#include "screen/ScreenMetrics.h"

namespace interaction {

using screen::Metrics;
using screen::Rect;

// A thousandth past and a thousandth short of a half turn, so that the two
// turned-over triangles are told apart by the way they turn back.
inline constexpr double kHiddenInputTriangleAngle = 3.1447342462433827;
inline constexpr double kHiddenOutputTriangleAngle = 3.1384510609362035;

// The lens column slid off the left edge, y and size kept.
Rect hiddenLensColumnFrame(const Metrics& g, const Rect& column);
Rect revealedLensColumnFrame(const Rect& column);
// The output column slid off the right edge, y and size kept.
Rect hiddenOutputColumnFrame(const Metrics& g, const Rect& column);
Rect revealedOutputColumnFrame(const Metrics& g, const Rect& column);

// A hidden column's triangle at the bottom edge, x kept.
Rect hiddenTriangleFrame(const Metrics& g, const Rect& triangle);
// A triangle `gap` above its column, x kept.
Rect triangleAboveColumn(const Rect& column, const Rect& triangle, double gap);

}  // namespace interaction
