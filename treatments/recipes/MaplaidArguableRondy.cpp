// "maplaid": one colour channel, greyed and enhanced, coloured again by the
// picture. "arguable": the three channels inset in white borders and tilted
// a little, out of register. "rondy": a bulge, a vignette, a zoom-blurred and
// a bloomed copy laid over with soft light.

#include <algorithm>
#include <cmath>

#include "treatments/recipes/ChainedEnhancement.h"
#include "treatments/recipes/Recipes.h"

namespace treatments::recipes {

namespace {

enum class Channel { red, green, blue };

// Channel c of the picture alone at gain 1; the other two become 0.
img::Image keepChannel(RecipeRun& run, const img::Image& image, Channel c) {
    const ci::Vector zero(0, 0, 0, 0);
    return run.colorMatrix(image, c == Channel::red ? ci::Vector(1, 0, 0, 0) : zero,
                           c == Channel::green ? ci::Vector(0, 1, 0, 0) : zero,
                           c == Channel::blue ? ci::Vector(0, 0, 1, 0) : zero);
}

// keepChannel's step handed on in tiles to the step that reads it.
ci::Image chainedKeepChannel(RecipeRun& run, StepInput image, Channel c) {
    const ci::Vector zero(0, 0, 0, 0);
    return run.chainedFilter("CIColorMatrix", image,
                             {{"inputRVector", c == Channel::red ? ci::Vector(1, 0, 0, 0) : zero},
                              {"inputGVector", c == Channel::green ? ci::Vector(0, 1, 0, 0) : zero},
                              {"inputBVector", c == Channel::blue ? ci::Vector(0, 0, 1, 0) : zero},
                              {"inputAVector", ci::Vector(0, 0, 0, 1)},
                              {"inputBiasVector", ci::Vector(0, 0, 0, 0)}});
}

Channel maplaidChannel(float m) {
    if (m < 0.33f) return Channel::red;
    if (m < 0.66f) return Channel::green;
    return Channel::blue;
}

}  // namespace

img::Image maplaid(RecipeRun& run) {
    const img::Image& S = run.S();
    const Channel ch = maplaidChannel(run.m());
    // Each enhancement measures a rendered picture; from it to the next, point
    // steps: one render each run.
    const ci::Image K = chainedKeepChannel(run, S, ch);
    img::Image A = run.filter("CIColorControls", K,
                              {{kCIInputSaturationKey, 0}, {kCIInputBrightnessKey, 0}, {kCIInputContrastKey, 1}});
    ci::Image L = run.chainedBlend("CIColorBlendMode", S, chainedAutoEnhanced(run, A));
    const double brightness = ch == Channel::blue ? 0.29 : 0.05;
    const double contrast = ch == Channel::red ? 0.8 : ch == Channel::green ? 0.7 : 1.2;
    L = run.chainedFilter(
        "CIColorControls", L,
        {{kCIInputSaturationKey, 1}, {kCIInputBrightnessKey, brightness}, {kCIInputContrastKey, contrast}});
    A = run.filter("CIGammaAdjust", L, {{"inputPower", 0.6}});
    const ci::Image E = chainedAutoEnhanced(run, A);
    A = run.blend("CISoftLightBlendMode", E, E);
    img::Image W = run.autoEnhanced(A);
    run.log("maplaid filtered");
    return W;
}

namespace {

// The border bound Int(30m) + 21, at least 1 so that a border can always be drawn.
int arguableBorderBound(float m) {
    float thirtyM = std::clamp(30.0f * m, -1.0e6f, 1.0e6f);
    return std::max(static_cast<int>(thirtyM) + 21, 1);
}

// A tilt under one degree, growing with m: (r - 0.5) in Double, the rest in single precision.
float arguableTilt(double r, float m) { return static_cast<float>(r - 0.5) * 0.03272492f * m; }

// One channel set in a white border of a drawn width and tilted by a drawn angle.
img::Image insetAndTilt(RecipeRun& run, const img::Image& channel, int border) {
    float tilt = arguableTilt(run.uniform(0, 1), run.m());
    return run.rotated(run.withBorder(cg::Color::white(), border, channel), tilt);
}

}  // namespace

img::Image arguable(RecipeRun& run) {
    const img::Image& S = run.S();
    const int n = arguableBorderBound(run.m());

    img::Image W = keepChannel(run, S, Channel::red);
    int i1 = run.uniformInt(n);
    W = insetAndTilt(run, W, i1);

    img::Image A = keepChannel(run, S, Channel::green);
    int i2 = run.uniformInt(n);
    A = insetAndTilt(run, A, i2);
    int M = std::max(i1, i2);
    // Rendered, not handed on to the next lightening: handed on, the pair
    // measured no faster at m 1 and held one more picture at the peak.
    W = run.blend("CILightenBlendMode", A, W);

    A = keepChannel(run, S, Channel::blue);
    int i3 = run.uniformInt(n);
    M = std::max(M, i3);
    A = insetAndTilt(run, A, i3);
    W = run.blend("CILightenBlendMode", A, W);

    const double gx = std::trunc(widthOf(W) - run.w()), gy = std::trunc(heightOf(W) - run.h());
    W = run.cropped(W, gx + M, gy + M, std::trunc(run.w()) - gx - 2 * M, std::trunc(run.h()) - gy - 2 * M);
    W = run.autoEnhanced(W);
    run.logSizeOfPicture(W);
    run.log("arguable filtered");
    return W;
}

img::Image rondy(RecipeRun& run) {
    const float m = run.m();
    const img::Image& W = run.U();
    const double Ww = widthOf(W), Wh = heightOf(W);
    const ci::Vector centre(Ww / 2, Wh / 2);

    img::Image A = run.filter(
        "CIBumpDistortion", W,
        {{kCIInputCenterKey, centre}, {kCIInputRadiusKey, std::max(Ww, Wh)}, {kCIInputScaleKey, 0.08f * m + 0.01f}});
    A = run.centreCropped(A, W);
    A = run.filter("CIVignette", A, {{kCIInputRadiusKey, 1}, {kCIInputIntensityKey, 1}});
    img::Image B = run.filter("CIZoomBlur", A, {{kCIInputCenterKey, centre}, {kCIInputAmountKey, m + 0.5f}});
    B = run.filter("CIGaussianBlur", B, {{kCIInputRadiusKey, 5.0f * m + 5.0f}});
    B = run.cropped(B, (widthOf(B) - Ww) / 2, (heightOf(B) - Wh) / 2, run.w(), run.h());
    const ci::Image G = run.chainedFilter(
        "CIColorControls", B,
        {{kCIInputSaturationKey, 0.4f * m + 1.0f}, {kCIInputBrightnessKey, 0.28}, {kCIInputContrastKey, 0.95}});
    A = run.blend("CISoftLightBlendMode", A, G);
    B = run.filter("CIBloom", A, {{kCIInputRadiusKey, 5.0f * m + 5.0f}, {kCIInputIntensityKey, 0.5}});
    B = run.cropped(B, (widthOf(B) - run.w()) / 2, (heightOf(B) - run.h()) / 2, Ww, Wh);
    A = run.blend("CISoftLightBlendMode", A, B);
    A = run.filter("CISharpenLuminance", A, {{kCIInputSharpnessKey, 2.0f * m}});
    img::Image result = run.autoEnhanced(A);
    run.logSizeOfPicture(result);
    run.log("rondy filtered");
    return result;
}

}  // namespace treatments::recipes
