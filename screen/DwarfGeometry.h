#pragma once
// The lens column's two layouts: dwarfed (buttons shrunk by s, a third of the
// column beyond the left edge, short titles) and normal.

#include <string>

#include "screen/ScreenMetrics.h"

namespace screen {

// Button i once shrunk from its current frame by s (x kept).
Rect dwarfedLensButtonFrame(const Rect& current, double shrink, int i);
// The dwarfed column: the already reduced column moved a third beyond the left edge.
Rect dwarfedColumnFrame(const Metrics& g, const Rect& reducedColumn);
Rect normalLensButtonFrame(const Metrics& g, const Rect& current, int i);
Rect normalColumnFrame(const Metrics& g, double length);
// The input triangle above a column, 10f up.
Rect triangleAboveColumn(const Metrics& g, const Rect& column, Size triangle);

// "uw\n", "w\n" or "t\n" and the ratio; empty for another type.
std::string dwarfedLensTitle(const std::string& type, double ratio);
// The ratio, a line feed, the localised side and type. `ratioLength` is the ratio's bytes.
std::string normalLensTitle(double ratio, const std::string& side, const std::string& type, std::size_t* ratioLength);

}  // namespace screen
