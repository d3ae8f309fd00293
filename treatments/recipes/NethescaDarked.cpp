// "nethesca": the picture framed in white, glowed, ruled twice with line
// screens and laid back over itself with hard and soft light. "darked": a
// dark halftone pushed through exposure, contrast, a channel mix and a disc
// blur, laid in hard light over a tinted low-saturation copy.

#include <cmath>
#include <numbers>

#include "treatments/recipes/Recipes.h"

namespace treatments::recipes {

img::Image nethesca(RecipeRun& run) {
    const float m = run.m();
    const double w = run.w(), h = run.h(), s = run.s();
    const img::Image& S = run.S();
    img::Image K = run.canvas({w + 30, h + 30}, cg::Color::white(),
                              {{S, cg::BlendMode::normal, 1.0, cg::Rect(15, 15, std::trunc(w), std::trunc(h))}}, s);
    img::Image W = K;
    img::Image framedP = run.resized(K, (w + 30) / s, (h + 30) / s);
    ci::Image C = run.coreImage(framedP);
    ci::Filter F = run.makeFilter("CIColorControls");
    img::Image A = run.filter(
        F, C, {{kCIInputSaturationKey, 2.0f * m + 2.0f}, {kCIInputBrightnessKey, 0.5}, {kCIInputContrastKey, 0.5}});
    A = run.filter("CIGloom", A, {{"inputRadius", 2.5f * m + 7.5f}, {"inputIntensity", 3.5f * m + 6.5f}});
    W = A;
    A = run.filter("CILineScreen", A,
                   {{kCIInputAngleKey, std::numbers::pi / 2},
                    {kCIInputWidthKey, 3.0f * m + 6.0f},
                    {kCIInputSharpnessKey, 0.25f * m + 0.25f}});
    double r = run.uniform(0, 10);
    A = run.filter("CILineScreen", A,
                   {{kCIInputAngleKey, std::numbers::pi / 2 + r / 100},
                    {kCIInputWidthKey, 1.5f * m + 1.8f},
                    {kCIInputSharpnessKey, 2.0f * m + 0.1f}});
    A = run.blend("CIHardLightBlendMode", W, A);
    run.log("with " + sizeText(S.size()));
    run.log("worked " + sizeText(W.size()));
    run.log("filtered " + sizeText(A.size()));
    A = run.blend("CIHardLightBlendMode", S, run.cropped(A, (widthOf(A) - w) / 2, (heightOf(A) - h) / 2, w, h));
    A = run.blendWithItself("CISoftLightBlendMode", A);
    W = run.filter("CIColorControls", A,
                   {{kCIInputSaturationKey, 1}, {kCIInputBrightnessKey, 0.05}, {kCIInputContrastKey, 0.8}});
    A = run.blend("CISoftLightBlendMode", A, W);
    // The rectangle reaches past A's right and bottom edges; the crop keeps what lies inside.
    W = run.cropped(A, 15, 15, w, h);
    run.log("nethesca filtered");
    return W;
}

img::Image darked(RecipeRun& run) {
    const float m = run.m();
    const double w = run.w(), h = run.h();
    img::Image P = run.pointSizeCopy();
    ci::Image C = run.coreImage(P);
    ci::Filter F = run.setUp("CIExposureAdjust", C, {{kCIInputEVKey, 0.7f * m - 2.0f}});
    img::Image A = run.render(F);
    A = run.filter("CIPhotoEffectNoir", A);
    A = run.filter("CIPhotoEffectProcess", A);
    img::Image W =
        run.filter("CICMYKHalftone", A,
                   {{"inputWidth", 6}, {"inputAngle", 0}, {"inputSharpness", 0.7}, {"inputGCR", 1}, {"inputUCR", 0.5}});
    A = run.blendWithItself("CISourceAtopCompositing", W);
    A = run.filter("CIExposureAdjust", A, {{kCIInputEVKey, 4}});
    A = run.filter("CIColorControls", A,
                   {{kCIInputSaturationKey, 0.3}, {kCIInputBrightnessKey, 0.2}, {kCIInputContrastKey, -2}});
    A = run.colorMatrix(A, {0, 1, 1, 0}, {0, 1, 0, 0}, {0, 0, 1, 0});
    A = run.filter("CIDiscBlur", A, {{"inputRadius", 12}});
    A = run.filter("CIPhotoEffectProcess", A);
    A = run.filter("CIColorControls", A,
                   {{kCIInputSaturationKey, 0.3}, {kCIInputBrightnessKey, 0.2}, {kCIInputContrastKey, -1.2}});
    // The blur's growth over S's size, divided by 1.2 (not 2), comes off each side.
    double dx = (widthOf(A) - w) / 1.2, dy = (heightOf(A) - h) / 1.2;
    A = run.cropped(A, dx, dy, widthOf(A) - 2 * dx, heightOf(A) - 2 * dy);
    W = run.filter("CIColorControls", run.S(),
                   {{kCIInputSaturationKey, 0.3}, {kCIInputBrightnessKey, 0.2}, {kCIInputContrastKey, 0.7}});
    W = run.colorMatrix(W, {0.8, 0.2, 0, 0}, {0.1, 0.6, 0.1, 0}, {0.1, 0, 0.5, 0});
    W = run.cropped(W, (widthOf(W) - widthOf(A)) / 2, (heightOf(W) - heightOf(A)) / 2, widthOf(A), heightOf(A));
    A = run.blend("CIHardLightBlendMode", A, W);
    W = run.filter("CIColorControls", A,
                   {{kCIInputSaturationKey, 0.8}, {kCIInputBrightnessKey, -0.1}, {kCIInputContrastKey, 0.9}});
    run.log("darked filtered");
    return W;
}

}  // namespace treatments::recipes
