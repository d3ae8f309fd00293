// "Herate": stacked vignettes, a bulge and a pinch around a dot and a hatched
// screen laid over in soft light, zoomed into the centre. "gulbul": each
// channel turned into blurred edge work and layered over black with the
// picture. "karbad bob": each channel set apart from the other two by
// greyscale subtraction and layered with the picture's luminosity and colour.
// The last two work on the picture framed in white and cut the frame off again.

#include <algorithm>

#include "treatments/recipes/ChainedEnhancement.h"
#include "treatments/recipes/RecipeShorthands.h"
#include "treatments/recipes/Recipes.h"

namespace treatments::recipes {

namespace {

using cg::BlendMode;

// U drawn into the middle of a white frame 100 points wide.
img::Image framedCopy(RecipeRun& run) {
    const img::Image& U = run.U();
    return run.withBorder(cg::Color::white(), 100, run.resized(U, widthOf(U) + 200, heightOf(U) + 200));
}

// The framed picture at U's size again.
img::Image frameCutOff(RecipeRun& run, const img::Image& W) {
    const double Uw = widthOf(run.U()), Uh = heightOf(run.U());
    return run.resized(run.cropped(W, 100, 100, Uw, Uh), Uw, Uh);
}

const ci::Vector kZero(0, 0, 0, 0);
const ci::Vector kOpaque(0, 0, 0, 1);
const ci::Vector kHalfAlpha(0, 0, 0, 0.5);

img::Image redOnly(RecipeRun& run, StepInput X, ci::Vector r) { return matrixStep(run, X, r, kZero, kZero, kOpaque); }
img::Image greenOnly(RecipeRun& run, StepInput X, ci::Vector g, ci::Vector a = kOpaque) {
    return matrixStep(run, X, kZero, g, kZero, a);
}
img::Image blueOnly(RecipeRun& run, StepInput X, ci::Vector b, ci::Vector a = kOpaque) {
    return matrixStep(run, X, kZero, kZero, b, a);
}

// redOnly's step handed on in tiles to the step that reads it.
ci::Image chainedRedOnly(RecipeRun& run, StepInput X, ci::Vector r) {
    return chainedMatrixStep(run, X, r, kZero, kZero, kOpaque);
}

const ci::Vector kRed(1, 0, 0, 0), kGreen(0, 1, 0, 0), kBlue(0, 0, 1, 0), kSum(1, 1, 1, 0);

ci::Image chainedGreyscale(RecipeRun& run, StepInput X) {
    return run.chainedFilter("CIColorControls", X,
                             {{kCIInputSaturationKey, 0}, {kCIInputBrightnessKey, 0}, {kCIInputContrastKey, 1}});
}

}  // namespace

img::Image herate(RecipeRun& run) {
    const float t = 1.0f - run.m();
    const img::Image& U = run.U();
    const double Uw = widthOf(U), Uh = heightOf(U);

    // Rendered step by step: the vignettes and the two screens handed on in
    // tiles measured slower (3 to 5 % more CPU).
    img::Image A = run.filter("CIVignette", U, {{kCIInputRadiusKey, 1.3}, {kCIInputIntensityKey, -1}});
    for (int i = 0; i < 2; ++i) A = run.filter("CIVignette", A, {{kCIInputRadiusKey, 1.3}, {kCIInputIntensityKey, -1}});
    for (int i = 0; i < 3; ++i) A = run.filter("CIVignette", A, {{kCIInputRadiusKey, 1.3}, {kCIInputIntensityKey, 1}});
    A = run.filter("CIBumpDistortion", A,
                   {{kCIInputCenterKey, ci::Vector(widthOf(A) / 2, heightOf(A) / 2)},
                    {kCIInputRadiusKey, std::max(Uw, Uh)},
                    {kCIInputScaleKey, 0.035f * t + 0.35f}});
    const float screenWidth = 1.5f * t + 0.5f;
    double r = run.uniform(1, 100);
    img::Image B = run.filter("CIDotScreen", A,
                              {{"inputCenter", ci::Vector(widthOf(A) / 2, heightOf(A) / 2)},
                               {"inputAngle", r / 100},
                               {"inputWidth", screenWidth},
                               {"inputSharpness", 0.3}});
    r = run.uniform(1, 100);
    B = run.filter("CIHatchedScreen", B,
                   {{"inputCenter", ci::Vector(widthOf(B) / 2, heightOf(B) / 2)},
                    {"inputAngle", r / 100},
                    {"inputWidth", screenWidth},
                    {"inputSharpness", 0.3}});
    A = run.canvas({widthOf(A), heightOf(A)}, cg::Color::white(),
                   {{A, BlendMode::normal, 1.0}, {B, BlendMode::softLight, 0.4}});
    A = run.filter("CIBumpDistortion", A,
                   {{kCIInputCenterKey, ci::Vector(widthOf(A) / 2, heightOf(A) / 2)},
                    {kCIInputRadiusKey, std::max(Uw, Uh)},
                    {kCIInputScaleKey, -0.08f * t - 0.8f}});
    A = run.centreCropped(A, Uw, Uh);
    const double zoom = 1.35 + 0.037 * t;
    const img::Image R = run.resized(A, zoom * Uw, zoom * Uh);
    A = run.centreCropped(R, Uw, Uh);
    A = run.canvas({widthOf(A), heightOf(A)}, cg::Color::white(),
                   {{A, BlendMode::normal, 0.9}, {U, BlendMode::normal, 0.15}});
    const img::Image W = run.autoEnhanced(run.resized(A, Uw, Uh));
    return closingLines(run, W, "Herate filtered");
}

img::Image gulbul(RecipeRun& run) {
    const float t = 1.0f - run.m();
    const img::Image W = framedCopy(run);
    const double Ww = widthOf(W), Wh = heightOf(W);
    // Edge work at S's width, blurred hard, each cut back to the frame's size.
    auto blurredEdges = [&](const img::Image& X) {
        img::Image Y = run.filter("CIEdgeWork", X, {{kCIInputRadiusKey, run.w() / 40 * 1.5}});
        Y = run.centreCropped(Y, Ww, Wh);
        Y = run.filter("CIGaussianBlur", Y, {{kCIInputRadiusKey, 150}});
        return run.centreCropped(Y, Ww, Wh);
    };
    auto overBlack = [&](const img::Image& X) {
        return run.canvas({widthOf(X), heightOf(X)}, cg::Color::black(),
                          {{X, BlendMode::normal, 1.0}, {W, BlendMode::normal, 0.2}});
    };

    img::Image A = redOnly(run, W, kRed);
    A = blurredEdges(A);
    A = redOnly(run, A, kRed);
    A = overBlack(A);

    img::Image B = greenOnly(run, W, kGreen);
    B = blurredEdges(B);
    B = greenOnly(run, B, kGreen, kHalfAlpha);
    B = overBlack(B);
    A = run.canvas({widthOf(A), heightOf(A)}, cg::Color::black(),
                   {{B, BlendMode::normal, 0.5}, {A, BlendMode::normal, 0.5}});

    B = blueOnly(run, W, kBlue, kHalfAlpha);
    B = blurredEdges(B);
    B = blueOnly(run, B, kBlue);
    B = overBlack(B);
    A = run.canvas({widthOf(B), heightOf(B)}, cg::Color::black(),
                   {{B, BlendMode::normal, 1.0}, {A, BlendMode::normal, 0.5}});

    const cg::Rect ofB(0, 0, widthOf(B), heightOf(B));
    img::Image result = run.canvas({widthOf(A), heightOf(A)}, cg::Color::black(),
                                   {{W, BlendMode::normal, 1.0},
                                    {A, BlendMode::normal, 0.5},
                                    {A, BlendMode::color, 0.5},
                                    {W, BlendMode::luminosity, 0.5},
                                    {A, BlendMode::softLight, 0.5},
                                    {A, BlendMode::difference, 0.7 * t, ofB},
                                    {A, BlendMode::difference, 0.8 * t, ofB},
                                    {A, BlendMode::luminosity, t, ofB},
                                    {W, BlendMode::luminosity, 0.2 * t, ofB}});
    result = run.autoEnhanced(frameCutOff(run, result));
    return closingLines(run, result, "gulbul filtered");
}

img::Image karbadBob(RecipeRun& run) {
    const float m = run.m();
    const img::Image W = framedCopy(run);
    // A channel of W moved into red, in grey.
    auto greyRed = [&](ci::Vector from) { return chainedGreyscale(run, chainedRedOnly(run, W, from)); };
    // The first channel less the two others, in grey: point steps, each
    // result read once, so the render of the step that reads this does them all.
    auto apart = [&](ci::Vector channel, ci::Vector other1, ci::Vector other2) {
        ci::Image A = greyRed(channel);
        A = run.chainedBlend("CISubtractBlendMode", greyRed(other1), A);
        return run.chainedBlend("CISubtractBlendMode", greyRed(other2), A);
    };
    auto overBlack = [&](const img::Image& C, const img::Image& A) {
        return run.canvas({widthOf(A), heightOf(A)}, cg::Color::black(),
                          {{C, BlendMode::normal, 1.0}, {A, BlendMode::normal, 0.5}});
    };
    auto contrastBoost = [&](StepInput C, ci::Value saturation) {
        return run.filter(
            "CIColorControls", C,
            {{kCIInputSaturationKey, saturation}, {kCIInputBrightnessKey, 0.5}, {kCIInputContrastKey, 2}});
    };

    img::Image A = redOnly(run, apart(kRed, kGreen, kBlue), kSum);
    img::Image C = A;

    A = greenOnly(run, apart(kGreen, kRed, kBlue), kSum);
    C = overBlack(C, A);
    C = contrastBoost(C, 1);

    A = blueOnly(run, apart(kBlue, kRed, kGreen), kSum);
    C = contrastBoost(chainedAutoEnhanced(run, overBlack(C, A)), 0.5f * m - 0.5f + 1.0f);

    A = run.centreCropped(A, widthOf(W), heightOf(W));
    img::Image result = run.canvas({widthOf(A), heightOf(A)}, cg::Color::black(),
                                   {{C, BlendMode::normal, 1.0},
                                    {W, BlendMode::luminosity, 1.0},
                                    {W, BlendMode::color, 0.6 * m},
                                    {C, BlendMode::softLight, 0.3 * m}});
    // No enhancement here, unlike its neighbours.
    result = frameCutOff(run, result);
    return closingLines(run, result, "karbad bob filtered");
}

}  // namespace treatments::recipes
