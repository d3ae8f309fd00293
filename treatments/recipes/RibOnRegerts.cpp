// "rib on": sharpened, pinched and tinted by three random gains, with a
// ruled, comic, bulged copy laid over in soft light and a vignette. "regerts":
// each channel printed as a degraded glowing halftone, recombined, adjusted
// and mixed with the picture through ten drawn layers. Both lose 10 points
// at every edge.

#include <algorithm>
#include <optional>

#include "treatments/recipes/RecipeShorthands.h"
#include "treatments/recipes/Recipes.h"

namespace treatments::recipes {

namespace {

// `CIColorMatrix` of the input, alpha passed through, as RecipeRun::colorMatrix
// sets it, with the render handed on to the next step.

}  // namespace

img::Image ribOn(RecipeRun& run) {
    const float m = run.m();
    const img::Image& W = run.U();
    const double Ww = widthOf(W), Wh = heightOf(W);

    img::Image A = run.filter("CISharpenLuminance", W, {{kCIInputSharpnessKey, 3.0f * m + 8.0f}});
    A = run.filter("CIBumpDistortion", A,
                   {{kCIInputCenterKey, ci::Vector(Ww / 2, Wh / 2)},
                    {kCIInputRadiusKey, std::max(Ww, Wh)},
                    {kCIInputScaleKey, -0.005f * m - 0.01f}});
    A = run.centreCropped(A, W);
    img::Image B = run.filter("CIColorControls", W,
                              {{kCIInputSaturationKey, (1.0f - m) * (-0.3f) + 2.0f},
                               {kCIInputBrightnessKey, 0.85},
                               {kCIInputContrastKey, m + 3.0f}});
    double gr = run.uniform(0.85, 1), gg = run.uniform(0.85, 1), gb = run.uniform(0.85, 1);
    // The tinted soft light is read once, by the last blend: it is computed
    // inside that blend's render.
    std::optional<ci::Image> T = chainedMatrixStep(run, A, {gr, 0, 0, 0}, {0, gg, 0, 0}, {0, 0, gb, 0}, {0, 0, 0, 1},
                                                   {gr / 10, gg / 10, gb / 10, 0});
    T = run.chainedBlend("CISoftLightBlendMode", B, *T);
    A = img::Image();

    const float lineWidth = 2.0f * m + 18.0f, lineSharpness = 0.25f * m + 0.25f;
    // Both screens are centred on B's size, which the first does not change.
    B = run.filter("CILineScreen",
                   run.chainedFilter("CILineScreen", B,
                                     {{kCIInputCenterKey, ci::Vector(widthOf(B) / 2, heightOf(B) / 2)},
                                      {kCIInputAngleKey, 0},
                                      {kCIInputWidthKey, lineWidth},
                                      {kCIInputSharpnessKey, lineSharpness}}),
                   {{kCIInputCenterKey, ci::Vector(widthOf(B) / 2, heightOf(B) / 2)},
                    {kCIInputAngleKey, 1.5707963f},
                    {kCIInputWidthKey, lineWidth},
                    {kCIInputSharpnessKey, lineSharpness}});
    B = run.filter("CIGaussianBlur", B, {{kCIInputRadiusKey, 2.0f * m + 4.0f}});
    B = run.centreCropped(B, W);
    B = run.filter("CIComicEffect", B);
    B = run.filter("CIBumpDistortion", B,
                   {{kCIInputCenterKey, ci::Vector(widthOf(B) / 2, heightOf(B) / 2)},
                    {kCIInputRadiusKey, std::max(widthOf(B), heightOf(B))},
                    {kCIInputScaleKey, 0.003f * m + 0.012f}});
    B = run.centreCropped(B, W);
    B = run.filter("CIGaussianBlur", B, {{kCIInputRadiusKey, (1.0f - m) * (-3.0f) + 6.0f}});
    B = run.centreCropped(B, W);
    A = run.blend("CISoftLightBlendMode", B, *T);
    T.reset();
    A = run.filter("CIVignetteEffect", A,
                   {{kCIInputCenterKey, ci::Vector(widthOf(A) / 2, heightOf(A) / 2)},
                    {kCIInputIntensityKey, -0.35f * m + 0.4f},
                    {kCIInputRadiusKey, widthOf(A)}});
    img::Image result = run.cropped(A, 10, 10, widthOf(A) - 20, heightOf(A) - 20);
    run.logSizeOfPicture(result);
    run.log("rib on filtered");
    return result;
}

namespace {

enum class Channel { red, green, blue };

// The colour matrix that puts `v` in channel c's own vector and zeros elsewhere.
img::Image channelMatrix(RecipeRun& run, const img::Image& image, Channel c, ci::Vector v) {
    const ci::Vector zero(0, 0, 0, 0);
    return run.colorMatrix(image, c == Channel::red ? v : zero, c == Channel::green ? v : zero,
                           c == Channel::blue ? v : zero);
}

// One channel of U scaled by x, coarsened, glowed and printed as a halftone,
// the halftone's sum put back into that channel alone.
img::Image halftoneChannelLayer(RecipeRun& run, Channel c, double x, float q) {
    const float m = run.m();
    const img::Image& W = run.U();
    const ci::Vector gain = c == Channel::red     ? ci::Vector(x, 0, 0, 0)
                            : c == Channel::green ? ci::Vector(0, x, 0, 0)
                                                  : ci::Vector(0, 0, x, 0);
    img::Image X = channelMatrix(run, W, c, gain);
    X = run.jpegCopy(X);
    X = run.filter("CIGloom", X, {{"inputRadius", 2.5f * m + 7.5f}, {"inputIntensity", 0.5f * m + 0.5f}});
    X = run.centreCropped(X, W);
    X = run.filter(
        "CICMYKHalftone", X,
        {{"inputCenter", ci::Vector(widthOf(X) / 2, heightOf(X) / 2)}, {"inputWidth", q}, {"inputAngle", 0}});
    return channelMatrix(run, X, c, ci::Vector(1, 1, 1, 0));
}

}  // namespace

img::Image regerts(RecipeRun& run) {
    const float m = run.m();
    const img::Image& W = run.U();
    const double x = 0.15f * m + 0.3f;
    const float q = 30.0f * m + 20.0f;

    img::Image A = halftoneChannelLayer(run, Channel::red, x, q);
    img::Image B = halftoneChannelLayer(run, Channel::green, x, q);
    A = run.blend("CILightenBlendMode", A, B);
    B = halftoneChannelLayer(run, Channel::blue, x, q);
    A = run.blend("CILightenBlendMode", A, B);
    A = run.jpegCopy(A);
    A = run.autoEnhanced(A);
    A = run.filter("CIColorControls", A,
                   {{kCIInputSaturationKey, 0.2},
                    {kCIInputBrightnessKey, (1.0f - m) * 0.15f + 0.8f},
                    {kCIInputContrastKey, (1.0f - m) * 0.35f + 2.5f}});
    A = run.blend("CISoftLightBlendMode", W, A);
    A = run.filter("CIHighlightShadowAdjust", A, {{"inputHighlightAmount", m + 1.0f}, {"inputShadowAmount", m + 1.0f}});
    A = run.filter("CIGammaAdjust", A, {{"inputPower", 1}});
    A = run.filter("CIExposureAdjust", A, {{kCIInputEVKey, (1.0f - m) * 0.7f}});
    B = A;
    A = run.filter("CIGloom", A, {{"inputRadius", 20}, {"inputIntensity", 1}});
    A = run.centreCropped(A, W);
    A = run.autoEnhanced(A);
    using cg::BlendMode;
    A = run.canvas({widthOf(A), heightOf(A)}, cg::Color::white(),
                   {{W, BlendMode::normal, 1.0},
                    {A, BlendMode::hardLight, 0.2},
                    {B, BlendMode::normal, 0.8},
                    {A, BlendMode::difference, 0.3},
                    {B, BlendMode::hardLight, 0.6},
                    {W, BlendMode::exclusion, 0.8},
                    {W, BlendMode::luminosity, 0.1},
                    {W, BlendMode::color, 0.2},
                    {W, BlendMode::lighten, 0.1},
                    {A, BlendMode::color, 0.5}});
    A = run.autoEnhanced(A);
    img::Image result = run.cropped(A, 10, 10, widthOf(A) - 20, heightOf(A) - 20);
    run.logSizeOfPicture(result);
    run.log("regerts filtered");
    return result;
}

}  // namespace treatments::recipes
