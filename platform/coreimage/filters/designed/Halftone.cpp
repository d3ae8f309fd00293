// Halftone screens. Each screen is a threshold pattern P (0...1) repeating
// every `width` pixels about the centre, turned by the angle; a pixel is
// white where its encoded luma exceeds P and black elsewhere. Sharpness sets
// how soft the boundary is (never softer than a pixel, never harder either,
// so the dots stay smooth), and a screen finer than the pixels can hold
// fades into the plain grey it would average to instead of beating into
// moiré.

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/designed/Curves.h"
#include "platform/coreimage/filters/designed/Families.h"
#include "platform/coreimage/filters/designed/Halftone.h"
#include "platform/coreimage/filters/designed/Luma.h"
#include "platform/coreimage/filters/designed/Pattern.h"

namespace ci {

namespace {

using designed::dotPattern;
using designed::ScreenGeometry;
using designed::triangle;

enum class Screen { Line, Dot, Hatched, Circular };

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

std::optional<Image> cmykHalftone(const Filter& f) {
    Image in = *f.image("inputImage");
    const auto screens = std::make_shared<const designed::CmykScreens>(designed::cmykScreens(f));
    return pointKernel({in}, in.extent(), [screens](const PixelRow& row) { designed::cmykRow(*screens, row); });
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
