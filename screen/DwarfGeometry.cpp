/*
 * Computes the frames and titles for both layouts of the lens column, without touching a view. The
 * dwarfed frames are derived from the current ones, so applying them twice shrinks or shifts
 * twice, whereas the normal sizes come from the metrics and can be applied again freely.
 */
#include "screen/DwarfGeometry.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/NumberText.h"

namespace screen {

// The gap shrinks along with the button: from 80 high with s = 2 the buttons are 40 high and 45
// apart, so button 2 starts at 90. s must not be zero.
Rect dwarfedLensButtonFrame(const Rect& current, double s, int i) {
    const double h = current.height() / s, w = current.width() / s;
    return Rect(current.x(), (10 / s + h) * i, w, h);
}

Rect dwarfedColumnFrame(const Metrics& g, const Rect& column) {
    return Rect(-column.width() / 3, g.H - (column.height() + 10), column.width(), column.height());
}

Rect normalLensButtonFrame(const Metrics& g, const Rect& current, int i) {
    return Rect(current.x(), (g.m + 6 * g.f) * i, g.m, g.m);
}

Rect normalColumnFrame(const Metrics& g, double L) { return Rect(0, g.H - L, g.m, L); }

Rect triangleAboveColumn(const Metrics& g, const Rect& column, Size t) {
    return Rect(column.midX() - t.width / 2, column.y() - t.height - 10 * g.f, t.width, t.height);
}

std::string dwarfedLensTitle(const std::string& type, double ratio) {
    std::string prefix;
    if (type == "ultrawide") prefix = "uw\n";
    else if (type == "wide") prefix = "w\n";
    else if (type == "tele") prefix = "t\n";
    else return "";
    return prefix + fnd::numberText(ratio);
}

std::string normalLensTitle(double ratio, const std::string& side, const std::string& type, std::size_t* ratioLength) {
    std::string r = fnd::numberText(ratio);
    // Measured before the rest is appended, so the caller can style the ratio apart; null is
    // accepted when the length isn't wanted.
    if (ratioLength) *ratioLength = r.size();
    return r + "\n" + fnd::localized(side) + " " + fnd::localized(type);
}

}  // namespace screen
