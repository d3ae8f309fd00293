// "booty": a strong vignette from white and grey masks, coarsened through a
// tiny JPEG copy, with the bottom 3 % trimmed. "geoh": soft edge lines laid
// over the picture. "bewi": a soft black-and-white picture finished by the
// strength with sepia, noir or mono.

#include <algorithm>

#include "platform/foundation/NumberText.h"
#include "treatments/recipes/Recipes.h"

namespace treatments::recipes {

img::Image booty(RecipeRun& run) {
    const img::Image& U = run.U();
    const bool version10 = run.m() < 0.5f;
    if (version10) run.log("modulation " + fnd::numberText(run.m()));

    const double r0 = std::min(run.w(), run.h());
    const ci::Vector centre(widthOf(U) * 0.5, heightOf(U) * 0.5);
    const cg::Size size{widthOf(U), heightOf(U)};

    // Rendered step by step: handed on in tiles as one render, these steps
    // measured slower (the white mask is read by both multiplications).
    img::Image X =
        run.filter("CIVignetteEffect", U,
                   {{kCIInputCenterKey, centre}, {kCIInputIntensityKey, 1}, {kCIInputRadiusKey, r0 * 0.5 * 1.2}});
    X = run.blendWithItself("CISoftLightBlendMode", X);
    X = run.blendWithItself("CILinearDodgeBlendMode", X);
    img::Image Y = run.canvas(size, cg::Color::white(), {});
    Y = run.filter("CIVignetteEffect", Y,
                   {{kCIInputCenterKey, centre}, {kCIInputIntensityKey, 1}, {kCIInputRadiusKey, r0 * 0.5 * 1.2}});
    X = run.blend("CIMultiplyBlendMode", Y, X);
    X = run.blend("CIMultiplyBlendMode", Y, X);
    Y = run.canvas(size, cg::Color::lightGray(), {});
    Y = run.filter("CIVignetteEffect", Y,
                   {{kCIInputCenterKey, centre}, {kCIInputIntensityKey, 1}, {kCIInputRadiusKey, r0 * 0.5 * 1.1}});
    X = run.blend("CIColorDodgeBlendMode", Y, X);

    // Coarsening: a 200-point-wide JPEG at the lowest quality, stretched back.
    img::Image G = run.canvas({200, 200 / (widthOf(X) / heightOf(X))}, cg::Color::white(), {{X}});
    img::Image H = run.jpegCopy(G);
    img::Image K = run.canvas({widthOf(X), heightOf(X)}, cg::Color::white(), {{H}});

    // The colour dodge has no background: it composites K over transparent, so E is K.
    img::Image T, J;
    img::Image E = run.filter("CIColorDodgeBlendMode", K);
    if (version10) {
        J = run.jpegCopy(E);
        T = E;
    } else {
        H = run.jpegCopy(E);
        const ci::Image W =
            run.chainedFilter("CIColorControls", U,
                              {{kCIInputSaturationKey, 1.4}, {kCIInputBrightnessKey, 0.3}, {kCIInputContrastKey, 1.2}});
        img::Image R = run.blend("CISoftLightBlendMode", W, H);
        T = R;
        J = R;
    }
    run.log("booty filtered");
    run.log(fnd::numberText(heightOf(T) / widthOf(T) * widthOf(J)));
    return run.cropped(T, 0, 0, widthOf(T), heightOf(T) * 97 / 100);
}

img::Image geoh(RecipeRun& run) {
    const double w = run.w(), h = run.h();
    img::Image P = run.pointSizeCopy();
    ci::Image C = run.coreImage(P, /*applyOrientation=*/true);
    ci::Filter F = run.makeFilter("CIEdgeWork");
    img::Image I = run.filter(F, C, {{kCIInputRadiusKey, w / 40 * (1 + 0.5)}});
    I = run.filter("CIGaussianBlur", I, {{kCIInputRadiusKey, 1.0}});
    img::Image T = run.bitmapCrop(I, (widthOf(I) - w) * 0.5, (heightOf(I) - h) * 0.5, w, h);
    const ci::Image L = run.chainedBlend("CISoftLightBlendMode", T, C);
    I = run.blend("CISoftLightBlendMode", L, L);
    run.log("goeh filtered");
    return I;
}

img::Image bewi(RecipeRun& run) {
    const float m = run.m();
    img::Image P = run.pointSizeCopy();
    ci::Image C = run.coreImage(P);
    // Point steps only, each result read once: one render from C to the
    // finish, or to the last blend when the strength asks for none.
    const ci::Image A = run.chainedFilter(
        "CIColorControls", C, {{kCIInputSaturationKey, 1.4}, {kCIInputBrightnessKey, 0.5}, {kCIInputContrastKey, 1.4}});
    ci::Image X = run.chainedFilter("CIPhotoEffectMono", C);
    const ci::Image B = run.chainedFilter("CIPhotoEffectInstant", C);
    X = run.chainedBlend("CISoftLightBlendMode", B, X);
    X = run.chainedBlend("CISoftLightBlendMode", X, A);
    const bool finished = m <= 1.0f;
    img::Image R;
    if (finished) X = run.chainedBlend("CISoftLightBlendMode", X, X);
    else R = run.blend("CISoftLightBlendMode", X, X);
    run.log("modulation " + fnd::numberText(m));
    if (m < 0.4f) {
        X = run.chainedFilter("CISepiaTone", X);
        X = run.chainedBlend("CISoftLightBlendMode", X, X);
        R = run.filter("CIColorControls", X,
                       {{kCIInputSaturationKey, 0.2}, {kCIInputBrightnessKey, 0}, {kCIInputContrastKey, 1}});
    } else if (m < 0.8f) {
        R = run.filter("CIPhotoEffectNoir", X);
    } else if (finished) {
        R = run.filter("CIPhotoEffectMono", X);
    }
    run.log("bewi filtered");
    return R;
}

}  // namespace treatments::recipes
