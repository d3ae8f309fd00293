// "ouibak": a black-and-white dot screen at a random angle, multiplied and
// darkened with the picture. "moop": three overexposed monochrome layers in
// an order chosen by the strength. "dnaz": exposed, denoised, colour-blended
// stages drawn over each other before a gamma adjustment.

#include <array>

#include "treatments/recipes/Recipes.h"

namespace treatments::recipes {

img::Image ouibak(RecipeRun& run) {
    const float m = run.m();
    const img::Image& S = run.S();
    img::Image P = run.pointSizeCopy();
    ci::Image C = run.coreImage(P);
    ci::Filter F = run.setUp("CINoiseReduction", C, {{"inputNoiseLevel", 0.004}, {"inputSharpness", 0.5}});
    // The exposure is a bitmap: the screen is centred by its size. The steps
    // before and after it are one render each.
    img::Image I = run.filter("CIExposureAdjust", run.chainedRender(F), {{kCIInputEVKey, 1.3}});
    double a = run.uniform(1, 100);
    ci::Image L = run.chainedFilter("CIDotScreen", I,
                                    {{"inputCenter", ci::Vector(widthOf(I) * 0.5, heightOf(I) * 0.5)},
                                     {"inputAngle", a / 100},
                                     {"inputWidth", 1.5f * m + 0.5f},
                                     {"inputSharpness", 0.3}});
    L = run.chainedFilter("CIPhotoEffectNoir", L);
    L = run.chainedFilter("CIExposureAdjust", L, {{kCIInputEVKey, 4.0}});
    L = run.chainedBlend("CIMultiplyCompositing", S, L);
    L = run.chainedFilter("CIPhotoEffectMono", L);
    I = run.blend("CIDarkenBlendMode", L, S);
    run.log("ouibak filtered");
    return I;
}

namespace {

const ci::Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

// The three layer colours, first to third, for the colour mode k = 1, 2, 3.
std::array<ci::Color, 3> moopLayerColours(float m) {
    if (m < 0.33f) return {kBlue, kRed, kGreen};
    if (m < 0.66f) return {kGreen, kBlue, kRed};
    return {kRed, kGreen, kBlue};
}

}  // namespace

img::Image moop(RecipeRun& run) {
    const img::Image& S = run.S();
    img::Image P = run.pointSizeCopy();
    ci::Image C = run.coreImage(P);
    const auto colours = moopLayerColours(run.m());

    ci::Filter F = run.setUp("CIColorMonochrome", C, {{"inputColor", colours[0]}, {"inputIntensity", 0.8}});
    // Every step is a point step: two renders, the luminosity layer a bitmap
    // between them, as both soft lights read it (a chained image read by two
    // steps would be computed for each).
    ci::Image L = run.chainedRender(F);
    L = run.chainedFilter("CIExposureAdjust", L, {{kCIInputEVKey, 4.0}});
    ci::Image X = run.chainedFilter("CIColorMonochrome", C, {{"inputColor", colours[1]}, {"inputIntensity", 0.8}});
    X = run.chainedFilter("CIExposureAdjust", X, {{kCIInputEVKey, 4.0}});
    const img::Image W = run.blend("CILuminosityBlendMode", X, L);
    X = run.chainedFilter("CIColorMonochrome", C, {{"inputColor", colours[2]}, {"inputIntensity", 1}});
    X = run.chainedFilter("CIExposureAdjust", X, {{kCIInputEVKey, 4.0}});
    X = run.chainedBlend("CISoftLightBlendMode", W, X);
    X = run.chainedBlend("CISoftLightBlendMode", X, W);
    X = run.chainedBlend("CISoftLightBlendMode", X, S);
    img::Image result = run.blend("CISaturationBlendMode", S, X);
    run.log("moop filtered");
    return result;
}

img::Image dnaz(RecipeRun& run) {
    const float m = run.m();
    const img::Image& S = run.S();
    img::Image P = run.pointSizeCopy();
    ci::Image C = run.coreImage(P);
    ci::Filter F = run.setUp("CIExposureAdjust", C, {{kCIInputEVKey, m + m + 2.0f}});
    // Two renders to the canvas, both of its pictures drawn on it, after the
    // exposure the noise reduction reads as a bitmap.
    img::Image W;
    {
        const img::Image E = run.render(F);
        ci::Image L = run.chainedFilter("CINoiseReduction", E, {{"inputNoiseLevel", 4}, {"inputSharpness", 30}});
        L = run.chainedFilter("CIExposureAdjust", L, {{kCIInputEVKey, (m - 1.0f) - 1.0f}});
        L = run.chainedBlend("CIColorBlendMode", S, L);
        W = run.blend("CISoftLightBlendMode", L, L);
    }
    img::Image I;
    {
        ci::Image L = run.chainedFilter("CIPhotoEffectNoir", W);
        L = run.chainedBlend("CIColorBlendMode", W, L);
        L = run.chainedFilter("CIPhotoEffectMono", L);
        I = run.blend("CISoftLightBlendMode", S, L);
    }
    W = run.canvas({run.w(), run.h()}, std::nullopt,
                   {{W, cg::BlendMode::normal, 0.3},
                    {I, cg::BlendMode::normal, 0.8},
                    {S, cg::BlendMode::normal, static_cast<double>(m) * 0.5}});
    W = run.filter("CIGammaAdjust", W, {{"inputPower", m + 0.5f}});
    // The one recipe that was silent; it names itself like the others.
    run.log("dnaz filtered");
    return W;
}

}  // namespace treatments::recipes
