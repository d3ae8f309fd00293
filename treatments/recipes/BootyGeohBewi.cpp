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
        img::Image W =
            run.filter("CIColorControls", U,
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
    I = run.blend("CISoftLightBlendMode", T, C);
    I = run.blendWithItself("CISoftLightBlendMode", I);
    run.log("goeh filtered");
    return I;
}

img::Image bewi(RecipeRun& run) {
    const float m = run.m();
    img::Image P = run.pointSizeCopy();
    ci::Image C = run.coreImage(P);
    img::Image A = run.filter("CIColorControls", C,
                              {{kCIInputSaturationKey, 1.4}, {kCIInputBrightnessKey, 0.5}, {kCIInputContrastKey, 1.4}});
    img::Image X = run.filter("CIPhotoEffectMono", C);
    img::Image B = run.filter("CIPhotoEffectInstant", C);
    X = run.blend("CISoftLightBlendMode", B, X);
    X = run.blend("CISoftLightBlendMode", X, A);
    X = run.blendWithItself("CISoftLightBlendMode", X);
    run.log("modulation " + fnd::numberText(m));
    if (m < 0.4f) {
        X = run.filter("CISepiaTone", X);
        X = run.blendWithItself("CISoftLightBlendMode", X);
        X = run.filter("CIColorControls", X,
                       {{kCIInputSaturationKey, 0.2}, {kCIInputBrightnessKey, 0}, {kCIInputContrastKey, 1}});
    } else if (m < 0.8f) {
        X = run.filter("CIPhotoEffectNoir", X);
    } else if (m <= 1.0f) {
        X = run.filter("CIPhotoEffectMono", X);
    }
    run.log("bewi filtered");
    return X;
}

}  // namespace treatments::recipes
