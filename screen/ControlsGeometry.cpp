/*
 * Turns the screen metrics into frames and centres for the camera controls, with no view touched
 * and no state kept. Most of the central controls hang on the trigger: triggerFrame comes first,
 * and its rectangle is passed as T to the functions that place things around it. The lens and
 * output columns are instead built up from the bottom edge, one at the left and one at the right.
 * y grows downwards, so subtracting from g.H or T.y() moves a control up.
 */
#include "screen/ControlsGeometry.h"

#include <cmath>

namespace screen {

// A fifth of the side stays free below the trigger: with s = 100 and H = 800 it runs from y = 680
// to 780.
Rect triggerFrame(const Metrics& g) {
    const double s = g.triggerSide();
    return Rect(g.W / 2 - s / 2, g.H - 1.2 * s, s, s);
}

Rect flashButtonFrame(const Metrics& g, const Rect& T) {
    return Rect(T.x() + 0.9 * T.width(), T.y() + T.height() / 1.3, g.W / 12, g.W / 12);
}

Size effectButtonSize(const Metrics& g) { return {g.W / 8, g.W / 8}; }

// Both effect buttons are centred vertically on the trigger, overlapping its edges by 15f.
Rect insaturatorButtonFrame(const Metrics& g, const Rect& T) {
    return Rect(T.x() - g.W / 8 + 15 * g.f, T.midY() - g.W / 16, g.W / 8, g.W / 8);
}

Rect filmulatorButtonFrame(const Metrics& g, const Rect& T) {
    return Rect(T.maxX() - 15 * g.f, T.midY() - g.W / 16, g.W / 8, g.W / 8);
}

// The centre lies up and to the right on the trigger's 45 degree diagonal, 0.58 of a side from its
// middle. For a side of 100 that is about 41 right and 41 up, just outside the circle of radius 50
// inscribed in the trigger.
Point frameskinButtonCentre(const Rect& T) {
    constexpr double diagonal = 0.7071067811865476;
    return {T.midX() + 0.58 * T.height() * diagonal, T.midY() - 0.58 * T.width() * diagonal};
}

Rect filterButtonFrame(const Metrics& g, const Rect& T) {
    Size size{T.width() - 12 * g.f, T.width() + 12 * g.f};
    return centredAt({T.midX(), T.midY() - T.height() / 2 + 12 * g.f}, size);
}

Rect timerButtonFrame(const Metrics& g, const Rect& T) {
    Size size{T.width() / 2, T.width() / 2 + 12 * g.f};
    return centredAt({T.midX(), T.y() + 3 * g.f}, size);
}

// The height is a little more than the distance kept by the first term: with T 102 wide and f = 1,
// y is H - 35 and the height 34, which ends 1 above the screen's bottom.
Rect presetPageControlFrame(const Metrics& g, const Rect& T) {
    return Rect(T.midX() - T.width(), g.H - T.width() / 3.4 - 5 * g.f, 2 * T.width(), T.width() / 3);
}

Rect variatorSliderFrame(const Metrics& g, const Rect& outputColumn) {
    const double thickness = 20 * g.f;
    return Rect(g.W - thickness, outputColumn.y() - kVariatorSliderLength, thickness, kVariatorSliderLength);
}

Rect lensButtonFrame(const Metrics& g, int lens) { return columnButtonFrame(g, g.m, lens); }

Rect lensOrderBadgeFrame(const Metrics& g, const Rect& button) {
    return Rect(0, button.y() - 10 * g.f, g.m / 4, g.m / 4);
}

Rect inputColumnFrame(const Metrics& g, int lenses) {
    const double h = columnHeight(g, g.m, lenses);
    return Rect(0, g.H - h, g.m, h);
}

Rect outputButtonFrame(const Metrics& g, int output) { return columnButtonFrame(g, g.m, output); }

Rect outputColumnFrame(const Metrics& g, int outputs) {
    const double h = columnHeight(g, g.m, outputs);
    return Rect(g.W - g.m, g.H - h, g.m, h);
}

Rect appInfoButtonFrame(const Metrics& g) { return Rect(g.W / 2 - 24 * g.f, 36 * g.f, 48 * g.f, 48 * g.f); }

// The text starts S above the middle of the screen and ends 0.65 S below it.
Rect alertTextFrame(const Metrics& g, int S) { return Rect(0, g.H / 2 - S, g.W, 1.65 * S); }

double capturingIndicatorY(const Metrics& g, const Rect& alert) { return alert.y() + alert.height() + 6 * g.f; }

Rect headingFrame(const Metrics& g) { return Rect(g.W / 4, 130, g.W / 2, 30); }

Rect framePanelPreviewFrame(const Rect& T) { return Rect(T.x(), T.midY(), T.width(), T.width()); }

Rect framePanelPreviewImageFrame(const Metrics& g, const Rect& T) {
    const double side = T.width() / 2;
    return Rect(T.midX() - side / 2, g.H - side, side, side);
}

std::optional<Rect> previewPictureFrame(const Metrics& g, Size format) {
    // The comparisons are negated so that NaN is refused along with zero and negative sizes;
    // infinity needs its own test.
    if (!(format.width > 0) || !(format.height > 0) || !std::isfinite(format.width) || !std::isfinite(format.height))
        return std::nullopt;
    // The format's width is the long side of the upright picture: 1920 x 1080 on W = 360 gives I =
    // 640, and H = 800 then leaves 80 above and below. A picture taller than the screen gets a
    // negative y.
    const double I = format.width * g.W / format.height;
    return Rect(0, (g.H - I) / 2, g.W, I);
}

}  // namespace screen
