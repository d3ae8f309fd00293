#pragma once
// Shorthands shared by the later recipes: the bump step centred on U, the
// channel-weighting matrix, matrices with their own alpha vector, the closing
// lines, and the texts of colours and their luminosity in the console lines.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/NumberText.h"
#include "treatments/InsaturatorSteps.h"

namespace treatments::recipes {

// `CIBumpDistortion` of the image at strength k, centred on U with U's larger
// side as radius, whatever the image's own size.
inline img::Image bump(RecipeRun& run, StepInput image, float k) {
    const double Uw = widthOf(run.U()), Uh = heightOf(run.U());
    return run.filter("CIBumpDistortion", image,
                      {{kCIInputCenterKey, ci::Vector(Uw / 2, Uh / 2)},
                       {kCIInputRadiusKey, std::max(Uw, Uh)},
                       {kCIInputScaleKey, k}});
}

// Each channel weighted by its own factor (a, c, dd) and fed by the other two at b.
inline img::Image channelMatrixStep(RecipeRun& run, StepInput image, double a, double b, double c, double dd) {
    return run.colorMatrix(image, {a, b, b, 0}, {b, c, b, 0}, {b, b, dd, 0});
}

// `CIColorMatrix` with all five vectors given, the alpha vector included.
inline img::Image matrixStep(RecipeRun& run, StepInput image, ci::Vector red, ci::Vector green, ci::Vector blue,
                             ci::Vector alpha) {
    return run.filter("CIColorMatrix", image,
                      {{"inputRVector", red},
                       {"inputGVector", green},
                       {"inputBVector", blue},
                       {"inputAVector", alpha},
                       {"inputBiasVector", ci::Vector(0, 0, 0, 0)}});
}

// The same step handed on in tiles to the step that reads it, with a bias.
inline ci::Image chainedMatrixStep(RecipeRun& run, StepInput image, ci::Vector red, ci::Vector green, ci::Vector blue,
                                   ci::Vector alpha, ci::Vector bias = ci::Vector(0, 0, 0, 0)) {
    return run.chainedFilter("CIColorMatrix", image,
                             {{"inputRVector", red},
                              {"inputGVector", green},
                              {"inputBVector", blue},
                              {"inputAVector", alpha},
                              {"inputBiasVector", bias}});
}

// Draws layers in order on a canvas a recipe keeps open.
inline void drawLayers(RecipeRun& run, std::optional<cg::CanvasCompositor>& canvas,
                       std::initializer_list<CanvasLayer> layers) {
    for (const CanvasLayer& layer : layers) run.draw(canvas, layer);
}

// The closing lines (the picture's size line, then the name line); W is returned.
inline img::Image closingLines(RecipeRun& run, img::Image W, std::string_view nameLine) {
    run.logSizeOfPicture(W);
    run.log(nameLine);
    return W;
}

// The luminosity the recipes read from a colour's first three components.
inline double luminosityOf(const cg::Color& c) {
    return std::sqrt(0.299 * c.r * c.r + 0.587 * c.g * c.g + 0.114 * c.b * c.b);
}

// A colour's component list in a console line: "[0.5, 0.25, 0.0, 1.0]".
inline std::string componentsText(const cg::Color& c) {
    return "[" + fnd::numberText(c.r) + ", " + fnd::numberText(c.g) + ", " + fnd::numberText(c.b) + ", " +
           fnd::numberText(c.a) + "]";
}

// A colour in a console line: "RGBA 0.5 0.25 0.0 1.0".
inline std::string colorText(const cg::Color& c) {
    return "RGBA " + fnd::numberText(c.r) + " " + fnd::numberText(c.g) + " " + fnd::numberText(c.b) + " " +
           fnd::numberText(c.a);
}

}  // namespace treatments::recipes
