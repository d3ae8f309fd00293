// "safrano": two line-screen versions of the picture showing through masks
// grown from its own edges. "AchDr": a tinted, bumped copy with a glow of its
// edges, layered in difference, colour, lighten, soft light and highlights.
// "semi": three bumped, channel-weighted copies stacked with colour dodges.

#include <algorithm>
#include <numbers>

#include "treatments/recipes/RecipeShorthands.h"
#include "treatments/recipes/Recipes.h"

namespace treatments::recipes {

namespace {

// One masked line-screen version of U: edges at two divisors, blurred into a
// mask, a line screen at the angle added over U and shown through the mask.
img::Image maskedLineScreen(RecipeRun& run, float firstDivisor, float secondDivisor,
                            std::optional<double> screenAngle) {
    const img::Image& U = run.U();
    const double shorter = std::min(widthOf(U), heightOf(U));
    img::Image A = run.filter("CIEdgeWork", U, {{kCIInputRadiusKey, shorter / static_cast<double>(firstDivisor)}});
    A = run.centreCropped(A, U);
    A = run.filter("CIEdgeWork", A, {{kCIInputRadiusKey, shorter / static_cast<double>(secondDivisor)}});
    A = run.filter("CIGaussianBlur", A, {{kCIInputRadiusKey, shorter / 10}});
    A = run.centreCropped(A, U);
    // The screen and the sum are computed inside the masked blend's render.
    ci::Image B = screenAngle ? run.chainedFilter("CILineScreen", U, {{kCIInputAngleKey, *screenAngle}})
                              : run.chainedFilter("CILineScreen", U);
    B = run.chainedBlend("CIAdditionCompositing", B, U);
    ci::Filter F = run.setUp("CIBlendWithAlphaMask", B);
    run.setInput(F, kCIInputBackgroundImageKey, U);
    run.setInput(F, kCIInputMaskImageKey, A);
    return run.render(F);
}

}  // namespace

img::Image safrano(RecipeRun& run) {
    const float m = run.m();
    const float blurRadius = m + 2.5f;
    // Both blurs are computed inside the soft light's render.
    img::Image A;
    {
        const ci::Image C = run.chainedFilter("CIGaussianBlur",
                                              maskedLineScreen(run, 30 - 10 * m, 50 - 10 * m, std::nullopt),
                                              {{kCIInputRadiusKey, blurRadius}});
        const ci::Image B = run.chainedFilter("CIGaussianBlur",
                                              maskedLineScreen(run, 40 - 10 * m, 70 - 10 * m, std::numbers::pi / 2),
                                              {{kCIInputRadiusKey, blurRadius}});
        A = run.blend("CISoftLightBlendMode", B, C);
    }
    img::Image W = run.cropped(A, 10, 10, widthOf(A) - 20, heightOf(A) - 20);
    return closingLines(run, W, "safrano filtered");
}

img::Image achDr(RecipeRun& run) {
    using cg::BlendMode;
    const float m = run.m();
    const img::Image& U = run.U();

    img::Image A = channelMatrixStep(run, run.S(), 1, 0.2, 1, 1);
    A = bump(run, A, 0.02f * m + 0.01f);
    A = run.centreCropped(A, U);

    const double grow = 0.5f * m;
    img::Image B = run.resized(A, widthOf(A) / 1.4 + grow, heightOf(A) / 1.4 + grow);
    const img::Image C = B;
    const double w0 = widthOf(B), h0 = heightOf(B);
    B = run.filter("CIEdges", B);
    B = run.filter("CIGloom", B);
    B = run.filter("CIBloom", B,
                   {{kCIInputRadiusKey, std::max(widthOf(B), heightOf(B)) / 20}, {kCIInputIntensityKey, 0.5}});
    B = run.cropped(B, (widthOf(B) - w0) / 2, (heightOf(B) - h0) / 2, w0, h0);
    B = run.blend("CISoftLightBlendMode", B, C);
    B = run.cropped(B, 0, 0, widthOf(B) - 1, heightOf(B) - 1);
    B = run.resized(B, widthOf(A), heightOf(A));
    // The difference is a bitmap, as two steps read it; the colour and the
    // lighten blends are computed inside the colour controls' render.
    B = run.blend("CIDifferenceBlendMode", B, A);

    const img::Image K = A;
    {
        ci::Image L = run.chainedBlend("CIColorBlendMode", A, B);
        L = run.chainedBlend("CILightenBlendMode", L, B);
        A = run.filter("CIColorControls", L,
                       {{kCIInputSaturationKey, 1}, {kCIInputBrightnessKey, 0.3}, {kCIInputContrastKey, 0.7}});
    }
    A = run.autoEnhanced(A);
    A = run.blend("CISoftLightBlendMode", K, run.chainedBlend("CISoftLightBlendMode", K, A));
    A = run.filter("CIHighlightShadowAdjust", A,
                   {{"inputHighlightAmount", 0.3f * m + 0.1f}, {"inputShadowAmount", 0.5f * m + 0.5f}});

    const float d = 30 - 10 * m;
    img::Image E =
        run.filter("CIEdgeWork", A, {{kCIInputRadiusKey, std::min(widthOf(K), heightOf(K)) / static_cast<double>(d)}});
    E = run.centreCropped(E, A);
    // The mask is the edge image: taken from A, the edge work would be made for nothing.
    B = run.filter("CIMaskToAlpha", E);
    A = run.blend("CIColorBlendMode", K, B);
    A = run.canvas({widthOf(A), heightOf(A)}, cg::Color::white(),
                   {{A, BlendMode::normal, 1.0},
                    {K, BlendMode::color, 0.6},
                    {B, BlendMode::difference, 0.6},
                    {A, BlendMode::luminosity, 0.1},
                    {A, BlendMode::softLight, 0.1}});
    A = run.autoEnhanced(A);
    A = run.filter(
        "CIColorControls", A,
        {{kCIInputSaturationKey, 2}, {kCIInputBrightnessKey, (1.0f - m) * 0.02f - 0.02f}, {kCIInputContrastKey, 1}});
    A = run.autoEnhanced(A);
    img::Image W = run.autoEnhanced(A);
    return closingLines(run, W, "AchDr filtered");
}

img::Image semi(RecipeRun& run) {
    using cg::BlendMode;
    const float m = run.m();
    const img::Image& U = run.U();

    img::Image A = channelMatrixStep(run, run.S(), 0.1, 0, 1, 0.1);
    A = bump(run, A, -0.05f * m - 0.1f);
    A = run.centreCropped(A, U);
    img::Image B = run.blend("CIColorDodgeBlendMode", U, A);

    A = channelMatrixStep(run, run.S(), 1, 0, 0.1, 0.1);
    A = bump(run, A, -0.05f * m + 0.1f);
    A = run.centreCropped(A, U);
    B = run.blend("CIColorDodgeBlendMode", B, A);

    A = channelMatrixStep(run, run.S(), 0.1, 0, 0.1, 1);
    A = bump(run, A, 0.05f * m - 0.025f);
    A = run.centreCropped(A, U);
    B = run.blend("CIColorDodgeBlendMode", B, A);

    B = run.filter("CIColorControls", B,
                   {{kCIInputSaturationKey, 0.7}, {kCIInputBrightnessKey, 0.2}, {kCIInputContrastKey, 1}});
    B = run.canvas({widthOf(U), heightOf(U)}, std::nullopt,
                   {{U, BlendMode::normal, 1.0}, {B, BlendMode::softLight, 1.0}});
    img::Image W = run.autoEnhanced(run.cropped(B, 20, 20, widthOf(A) - 40, heightOf(A) - 40));
    return closingLines(run, W, "semi filtered");
}

}  // namespace treatments::recipes
