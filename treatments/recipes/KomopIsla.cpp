// Two channel-splitting recipes. "komop": each channel of a tilted copy
// coarsened by a JPEG copy, the channel removed again so only the spill of the
// compression remains, overexposed, folded into one channel and layered back.
// "isla": a vignette placed by how the light falls across the quarters, red,
// green and blue monochrome layers and the picture itself.

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/foundation/NumberText.h"
#include "treatments/recipes/RecipeShorthands.h"
#include "treatments/recipes/Recipes.h"

namespace treatments::recipes {

namespace {

enum class Channel { red, green, blue };

const ci::Vector kZero(0, 0, 0, 0);

ci::Vector unit(Channel c) {
    return c == Channel::red     ? ci::Vector(1, 0, 0, 0)
           : c == Channel::green ? ci::Vector(0, 1, 0, 0)
                                 : ci::Vector(0, 0, 1, 0);
}

// The channel alone.
img::Image keep(RecipeRun& run, const img::Image& X, Channel c) {
    return run.colorMatrix(X, c == Channel::red ? unit(c) : kZero, c == Channel::green ? unit(c) : kZero,
                           c == Channel::blue ? unit(c) : kZero);
}

// The colour matrix step of RecipeRun::colorMatrix (alpha passed through, no
// bias), handed on in tiles to the step that reads it.
ci::Image chainedColorMatrix(RecipeRun& run, StepInput X, ci::Vector red, ci::Vector green, ci::Vector blue) {
    return run.chainedFilter("CIColorMatrix", X,
                             {{"inputRVector", red},
                              {"inputGVector", green},
                              {"inputBVector", blue},
                              {"inputAVector", ci::Vector(0, 0, 0, 1)},
                              {"inputBiasVector", ci::Vector(0, 0, 0, 0)}});
}

// The two other channels, the channel removed.
ci::Image drop(RecipeRun& run, const img::Image& X, Channel c) {
    return chainedColorMatrix(run, X, c == Channel::red ? kZero : unit(Channel::red),
                              c == Channel::green ? kZero : unit(Channel::green),
                              c == Channel::blue ? kZero : unit(Channel::blue));
}

// The sum of the two other channels into the channel, the others 0.
img::Image foldInto(RecipeRun& run, StepInput X, Channel c) {
    const ci::Vector others = c == Channel::red     ? ci::Vector(0, 1, 1, 0)
                              : c == Channel::green ? ci::Vector(1, 0, 1, 0)
                                                    : ci::Vector(1, 1, 0, 0);
    return run.colorMatrix(X, c == Channel::red ? others : kZero, c == Channel::green ? others : kZero,
                           c == Channel::blue ? others : kZero);
}

// What a lowest-quality JPEG copy of one channel spills into the other two, overexposed.
img::Image compressionSpill(RecipeRun& run, const img::Image& T, Channel c, float ev) {
    img::Image A = keep(run, T, c);
    A = run.jpegCopy(A);
    // From the copy on, point steps: one render.
    ci::Image B = drop(run, A, c);
    B = run.chainedFilter("CIExposureAdjust", B, {{kCIInputEVKey, ev}});
    return foldInto(run, B, c);
}

}  // namespace

img::Image komop(RecipeRun& run) {
    using cg::BlendMode;
    const float m = run.m();
    const double Uw = widthOf(run.U()), Uh = heightOf(run.U());
    const float ev = (1.0f - m) * 7.0f + 5.0f;
    const float t = run.uniformFloat(-0.4f, 0.4f);

    // The turned pictures are larger than U: each is let go once drawn.
    img::Image T = run.rotated(run.U(), t);
    img::Image A = compressionSpill(run, T, Channel::red, ev);
    img::Image B = A;
    A = compressionSpill(run, T, Channel::green, ev);
    B = run.canvas({widthOf(A), heightOf(A)}, std::nullopt, {{A, BlendMode::normal, 0.5}, {B, BlendMode::normal, 0.5}});
    A = img::Image();
    A = compressionSpill(run, T, Channel::blue, ev);
    B = run.canvas({widthOf(A), heightOf(A)}, std::nullopt, {{A, BlendMode::normal, 0.5}, {B, BlendMode::normal, 0.5}});
    const cg::Rect all(0, 0, widthOf(A), heightOf(A));
    A = img::Image();
    A = run.canvas({widthOf(T), heightOf(T)}, std::nullopt,
                   {{T, BlendMode::normal, 1.0, all},
                    {B, BlendMode::color, 0.6, all},
                    {T, BlendMode::luminosity, 0.6, all},
                    {B, BlendMode::softLight, 0.2, all},
                    {T, BlendMode::softLight, 0.2, all},
                    {T, BlendMode::luminosity, 0.4, all}});
    T = B = img::Image();
    A = run.rotated(A, -t);
    // The origin is moved down to a pixel edge: from between two pixels the
    // platform's crop would take one more, and the result must be U's size less 2.
    img::Image W = run.autoEnhanced(
        run.cropped(A, std::floor((widthOf(A) - Uw) / 2) + 1, std::floor((heightOf(A) - Uh) / 2) + 1, Uw - 2, Uh - 2));
    return closingLines(run, W, "komop filtered");
}

img::Image isla(RecipeRun& run) {
    using cg::BlendMode;
    using fnd::numberText;
    const float m = run.m();
    const img::Image& U = run.U();
    const double Uw = widthOf(U), Uh = heightOf(U);

    auto quarter = [&](double x, double y) { return run.averageColor(run.cropped(U, x, y, Uw / 2, Uh / 2)); };
    const auto c1 = quarter(0, 0), c2 = quarter(Uw / 2, 0), c3 = quarter(0, Uh / 2), c4 = quarter(Uw / 2, Uh / 2);
    if (!run.ok()) return {};
    const double L1 = luminosityOf(*c1), L2 = luminosityOf(*c2), L3 = luminosityOf(*c3), L4 = luminosityOf(*c4);
    run.log("color = " + componentsText(*c4) + " - luminosity = " + numberText(L1) + " = " + numberText(L2) + " = " +
            numberText(L3) + " = " + numberText(L4));
    // Taken as differences of facing quarters, equal halves give exactly 0.
    const double h = (L2 - L1) + (L4 - L3), v = (L3 - L1) + (L4 - L2);
    const double ratio = h / v, mean = (L1 + L2 + L3 + L4) / 4;
    run.log("differential = h " + numberText(h) + " = v " + numberText(v) + " - ratio " + numberText(ratio) +
            " - mean lum " + numberText(mean));
    // Top and bottom equally bright leave no finite ratio: the vignette then sits at the centre.
    const ci::Vector centre = std::isfinite(ratio)
                                  ? ci::Vector(Uw / 2 + ratio * Uw / 10, Uh / 2 + (1 - ratio) * Uw / 10)
                                  : ci::Vector(Uw / 2, Uh / 2);

    img::Image A = run.filter("CIVignetteEffect", U,
                              {{kCIInputCenterKey, centre},
                               {kCIInputIntensityKey, static_cast<float>(std::log(mean + 1) - 0.02f * m)},
                               {kCIInputRadiusKey, std::min(run.w(), run.h()) / 2}});
    img::Image B = run.filter("CIMaximumComponent", A);
    B = bump(run, B, 0.008f - 0.00781f * m);
    B = run.centreCropped(B, U);
    A = run.filter("CIMinimumComponent", A);
    A = bump(run, A, 0.008f - 0.0078f * m);
    A = run.centreCropped(A, U);
    A = run.filter("CIColorMonochrome", A, {{kCIInputColorKey, ci::Color{1, 0, 0, 1}}});
    B = run.filter("CIColorMonochrome", B, {{kCIInputColorKey, ci::Color{0, 1, 0, 1}}});
    const img::Image K = run.filter("CIColorMonochrome", U, {{kCIInputColorKey, ci::Color{0, 0, 1, 1}}});
    const cg::Rect all(0, 0, widthOf(A), heightOf(A));
    A = run.canvas({widthOf(K), heightOf(K)}, std::nullopt,
                   {{K, BlendMode::normal, 0.5, all},
                    {B, BlendMode::normal, 0.5, all},
                    {A, BlendMode::normal, 0.5, all},
                    {run.S(), BlendMode::color, 0.9, all},
                    {run.S(), BlendMode::softLight, 0.5, all}});
    A = run.filter("CIExposureAdjust", A, {{kCIInputEVKey, 0.4f * m + 0.6f}});
    img::Image W = run.cropped(A, 10, 10, widthOf(A) - 20, heightOf(A) - 20);
    return closingLines(run, W, "isla filtered");
}

}  // namespace treatments::recipes
