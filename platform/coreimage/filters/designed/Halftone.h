#pragma once
// The geometry of the halftone screens, and the screens' rows.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/coreimage/Filter.h"
#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/designed/Curves.h"
#include "platform/coreimage/filters/designed/Pattern.h"

namespace ci::designed {

// Where a pixel lies in the screen's cells.
struct ScreenGeometry {
    double cx = 0, cy = 0, cosA = 1, sinA = 0, perCell = 1.0 / 6;
    float softness = 0.15f, fade = 1;

    ScreenGeometry(const Filter& f, double angle) {
        Vector centre = f.vector("inputCenter");
        cx = std::isfinite(centre.x) ? centre.x : 0;
        cy = std::isfinite(centre.y) ? centre.y : 0;
        if (!std::isfinite(angle)) angle = 0;
        cosA = std::cos(angle);
        sinA = std::sin(angle);
        double width = f.number("inputWidth");
        // One pixel of boundary at least: the pattern climbs 2 / width a pixel.
        float edge = width > 0 ? static_cast<float>(1 / width) : 1.0f;
        softness = std::max(0.5f * (1 - static_cast<float>(f.number("inputSharpness"))), edge);
        fade = smoothStep(1.0f, 2.5f, static_cast<float>(width));
        perCell = width > 0 ? 1 / width : 0;
    }
    // Cell coordinates (u along the angle, v across it).
    void cell(double x, double y, double& u, double& v) const {
        double dx = x - cx, dy = y - cy;
        u = (dx * cosA + dy * sinA) * perCell;
        v = (-dx * sinA + dy * cosA) * perCell;
    }
    // Coverage of white (or of ink) for a value against the pattern.
    float cover(float value, float pattern) const {
        float screened = smoothStep(-softness, softness, value - pattern);
        return value + fade * (screened - value);
    }
};

// Cyan, magenta, yellow and black inks, each its own dot screen at the
// printer's angles (15, 75, 0 and 45 degrees past the input angle), printed
// on white. Black replaces `gcr` of the grey the three colours share, and
// `ucr` of that black is taken back out of the colours.
struct CmykScreens {
    std::array<ScreenGeometry, 4> inks;
    float gcr = 1, ucr = 0.5f;
    const DotRanks* ranks = nullptr;
};
CmykScreens cmykScreens(const Filter& f);

// One row of the screen, pixel by pixel and ink by ink.
void cmykRowPlain(const CmykScreens& screens, const PixelRow& row);
// The same values, in the widest vector lanes the processor has.
void cmykRow(const CmykScreens& screens, const PixelRow& row);

// The grey screens' patterns: lines along the angle, round dots, lines
// crossed by fainter ones, rings about the centre.
enum class ScreenShape { Line, Dot, Hatched, Circular };

// A grey screen: the pixel's encoded luma against the pattern, white where
// it is above.
struct GreyScreen {
    ScreenShape shape;
    ScreenGeometry geometry;
    const DotRanks* ranks = nullptr;
};
GreyScreen greyScreen(const Filter& f, ScreenShape shape);

// One row of the grey screen, pixel by pixel.
void greyRowPlain(const GreyScreen& screen, const PixelRow& row);
// The same values, in the widest vector lanes the processor has.
void greyRow(const GreyScreen& screen, const PixelRow& row);

// Every form of the rows this processor runs, the pixel-by-pixel one first:
// for the tests that hold each to it bit for bit, and the benchmarks.
struct ScreenRowForm {
    const char* name;
    void (*cmyk)(const CmykScreens& screens, const PixelRow& row);
    void (*grey)(const GreyScreen& screen, const PixelRow& row);
};
std::vector<ScreenRowForm> screenRowForms();

}  // namespace ci::designed
