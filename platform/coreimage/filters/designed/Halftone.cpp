// Halftone screens. Each screen is a threshold pattern P (0...1) repeating
// every `width` pixels about the centre, turned by the angle; a pixel is
// white where its encoded luma exceeds P and black elsewhere. Sharpness sets
// how soft the boundary is (never softer than a pixel, never harder either,
// so the dots stay smooth), and a screen finer than the pixels can hold
// fades into the plain grey it would average to instead of beating into
// moiré.

#include <memory>

#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/designed/Families.h"
#include "platform/coreimage/filters/designed/Halftone.h"

namespace ci {

namespace {

using designed::ScreenShape;

std::optional<Image> screened(const Filter& f, ScreenShape shape) {
    Image in = *f.image("inputImage");
    const auto screen = std::make_shared<const designed::GreyScreen>(designed::greyScreen(f, shape));
    return pointKernel({in}, in.extent(), [screen](const PixelRow& row) { designed::greyRow(*screen, row); });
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
                    [](const Filter& f) { return screened(f, ScreenShape::Line); }});
    list.push_back({"CIDotScreen", "A greyscale screen of round dots.", screenParameters(true), ExtentRule::Input,
                    [](const Filter& f) { return screened(f, ScreenShape::Dot); }});
    list.push_back({"CIHatchedScreen", "A greyscale screen of hatching, crossed in the darks.", screenParameters(true),
                    ExtentRule::Input, [](const Filter& f) { return screened(f, ScreenShape::Hatched); }});
    list.push_back({"CICircularScreen", "A greyscale screen of rings about the centre.", screenParameters(false),
                    ExtentRule::Input, [](const Filter& f) { return screened(f, ScreenShape::Circular); }});
    std::vector<Parameter> cmyk = screenParameters(true);
    cmyk.push_back(numberParameter("inputGCR", 1, {.sliderMinimum = 0, .sliderMaximum = 1},
                                   "Share of the colours' common grey printed in black."));
    cmyk.push_back(numberParameter("inputUCR", 0.5, {.sliderMinimum = 0, .sliderMaximum = 1},
                                   "Share of that black taken out of the colour inks."));
    list.push_back({"CICMYKHalftone", "Four-colour printed dots on white paper.", std::move(cmyk), ExtentRule::Input,
                    cmykHalftone});
}

}  // namespace ci
