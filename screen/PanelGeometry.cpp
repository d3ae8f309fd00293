/*
 * Lays out the panel's contents from the screen width and idiom factor, in the panel's own
 * coordinates except for the panel itself.
 */
#include "screen/PanelGeometry.h"

namespace screen {

PanelFrames framePanelFrames(const Metrics& g) {
    const double f = g.f;
    const double a = g.W - 36 * f, c = (a - 48) / 2;
    PanelFrames p;
    p.panel = Rect(18 * f, -(c + 108), a, c + 108);
    p.examplePhoto = Rect(24, 108 - 18 * f, c, c);
    p.frameskinText = Rect(24 + c, 108 - 18 * f, c, c);
    p.logo = Rect(24, 108 - 12 * f + c, c / 2, c / 4);
    p.filmulatorText = Rect(24 + c / 2, p.logo.y(), 1.5 * c, c / 4);
    const double closeWidth = a * 0.125, closeHeight = 24 * f;
    // Centred horizontally in the panel.
    p.closeButton = Rect(a / 2 - closeWidth / 2, p.logo.maxY() + 6 * f, closeWidth, closeHeight);
    // Leaves 22f below the close button. For W = 390 and f = 1, c is 153 and the height grows from
    // 261 to 339.25.
    p.finalHeight = p.panel.height() + p.logo.height() + closeHeight + 16 * f;
    return p;
}

}  // namespace screen
