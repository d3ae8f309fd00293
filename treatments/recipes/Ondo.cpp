// "Ondo": the hue of each cell of a 3 x 3 grid keyed out of a tilted copy in
// turn and the keyed copies piled up; two circular screens leaning toward the
// lighter side; colour, luminosity, soft-light and difference layers; turned
// back upright, trimmed and enhanced.

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "platform/graphics/TwoLayerImage.h"
#include "treatments/HueTools.h"
#include "treatments/recipes/RecipeShorthands.h"
#include "treatments/recipes/Recipes.h"

namespace treatments::recipes {

namespace {

// X with every colour whose hue lies in [lo, hi] made transparent.
img::Image hueKey(RecipeRun& run, const img::Image& X, double lo, double hi) {
    if (!run.ok()) return {};
    ci::Filter Q = makeHueKeyColorCube(lo, hi);
    if (!Q) {
        run.fail("CIColorCube");
        return {};
    }
    return run.filter(Q, X);
}

}  // namespace

img::Image ondo(RecipeRun& run) {
    using cg::BlendMode;
    using fnd::numberText;
    const float m = run.m();
    const float s = 1.05f - m;
    const img::Image& U = run.U();
    const double Uw = widthOf(U), Uh = heightOf(U);
    const float tilt = run.uniformFloat(-0.8f, 0.8f);

    // c[0] ... c[8]: the cells row by row from the top left.
    std::array<cg::Color, 9> c;
    for (int i = 0; i < 9 && run.ok(); ++i) {
        const int row = i / 3, column = i % 3;
        auto average = run.averageColor(run.cropped(U, column * Uw / 3, row * Uh / 3, Uw / 3, Uh / 3));
        if (average) c[i] = *average;
    }
    if (!run.ok()) return {};
    auto nineText = [](const std::array<std::string, 9>& t, const char* between) {
        return t[0] + " " + t[1] + " " + t[2] + between + t[3] + " " + t[4] + " " + t[5] + between + t[6] + " " + t[7] +
               " " + t[8];
    };
    std::array<std::string, 9> colours, lums;
    std::array<double, 9> lum;
    for (int i = 0; i < 9; ++i) {
        colours[i] = colorText(c[i]);
        lum[i] = luminosityOf(c[i]);
        lums[i] = numberText(lum[i]);
    }
    run.log("colllooooorrrrsss " + nineText(colours, " - "));
    double hue = hueOf(c[0]);
    run.log("hue " + numberText(hue));
    run.log("color = " + componentsText(c[8]) + " - luminosity = " + nineText(lums, " | "));
    const double maxLum = *std::max_element(lum.begin(), lum.end());
    run.log("max value is " + numberText(maxLum));

    img::Image W = run.rotated(U, tilt);
    const double width = s * 0.03f + 0.01f;
    const double Ww = widthOf(W), Wh = heightOf(W);
    // The canvases let go of the pictures they have drawn and that are needed
    // no more before their images are made: at 24 megapixels, with the tilted
    // copy twice the picture's size, that is this recipe's peak.
    auto drawn = [&](std::optional<cg::CanvasCompositor>& canvas, std::initializer_list<CanvasLayer> layers) {
        for (const CanvasLayer& layer : layers) run.draw(canvas, layer);
    };
    auto halfOverlay = [&](img::Image A, img::Image B) {
        // The canvas's bytes in one pass, when both are the tilted copy's size.
        if (run.ok() && A.hasBitmap() && B.hasBitmap() && widthOf(A) == Ww && heightOf(A) == Wh)
            if (auto made = cg::twoLayerImage(std::move(A), B, 0.5)) return run.accept("canvas", std::move(made));
        auto canvas = run.openCanvas({Ww, Wh});
        drawn(canvas, {{A, BlendMode::normal, 1.0}, {B, BlendMode::normal, 0.5}});
        A = B = img::Image();
        return run.closeCanvas(canvas);
    };
    img::Image A = hueKey(run, W, hue - width, hue + width);
    hue = hueOf(c[1]);
    run.log("hue " + numberText(hue));
    img::Image B = hueKey(run, W, hue - width, hue + width);
    A = halfOverlay(std::move(A), std::move(B));
    hue = hueOf(c[2]);
    B = hueKey(run, W, hue - width, hue + width);
    A = halfOverlay(std::move(A), std::move(B));
    // The middle cells key the pile so far, not the tilted copy.
    for (int i = 3; i < 8; ++i) {
        hue = hueOf(c[i]);
        B = hueKey(run, A, hue - width, hue + width);
        A = halfOverlay(std::move(A), std::move(B));
    }
    hue = hueOf(c[8]);
    B = hueKey(run, A, hue - 0.01, hue + 0.01);
    A = halfOverlay(std::move(A), std::move(B));
    A = run.filter("CIColorControls", A,
                   {{kCIInputSaturationKey, 1}, {kCIInputBrightnessKey, 0.3}, {kCIInputContrastKey, 0.9}});

    // A picture black in every cell has no light to lean toward: both screens stay centred.
    const double dx = maxLum > 0 ? (lum[5] - lum[3]) / maxLum : 0;
    const double dy = maxLum > 0 ? (lum[1] - lum[7]) / maxLum : 0;
    const double k = s / 10 + 1.0f;
    B = run.filter("CICircularScreen", A,
                   {{kCIInputCenterKey, ci::Vector(Ww * 0.5 + dx * Ww * k * 1.7, Wh * 0.5 + 2 * dy * Wh * k)},
                    {kCIInputWidthKey, Ww * 0.5},
                    {kCIInputSharpnessKey, 0.01f * s + 0.03f}});
    B = run.canvas({Ww, Wh}, std::nullopt,
                   {{B, BlendMode::normal, 1.0},
                    {W, BlendMode::color, 1.0},
                    {W, BlendMode::luminosity, 0.4},
                    {B, BlendMode::normal, static_cast<double>(s)}});
    B = run.filter("CICircularScreen", B,
                   {{kCIInputCenterKey, ci::Vector(Ww * 0.5 + dx * Ww * k, Wh * 0.5 + dy * Wh * k)},
                    {kCIInputWidthKey, Ww / 1.4},
                    {kCIInputSharpnessKey, 0.03f - 0.01f * s}});
    B = run.canvas({Ww, Wh}, std::nullopt,
                   {{B, BlendMode::normal, 1.0}, {W, BlendMode::color, 1.0}, {A, BlendMode::luminosity, 0.7}});
    auto last = run.openCanvas({Ww, Wh});
    drawn(last, {{A, BlendMode::normal, 1.0},
                 {W, BlendMode::luminosity, 0.8},
                 {A, BlendMode::softLight, 1.0},
                 {W, BlendMode::softLight, 0.8},
                 {B, BlendMode::difference, 0.4},
                 {W, BlendMode::softLight, 0.4},
                 {B, BlendMode::softLight, 0.8},
                 {B, BlendMode::difference, 0.3},
                 {W, BlendMode::color, 1.0}});
    A = B = W = img::Image();
    A = run.closeCanvas(last);

    A = run.rotated(A, -tilt);
    A = run.cropped(A, (widthOf(A) - Uw) * 0.5 + 1, (heightOf(A) - Uh) * 0.5 + 1, Uw - 2, Uh - 2);
    W = run.autoEnhanced(run.resized(A, Uw, Uh));
    return closingLines(run, W, "Ondo filtered");
}

}  // namespace treatments::recipes
