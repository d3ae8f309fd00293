// "crunneshy": the picture masked about its highest and lowest dominant hues
// after a blur, layered in hard light, hue and colour over a black veil.
// "cainswoe": vertical strips tinted by their own dominant hue, toned copies
// tilted a little, blurred and laid back over the picture. "example model":
// a vignette and a slight pinch. All three lose 10 points at every edge.

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "treatments/CellBatches.h"
#include "treatments/HueTools.h"
#include "treatments/recipes/RecipeShorthands.h"
#include "treatments/recipes/Recipes.h"

namespace treatments::recipes {

namespace {

using cg::BlendMode;

img::Image insetBy10(RecipeRun& run, const img::Image& X) {
    return run.cropped(X, 10, 10, widthOf(X) - 20, heightOf(X) - 20);
}

// The hues of the image shrunk to a hundredth of U's sides; no hue is the step's failure.
std::vector<double> huesOfHundredth(RecipeRun& run, const img::Image& image, int n) {
    const img::Image T = run.resized(image, widthOf(run.U()) / 100, heightOf(run.U()) / 100);
    if (!run.ok()) return {};
    std::vector<double> hues = dominantHues(T, n);
    if (hues.empty()) run.fail("dominantHues");
    return hues;
}

img::Image hueMask(RecipeRun& run, const img::Image& image, double hue, double tolerance, double radius) {
    if (!run.ok()) return {};
    return run.accept("hueMaskAfterBlur", hueMaskAfterBlur(image, hue, tolerance, radius));
}

}  // namespace

img::Image crunneshy(RecipeRun& run) {
    const float m = run.m();
    img::Image W = run.U();
    const std::vector<double> hues = huesOfHundredth(run, W, 5);
    if (!run.ok()) return {};
    const double hmax = *std::max_element(hues.begin(), hues.end());
    const double hmin = *std::min_element(hues.begin(), hues.end());
    const double tolerance = 0.055 * m + 0.035;

    img::Image A = hueMask(run, W, hmax, tolerance, 5 * m + 5);
    A = run.filter("CIColorControls", A,
                   {{kCIInputSaturationKey, 1.2}, {kCIInputBrightnessKey, 0.5}, {kCIInputContrastKey, 4}});
    img::Image B = run.blend("CIHardLightBlendMode", W, A);
    A = run.blend("CIHueBlendMode", A, B);
    W = run.canvas({widthOf(A), heightOf(A)}, cg::Color::black().withAlpha(0.4 * m + 0.6),
                   {{A, BlendMode::normal, 1.0}, {B, BlendMode::softLight, 0.11}, {W, BlendMode::luminosity, 0.3}});
    B = hueMask(run, W, hmin, tolerance, 7 * m + 6);
    A = run.filter("CIPhotoEffectTonal", W);
    const cg::Rect ofA(0, 0, widthOf(A), heightOf(A));
    A = run.canvas(
        {widthOf(W), heightOf(W)}, cg::Color::black().withAlpha(0.2 * m + 0.1),
        {{A, BlendMode::normal, 1.0, ofA}, {B, BlendMode::color, 1.0, ofA}, {W, BlendMode::hardLight, 0.3, ofA}});
    A = run.filter("CIColorControls", A,
                   {{kCIInputSaturationKey, 2.2}, {kCIInputBrightnessKey, 0}, {kCIInputContrastKey, 1}});
    return closingLines(run, insetBy10(run, A), "crunneshy filtered");
}

namespace {

// The strips of W side by side, each tinted and toned by its own most
// frequent hue, a tilted toned copy and a tilted original laid over it.
img::Image cainswoeStrips(RecipeRun& run, const img::Image& W) {
    const float m = run.m();
    const double Ww = widthOf(W), Wh = heightOf(W);
    auto canvas = run.openCanvas({Ww, Wh}, cg::Color::black().withAlpha(0.2 * m + 0.1));
    // A picture far taller than wide still gets one strip.
    const double strips = std::trunc((static_cast<double>(5.0f * m) + 6) * Ww / Wh);
    const int n = strips >= 1 ? static_cast<int>(std::min(strips, std::ceil(Ww))) : 1;
    const double d = std::ceil(Ww / n);
    // With d rounded up, the last strips can start past W's right edge: they
    // hold nothing of the picture and would be drawn off the canvas, so they end the row.
    int count = 0;
    while (count < n && d * count < Ww) ++count;
    // A strip's pieces: its part of W, its hue's colour and its toned copy,
    // and the two tilted copies.
    struct Strip {
        img::Image f;
        cg::Color u;
        img::Image V, toned, tilted;
    };
    // A strip is two cells, made side by side in one batch: the toned copy
    // tilted (through the strip's own hue) and the original tilted. Their
    // turns are drawn first, in the order the strips take them.
    struct Half {
        img::Image f;
        cg::Color u;
        img::Image V, turned;
    };
    const int batch = cellsPerBatch();
    std::vector<Strip> pieces;
    for (int first = 0; first < count && run.ok(); first += batch) {
        const int size = std::min(batch, count - first);
        pieces.assign(static_cast<std::size_t>(size), {});
        auto of = [&](int i) -> Strip& { return pieces[static_cast<std::size_t>(i - first)]; };
        std::vector<std::array<float, 2>> turns(static_cast<std::size_t>(size));
        for (std::array<float, 2>& turn : turns)
            turn = {run.uniformFloat(-0.04f, 0.04f), run.uniformFloat(-0.015f, 0.015f)};
        // The toned halves first: each is several times the work of a turn alone.
        std::vector<int> order;
        for (int c = 0; c < 2 * size; c += 2) order.push_back(c);
        for (int c = 1; c < 2 * size; c += 2) order.push_back(c);
        prepareThenConsume(
            run, 2 * first, 2 * size,
            [&](RecipeRun& cell, int k) {
                const int i = k / 2;
                const std::array<float, 2>& turn = turns[static_cast<std::size_t>(i - first)];
                Half half;
                if (k % 2 == 1) {
                    half.f = cell.cropped(W, d * i, 0, d, Wh);
                    half.turned = cell.rotated(half.f, turn[1]);
                    return half;
                }
                // The other cell keeps the strip's part of W; this one's copy goes with the cell.
                const img::Image f = cell.cropped(W, d * i, 0, d, Wh);
                const std::vector<double> hues = huesOfHundredth(cell, f, 1);
                if (!cell.ok()) return half;
                half.u = colorWithHue(hues.front(), 1, 1, 1);
                const cg::Color& u = half.u;
                const ci::Image toned =
                    cell.chainedFilter("CIColorMonochrome", f, {{kCIInputColorKey, ci::Color{u.r, u.g, u.b, 1}}});
                const img::Image V = cell.filter("CIColorControls", toned,
                                                 {{kCIInputSaturationKey, 0.8f * m + 0.2f},
                                                  {kCIInputBrightnessKey, 0.1},
                                                  {kCIInputContrastKey, 0.9}});
                half.V = cell.autoEnhanced(V);
                const img::Image Y = cell.rotated(half.V, turn[0]);
                half.turned =
                    cell.cropped(Y, (widthOf(Y) - d) * 0.5, (heightOf(Y) - Wh) * 0.5, widthOf(f), heightOf(f));
                return half;
            },
            [&](int k, Half& half) {
                Strip& strip = of(k / 2);
                if (k % 2 == 0) {
                    strip.u = half.u;
                    strip.V = std::move(half.V);
                    strip.toned = std::move(half.turned);
                } else {
                    strip.f = std::move(half.f);
                    strip.tilted = std::move(half.turned);
                }
            },
            [] {}, order);
        if (!run.ok()) break;
        // The strips do not overlap, so each pixel still receives its
        // strip's layers in order when they are drawn layer by layer over
        // the batch. The canvas queues them all and lays them together; the
        // batch's pieces are let go only then, as a picture the canvas
        // alone holds is laid at the next draw.
        auto rectOf = [&](int i) { return cg::Rect(d * i, 0, d, Wh); };
        for (int i = first; i < first + size; ++i) canvas->fillRect(rectOf(i), of(i).u.withAlpha(0.1 * m + 0.1));
        for (int i = first; i < first + size; ++i) run.draw(canvas, {of(i).toned, BlendMode::normal, 1.0, rectOf(i)});
        for (int i = first; i < first + size; ++i) run.draw(canvas, {of(i).tilted, BlendMode::color, 0.7, rectOf(i)});
        for (int i = first; i < first + size; ++i)
            drawLayers(run, canvas,
                       {{of(i).V, BlendMode::color, 0.3, rectOf(i)},
                        {of(i).f, BlendMode::difference, 0.4, rectOf(i)},
                        {of(i).f, BlendMode::luminosity, 0.6, rectOf(i)}});
    }
    pieces.clear();
    return run.autoEnhanced(run.closeCanvas(canvas));
}

}  // namespace

img::Image cainswoe(RecipeRun& run) {
    const float m = run.m();
    const img::Image& W = run.U();
    img::Image A = cainswoeStrips(run, W);
    img::Image B = run.filter("CIGaussianBlur", A, {{kCIInputRadiusKey, 100.0f - 40.0f * m}});
    B = run.centreCropped(B, W);
    A = run.autoEnhanced(run.canvas({widthOf(A), heightOf(A)}, cg::Color::black(),
                                    {{A, BlendMode::normal, 1.0},
                                     {W, BlendMode::normal, 0.5},
                                     {B, BlendMode::color, 1.0},
                                     {W, BlendMode::hardLight, 0.3}}));
    return closingLines(run, insetBy10(run, A), "cainswoe filtered");
}

img::Image exampleModel(RecipeRun& run) {
    const float m = run.m();
    const img::Image& W = run.U();
    const double Ww = widthOf(W), Wh = heightOf(W);
    img::Image A = run.filter("CIVignette", W, {{kCIInputRadiusKey, std::min(Ww, Wh) / 2}, {kCIInputIntensityKey, 1}});
    A = run.filter("CIBumpDistortion", A,
                   {{kCIInputCenterKey, ci::Vector(Ww / 2, Wh / 2)},
                    {kCIInputRadiusKey, std::max(Ww, Wh)},
                    {kCIInputScaleKey, -0.005f * m - 0.01f}});
    A = run.centreCropped(A, W);
    return closingLines(run, insetBy10(run, A), "example model filtered");
}

}  // namespace treatments::recipes
