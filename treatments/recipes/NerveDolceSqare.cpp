// "nerve" and "dolce": a colour-control pass, a tone curve and a vibrance
// boost laid back over the picture with soft light. "sqare": large square
// pixels, in two versions chosen by the strength.

#include <algorithm>

#include "platform/foundation/NumberText.h"
#include "treatments/recipes/Recipes.h"

namespace treatments::recipes {

img::Image nerve(RecipeRun& run) {
    img::Image P = run.pointSizeCopy();
    ci::Image C = run.coreImage(P);
    ci::Filter F = run.makeFilter("CIColorControls");
    // Point steps only: one render from C to the result.
    ci::Image I = run.chainedFilter(
        F, C, {{kCIInputSaturationKey, 1.8}, {kCIInputBrightnessKey, 0.5}, {kCIInputContrastKey, 1.4}});
    I = run.chainedFilter("CILinearToSRGBToneCurve", I);
    I = run.chainedFilter("CIVibrance", I, {{"inputAmount", 2}});
    I = run.chainedFilter("CIPhotoEffectInstant", I);
    const ci::Image T = run.chainedBlend("CISoftLightBlendMode", I, C);
    img::Image R = run.blend("CISoftLightBlendMode", T, T);
    run.log("nerve filtered");
    return R;
}

img::Image dolce(RecipeRun& run) {
    const float m = run.m();
    img::Image P = run.pointSizeCopy();
    ci::Image C = run.coreImage(P);
    ci::Filter F = run.makeFilter("CIColorControls");
    ci::Image I = run.chainedFilter(
        F, C, {{kCIInputSaturationKey, 1.4}, {kCIInputBrightnessKey, 0.5}, {kCIInputContrastKey, 1.4}});
    I = run.chainedFilter("CILinearToSRGBToneCurve", I);
    I = run.chainedFilter("CIVibrance", I, {{"inputAmount", (0.5f * m + 0.5f) * 2.0f}});
    img::Image W = run.blend("CISoftLightBlendMode", I, C);
    run.log("dolce filtered");
    return W;
}

namespace {

// Cells are anchored on S's width on both axes, as the look was made.
ci::Vector pixellateCentre(const RecipeRun& run) { return ci::Vector(run.w() * 0.5, run.w() * 0.5); }

// A draw of 0 would ask for cells of infinite size; below 0.1 the cells are
// ten pictures wide already, so flooring the draw there changes no picture.
constexpr double kSmallestScaleDraw = 0.1;

img::Image sqareVersion10(RecipeRun& run) {
    const double w = run.w(), h = run.h();
    img::Image P = run.pointSizeCopy();
    ci::Image C = run.coreImage(P, /*applyOrientation=*/true);
    ci::Filter F = run.makeFilter("CIPixellate");
    // Both grids are read once, pixel for pixel, by the subtraction: one render.
    const ci::Image X =
        run.chainedFilter(F, C, {{kCIInputCenterKey, pixellateCentre(run)}, {kCIInputScaleKey, w / 10}});
    double r = run.uniform(0, 10);
    const ci::Image Y = run.chainedFilter(
        "CIPixellate", C,
        {{kCIInputCenterKey, pixellateCentre(run)}, {kCIInputScaleKey, w / std::max(r, kSmallestScaleDraw)}});
    const img::Image D = run.blend("CISubtractBlendMode", Y, X);
    img::Image Z = run.bitmapCrop(D, w * 5 / 100, h * 5 / 100, w, h);
    img::Image I = run.blend("CISoftLightBlendMode", Z, run.S());
    run.log("square filter 1.0");
    return I;
}

img::Image sqareVersion11(RecipeRun& run) {
    const double w = run.w(), h = run.h();
    img::Image P = run.pointSizeCopy();
    ci::Image C = run.coreImage(P);
    ci::Filter F = run.makeFilter("CIPixellate");
    img::Image X = run.filter(F, C, {{kCIInputCenterKey, pixellateCentre(run)}, {kCIInputScaleKey, w / 66}});
    img::Image Z = run.bitmapCrop(X, w * 5 / 100, h * 5 / 100, w, h);
    img::Image T = run.bitmapCrop(run.S(), w - widthOf(Z), h - heightOf(Z), widthOf(Z), heightOf(Z));
    ci::Image L = run.chainedBlend("CISoftLightBlendMode", Z, T);
    L = run.chainedBlend("CILinearBurnBlendMode", Z, L);
    L = run.chainedBlend("CIScreenBlendMode", Z, L);
    img::Image I = run.blend("CIHardLightBlendMode", L, T);
    run.log("square filter 1.1");
    return I;
}

}  // namespace

img::Image sqare(RecipeRun& run) {
    img::Image I;
    if (run.m() < 0.5f) {
        run.log("modulation " + fnd::numberText(run.m()));
        I = sqareVersion10(run);
    } else {
        I = sqareVersion11(run);
    }
    run.log("sqare filtered");
    return run.resized(I, run.w(), run.h());
}

}  // namespace treatments::recipes
