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
    // The glow is read by both screens and by the hard light over them: one
    // bitmap, the screens computed inside that blend's render.
    A = run.filter("CIGloom", A, {{"inputRadius", 2.5f * m + 7.5f}, {"inputIntensity", 3.5f * m + 6.5f}});
    W = A;
    {
        ci::Image L = run.chainedFilter("CILineScreen", A,
                                        {{kCIInputAngleKey, std::numbers::pi / 2},
                                         {kCIInputWidthKey, 3.0f * m + 6.0f},
                                         {kCIInputSharpnessKey, 0.25f * m + 0.25f}});
        double r = run.uniform(0, 10);
        L = run.chainedFilter("CILineScreen", L,
                              {{kCIInputAngleKey, std::numbers::pi / 2 + r / 100},
                               {kCIInputWidthKey, 1.5f * m + 1.8f},
                               {kCIInputSharpnessKey, 2.0f * m + 0.1f}});
        A = run.blend("CIHardLightBlendMode", W, L);
    }
    run.log("with " + sizeText(S.size()));
    run.log("worked " + sizeText(W.size()));
    run.log("filtered " + sizeText(A.size()));
    // The soft light of the blend with itself is a bitmap: two steps read it.
    {
        const ci::Image L = run.chainedBlend("CIHardLightBlendMode", S,
                                             run.cropped(A, (widthOf(A) - w) / 2, (heightOf(A) - h) / 2, w, h));
        // The glow and the uncropped blend are read no more: their bitmaps go
        // before the render.
        W = A = img::Image();
        A = run.blend("CISoftLightBlendMode", L, L);
    }
    A = run.blend(
        "CISoftLightBlendMode", A,
        run.chainedFilter("CIColorControls", A,
                          {{kCIInputSaturationKey, 1}, {kCIInputBrightnessKey, 0.05}, {kCIInputContrastKey, 0.8}}));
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
    // Exposure to the colour matrix in one render, and the disc blur to the
    // colour controls in another: the blur reads the matrix's bitmap, and the
    // controls' size is read.
    img::Image A;
    {
        ci::Image L = run.chainedRender(F);
        L = run.chainedFilter("CIPhotoEffectNoir", L);
        L = run.chainedFilter("CIPhotoEffectProcess", L);
        L = run.chainedFilter(
            "CICMYKHalftone", L,
            {{"inputWidth", 6}, {"inputAngle", 0}, {"inputSharpness", 0.7}, {"inputGCR", 1}, {"inputUCR", 0.5}});
        L = run.chainedBlend("CISourceAtopCompositing", L, L);
        L = run.chainedFilter("CIExposureAdjust", L, {{kCIInputEVKey, 4}});
        L = run.chainedFilter("CIColorControls", L,
                              {{kCIInputSaturationKey, 0.3}, {kCIInputBrightnessKey, 0.2}, {kCIInputContrastKey, -2}});
        A = run.colorMatrix(L, {0, 1, 1, 0}, {0, 1, 0, 0}, {0, 0, 1, 0});
    }
    {
        ci::Image L = run.chainedFilter("CIDiscBlur", A, {{"inputRadius", 12}});
        L = run.chainedFilter("CIPhotoEffectProcess", L);
        A = run.filter("CIColorControls", L,
                       {{kCIInputSaturationKey, 0.3}, {kCIInputBrightnessKey, 0.2}, {kCIInputContrastKey, -1.2}});
    }
    // The blur's growth over S's size, divided by 1.2 (not 2), comes off each side.
    double dx = (widthOf(A) - w) / 1.2, dy = (heightOf(A) - h) / 1.2;
    A = run.cropped(A, dx, dy, widthOf(A) - 2 * dx, heightOf(A) - 2 * dy);
    img::Image W = run.colorMatrix(
        run.chainedFilter("CIColorControls", run.S(),
                          {{kCIInputSaturationKey, 0.3}, {kCIInputBrightnessKey, 0.2}, {kCIInputContrastKey, 0.7}}),
        {0.8, 0.2, 0, 0}, {0.1, 0.6, 0.1, 0}, {0.1, 0, 0.5, 0});
    W = run.cropped(W, (widthOf(W) - widthOf(A)) / 2, (heightOf(W) - heightOf(A)) / 2, widthOf(A), heightOf(A));
    W = run.filter("CIColorControls", run.chainedBlend("CIHardLightBlendMode", A, W),
                   {{kCIInputSaturationKey, 0.8}, {kCIInputBrightnessKey, -0.1}, {kCIInputContrastKey, 0.9}});
    run.log("darked filtered");
    return W;
}

}  // namespace treatments::recipes
