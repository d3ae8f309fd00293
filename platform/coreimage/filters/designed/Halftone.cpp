// Halftone screens. Each screen is a threshold pattern P (0...1) repeating
// every `width` pixels about the centre, turned by the angle; a pixel is
// white where its encoded luma exceeds P and black elsewhere. Sharpness sets
// how soft the boundary is (never softer than a pixel, never harder either,
// so the dots stay smooth), and a screen finer than the pixels can hold
// fades into the plain grey it would average to instead of beating into
// moiré.

#include <algorithm>
#include <cmath>

#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/designed/Curves.h"
#include "platform/coreimage/filters/designed/Families.h"
#include "platform/coreimage/filters/designed/Luma.h"
#include "platform/coreimage/filters/designed/Pattern.h"

namespace ci {

namespace {

using designed::dotPattern;
using designed::smoothStep;
using designed::triangle;

enum class Screen { Line, Dot, Hatched, Circular };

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

float pattern(Screen screen, const ScreenGeometry& g, const designed::DotRanks& ranks, double x, double y) {
    if (screen == Screen::Circular) {
        double dx = x - g.cx, dy = y - g.cy;
        return triangle(std::sqrt(dx * dx + dy * dy) * g.perCell);
    }
    double u, v;
    g.cell(x, y, u, v);
    switch (screen) {
    case Screen::Line: return triangle(v);
    case Screen::Dot: return dotPattern(ranks, u, v);
    case Screen::Hatched: return std::max(triangle(v), 0.5f * triangle(u));
    case Screen::Circular: break;
    }
    return 0;
}

std::optional<Image> greyScreen(const Filter& f, Screen screen) {
    Image in = *f.image("inputImage");
    const ScreenGeometry g(f, screen == Screen::Circular ? 0.0 : f.number("inputAngle"));
    const designed::DotRanks* ranks = &designed::dotRanks();
    return pointKernel({in}, in.extent(), [g, screen, ranks](const PixelRow& row) {
        const float* p = row.inputs[0];
        float* o = row.output;
        const double y = row.y + 0.5;
        for (int i = 0; i < row.count; ++i, p += 4, o += 4) {
            float l = fastLinearToSRGB(designed::straightLuma(p));
            float v = fastSRGBToLinear(g.cover(l, pattern(screen, g, *ranks, row.x + i + 0.5, y))) * p[3];
            o[0] = o[1] = o[2] = v;
            o[3] = p[3];
        }
    });
}

// --- CICMYKHalftone ----------------------------------------------------------

// Cyan, magenta, yellow and black inks, each its own dot screen at the
// printer's angles (15, 75, 0 and 45 degrees past the input angle), printed
// on white. Black replaces `gcr` of the grey the three colours share, and
// `ucr` of that black is taken back out of the colours.
constexpr double kInkAngles[4] = {15, 75, 0, 45};

std::optional<Image> cmykHalftone(const Filter& f) {
    Image in = *f.image("inputImage");
    const double angle = f.number("inputAngle");
    const float gcr = static_cast<float>(f.number("inputGCR")), ucr = static_cast<float>(f.number("inputUCR"));
    std::array<ScreenGeometry, 4> inks = {
        ScreenGeometry(f, angle + kInkAngles[0] * M_PI / 180), ScreenGeometry(f, angle + kInkAngles[1] * M_PI / 180),
        ScreenGeometry(f, angle + kInkAngles[2] * M_PI / 180), ScreenGeometry(f, angle + kInkAngles[3] * M_PI / 180)};
    const designed::DotRanks* ranks = &designed::dotRanks();
    return pointKernel({in}, in.extent(), [inks, gcr, ucr, ranks](const PixelRow& row) {
        const float* p = row.inputs[0];
        float* o = row.output;
        const double y = row.y + 0.5;
        for (int i = 0; i < row.count; ++i, p += 4, o += 4) {
            float c[4];
            unpremultiply(p, c);
            float ink[4];
            for (int k = 0; k < 3; ++k) ink[k] = 1 - std::clamp(fastLinearToSRGB(c[k]), 0.0f, 1.0f);
            float black = std::clamp(gcr * std::min({ink[0], ink[1], ink[2]}), 0.0f, 1.0f);
            for (int k = 0; k < 3; ++k) ink[k] = std::clamp(ink[k] - ucr * black, 0.0f, 1.0f);
            ink[3] = black;
            const double x = row.x + i + 0.5;
            float printed[4];
            for (int k = 0; k < 4; ++k) {
                double u, v;
                inks[static_cast<std::size_t>(k)].cell(x, y, u, v);
                printed[k] = inks[static_cast<std::size_t>(k)].cover(ink[k], dotPattern(*ranks, u, v));
            }
            const float paper = 1 - printed[3], a = p[3];
            for (int k = 0; k < 3; ++k) o[k] = fastSRGBToLinear((1 - printed[k]) * paper) * a;
            o[3] = a;
        }
    });
}

std::vector<Parameter> screenParameters(bool angled) {
    std::vector<Parameter> ps = {imageParameter("inputImage", "The image to screen."),
                                 vectorParameter("inputCenter", Vector(150, 150), "Where the pattern is anchored.")};
    if (angled)
        ps.push_back(numberParameter("inputAngle", 0, {.sliderMinimum = -M_PI, .sliderMaximum = M_PI},
                                     "Turn of the pattern, in radians."));
    ps.push_back(numberParameter("inputWidth", 6, {.sliderMinimum = 1, .sliderMaximum = 50},
                                 "Period of the pattern in pixels."));
    ps.push_back(numberParameter("inputSharpness", 0.7, {.sliderMinimum = 0, .sliderMaximum = 1},
                                 "1 gives crisp boundaries, 0 the softest."));
    return ps;
}

}  // namespace

void declareHalftoneFilters(FilterList& list) {
    list.push_back({"CILineScreen", "A greyscale screen of parallel lines.", screenParameters(true), ExtentRule::Input,
                    [](const Filter& f) { return greyScreen(f, Screen::Line); }});
    list.push_back({"CIDotScreen", "A greyscale screen of round dots.", screenParameters(true), ExtentRule::Input,
                    [](const Filter& f) { return greyScreen(f, Screen::Dot); }});
    list.push_back({"CIHatchedScreen", "A greyscale screen of hatching, crossed in the darks.", screenParameters(true),
                    ExtentRule::Input, [](const Filter& f) { return greyScreen(f, Screen::Hatched); }});
    list.push_back({"CICircularScreen", "A greyscale screen of rings about the centre.", screenParameters(false),
                    ExtentRule::Input, [](const Filter& f) { return greyScreen(f, Screen::Circular); }});
    std::vector<Parameter> cmyk = screenParameters(true);
    cmyk.push_back(numberParameter("inputGCR", 1, {.sliderMinimum = 0, .sliderMaximum = 1},
                                   "Share of the colours' common grey printed in black."));
    cmyk.push_back(numberParameter("inputUCR", 0.5, {.sliderMinimum = 0, .sliderMaximum = 1},
                                   "Share of that black taken out of the colour inks."));
    list.push_back({"CICMYKHalftone", "Four-colour printed dots on white paper.", std::move(cmyk), ExtentRule::Input,
                    cmykHalftone});
}

}  // namespace ci
