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
    img::Image I = run.render(F);
    I = run.filter("CIExposureAdjust", I, {{kCIInputEVKey, 1.3}});
    double a = run.uniform(1, 100);
    I = run.filter("CIDotScreen", I,
                   {{"inputCenter", ci::Vector(widthOf(I) * 0.5, heightOf(I) * 0.5)},
                    {"inputAngle", a / 100},
                    {"inputWidth", 1.5f * m + 0.5f},
                    {"inputSharpness", 0.3}});
    I = run.filter("CIPhotoEffectNoir", I);
    I = run.filter("CIExposureAdjust", I, {{kCIInputEVKey, 4.0}});
    I = run.blend("CIMultiplyCompositing", S, I);
    I = run.filter("CIPhotoEffectMono", I);
    I = run.blend("CIDarkenBlendMode", I, S);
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
    img::Image A = run.render(F);
    img::Image W = A;
    img::Image X = A;
    W = run.filter("CIExposureAdjust", W, {{kCIInputEVKey, 4.0}});
    X = run.filter("CIColorMonochrome", C, {{"inputColor", colours[1]}, {"inputIntensity", 0.8}});
    X = run.filter("CIExposureAdjust", X, {{kCIInputEVKey, 4.0}});
    X = run.blend("CILuminosityBlendMode", X, W);
    W = X;
    X = run.filter("CIColorMonochrome", C, {{"inputColor", colours[2]}, {"inputIntensity", 1}});
    X = run.filter("CIExposureAdjust", X, {{kCIInputEVKey, 4.0}});
    X = run.blend("CISoftLightBlendMode", W, X);
    X = run.blend("CISoftLightBlendMode", X, W);
    W = X;
    X = run.blend("CISoftLightBlendMode", W, S);
    W = X;
    X = run.blend("CISaturationBlendMode", S, W);
    W = X;
    run.log("moop filtered");
    return W;
}

img::Image dnaz(RecipeRun& run) {
    const float m = run.m();
    const img::Image& S = run.S();
    img::Image P = run.pointSizeCopy();
    ci::Image C = run.coreImage(P);
    ci::Filter F = run.setUp("CIExposureAdjust", C, {{kCIInputEVKey, m + m + 2.0f}});
    img::Image I = run.render(F);
    I = run.filter("CINoiseReduction", I, {{"inputNoiseLevel", 4}, {"inputSharpness", 30}});
    I = run.filter("CIExposureAdjust", I, {{kCIInputEVKey, (m - 1.0f) - 1.0f}});
    I = run.blend("CIColorBlendMode", S, I);
    I = run.blendWithItself("CISoftLightBlendMode", I);
    img::Image W = I;
    I = run.filter("CIPhotoEffectNoir", I);
    I = run.blend("CIColorBlendMode", W, I);
    I = run.filter("CIPhotoEffectMono", I);
    I = run.blend("CISoftLightBlendMode", S, I);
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
