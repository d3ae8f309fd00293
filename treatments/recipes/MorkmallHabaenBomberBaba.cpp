// Three grid recipes. "morkmall": every cell of a tilted copy replaced by a
// shrunken, turned piece of its own centre in five blend modes. "habaen": a
// blurred ellipse of each cell's average colour laid over it. "bomber baba":
// cells ranked by the weight of their JPEG copy and redrawn in two tiers of
// colour adjustment, then radiated by two zoom blurs.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "treatments/CellBatches.h"
#include "treatments/recipes/RecipeShorthands.h"
#include "treatments/recipes/Recipes.h"

namespace treatments::recipes {

namespace {

// Cells a side from the strength's formula (already truncated toward zero):
// never fewer than one, and for strengths far outside 0 ... 1 never more than
// the larger of the in-range most and the picture's side in pixels, so that
// such a grid still ends (a finer one has nothing more to show).
int gridCells(float formula, int mostInRange, double side) {
    if (!(formula >= 1)) return 1;
    const double most = std::max(static_cast<double>(mostInRange), std::ceil(side));
    return static_cast<int>(std::min(static_cast<double>(formula), most));
}

// A crop of exactly the size asked for: an origin between pixels is moved
// down to the pixel edge, where the platform's crop would take one more.
img::Image centreCroppedExactly(RecipeRun& run, const img::Image& image, const img::Image& to) {
    const double x = std::floor((widthOf(image) - widthOf(to)) / 2),
                 y = std::floor((heightOf(image) - heightOf(to)) / 2);
    return run.cropped(image, x, y, widthOf(to), heightOf(to));
}

// One picture drawn into one rect in several modes, as drawLayers draws it:
// sampled once, its blends laid on the workers with the cells around it
// (CanvasCompositor::drawImageInModes).
void drawInModes(RecipeRun& run, std::optional<cg::CanvasCompositor>& canvas, const img::Image& image,
                 const cg::Rect& rect, std::initializer_list<cg::CanvasCompositor::ModeAndAlpha> layers) {
    if (!run.ok() || !canvas) return;
    if (!image.hasBitmap()) return run.fail("canvas layer");
    canvas->drawImageInModes(image, rect, layers);
}

}  // namespace

img::Image morkmall(RecipeRun& run) {
    using cg::BlendMode;
    const float m = run.m();
    const img::Image& U = run.U();
    const int n = gridCells(18.0f - std::trunc(7.0f * m), 18, std::max(widthOf(U), heightOf(U)));
    const float r1 = run.uniformFloat(0, 1), r2 = run.uniformFloat(-0.05f, 0.05f), r3 = run.uniformFloat(-0.2f, 0.2f);
    const float s = (2.0f - 1.5f * m) / 10.0f;
    const double a = s * r1 + 0.1f;  // the cell shrink factor
    const float cellTilt = s * r2, tilt = r3;

    const img::Image T = run.rotated(U, tilt);
    auto grid = run.openCanvas({widthOf(T), heightOf(T)});
    run.draw(grid, {T});
    const double cw = widthOf(T) / n, ch = heightOf(T) / n;
    // Cell k is column k / n, row k % n. The cells' pieces are small: all go
    // in one batch, and the canvas lays their layers as they pile up.
    inCellBatchesOf(
        run, n * n, n * n,
        [&](RecipeRun& cell, int k) {
            const int i = k / n, j = k % n;
            img::Image Q = cell.cropped(T, cw * i, ch * j, cw, ch);
            Q = cell.resized(Q, a * cw, a * ch);
            Q = cell.rotated(Q, cellTilt);
            return cell.cropped(Q, 0.15 * widthOf(Q), 0.15 * heightOf(Q), 0.7 * widthOf(Q), 0.7 * heightOf(Q));
        },
        [&](int k, const img::Image& E) {
            const int i = k / n, j = k % n;
            const cg::Rect cell(cw * i, ch * j, cw, ch);
            drawInModes(run, grid, E, cell,
                        {{BlendMode::color, 1.0},
                         {BlendMode::softLight, 0.2},
                         {BlendMode::difference, 0.1},
                         {BlendMode::darken, 0.7},
                         {BlendMode::difference, 0.3 - 0.3 * m}});
            run.log(std::to_string(i) + " - " + std::to_string(j));
        },
        [] {});
    img::Image A = run.closeCanvas(grid);

    // Point steps, each read once by the next: one pass over the picture,
    // rendered where the turn needs a bitmap.
    ci::Image B = run.chainedFilter(
        "CIColorControls", A, {{kCIInputSaturationKey, 1}, {kCIInputBrightnessKey, 0.28}, {kCIInputContrastKey, 0.95}});
    B = run.chainedBlend("CISoftLightBlendMode", B, B);
    B = run.chainedBlend("CISoftLightBlendMode", T, B);
    B = run.chainedFilter("CIColorControls", B,
                          {{kCIInputSaturationKey, 1}, {kCIInputBrightnessKey, 0.1}, {kCIInputContrastKey, 0.87}});
    const ci::Image D = run.chainedFilter(
        "CIColorControls", A, {{kCIInputSaturationKey, 1}, {kCIInputBrightnessKey, 0.28}, {kCIInputContrastKey, 0.87}});
    A = run.blend("CISoftLightBlendMode", D, B);
    A = run.rotated(A, -tilt);
    A = centreCroppedExactly(run, A, U);
    img::Image W = run.autoEnhanced(A);
    return closingLines(run, W, "morkmall filtered");
}

namespace {

// The cell's average colour as a filled, hairline-stroked ellipse of the
// cell's size, drawn at scale 1 so that it stays within its cell before the blur.
img::Image cellEllipse(RecipeRun& run, const img::Image& cellPicture, double cw, double ch) {
    const std::optional<cg::Color> average = run.averageColor(cellPicture);
    auto renderer = run.openCanvas({cw, ch});
    if (!run.ok() || !average || !renderer) return {};
    cg::Context& pen = renderer->context();
    pen.setFillColor(*average);
    pen.setStrokeColor(cg::Color::green());
    pen.setLineWidth(0);
    const cg::Rect oval(0, 0, cw, ch);
    pen.fillEllipse(oval);
    pen.strokeEllipse(oval);
    return run.closeCanvas(renderer);
}

}  // namespace

img::Image habaen(RecipeRun& run) {
    using cg::BlendMode;
    const float m = run.m();
    const img::Image& U = run.U();
    const int n = gridCells(std::trunc(14.0f - 7.0f * m), 14, std::max(widthOf(U), heightOf(U)));
    const double k = 1.0 / n;

    auto grid = run.openCanvas({widthOf(U), heightOf(U)});
    run.draw(grid, {U});
    const double cw = widthOf(U) / n, ch = heightOf(U) / n;
    const double blurRadius = ((1.0f - m) * 1.5f + 1) * cw / 6;
    // Cell index is column index / n, row index % n.
    inCellBatches(
        run, n * n,
        [&](RecipeRun& cell, int index) {
            const int i = index / n, j = index % n;
            const img::Image Q = cell.cropped(U, cw * i, ch * j, cw, ch);
            const img::Image E = cellEllipse(cell, Q, cw, ch);
            return cell.filter("CIGaussianBlur", E, {{kCIInputRadiusKey, blurRadius}});
        },
        [&](int index, const img::Image& E) {
            const int i = index / n, j = index % n;
            const double Ew = widthOf(E), Eh = heightOf(E);
            const cg::Rect around(cw * i + cw / 2 - Ew / 2, ch * j + ch / 2 - Eh / 2, Ew, Eh);
            drawInModes(run, grid, E, around, {{BlendMode::color, k}, {BlendMode::lighten, 0.3 - 0.3 * m}});
        },
        // A batch's ellipses, held by their cells until all are drawn, are
        // laid together on the workers, before the next batch is made.
        [&] {
            if (grid) grid->context().finishDeferredWork();
        });
    const img::Image A = run.closeCanvas(grid);
    // The crop takes the soft-light blend: taken from A, that blend would be made for nothing.
    const img::Image V = run.blend("CISoftLightBlendMode", A, U);
    img::Image W = run.cropped(V, 10, 10, widthOf(V) - 20, heightOf(V) - 20);
    return closingLines(run, W, "habaen filtered");
}

namespace {

struct CellRecord {
    int column, row;
    std::size_t bytes;  // of the cell's JPEG copy
};

std::string recordsText(const std::vector<CellRecord>& records) {
    std::string text = "[";
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i) text += ", ";
        text += "[" + std::to_string(records[i].column) + ", " + std::to_string(records[i].row) + ", " +
                std::to_string(records[i].bytes) + "]";
    }
    return text + "]";
}

}  // namespace

img::Image bomberBaba(RecipeRun& run) {
    using cg::BlendMode;
    using fnd::numberText;
    const float m = run.m();
    const img::Image& U = run.U();
    const int n = gridCells(std::trunc(6.0f * m + 15.0f), 21, std::max(widthOf(U), heightOf(U)));
    const double cw = std::round(widthOf(U) / n), ch = std::round(heightOf(U) / n);
    auto cellRect = [&](const CellRecord& r) { return cg::Rect(cw * r.column, ch * r.row, cw, ch); };
    auto cellOfU = [&](RecipeRun& cell, const CellRecord& r) {
        return cell.cropped(U, cw * r.column, ch * r.row, cw, ch);
    };

    auto grid = run.openCanvas({widthOf(U), heightOf(U)}, cg::Color::white());
    std::vector<CellRecord> records;
    records.reserve(static_cast<std::size_t>(n) * n);
    // Cell index is column index / n, row index % n; its piece the size of its
    // JPEG copy. A piece is a number: the cells go in one batch, the workers
    // waiting for a batch's slowest cell once, not at every few dozen.
    inCellBatchesOf(
        run, n * n, n * n,
        [&](RecipeRun& cell, int index) -> std::optional<std::size_t> {
            cell.log("section " + std::to_string(index / n));
            const img::Image Q = cell.cropped(U, cw * (index / n), ch * (index % n), cw, ch);
            if (!cell.ok()) return std::nullopt;
            const std::optional<std::size_t> bytes = img::encodedJPEGSize(Q, 0.0);
            if (!bytes) cell.fail("JPEG encoding");
            return bytes;
        },
        [&](int index, const std::optional<std::size_t>& bytes) {
            records.push_back({index / n, index % n, *bytes});
        },
        [] {});
    std::stable_sort(records.begin(), records.end(),
                     [](const CellRecord& a, const CellRecord& b) { return a.bytes > b.bytes; });
    run.log("size = " + recordsText(records));
    const int N = static_cast<int>(records.size());
    run.log("incremental = " + numberText(1.0 / N));

    const int o = static_cast<int>((N - 1) / 1.5);
    // A tier's cells are small copies: twice the usual batch, waiting half as
    // often for a batch's slowest cell. The first tier's normal layers are
    // queued and laid a batch at a time, its copies let go before the next.
    const int tierBatch = 2 * cellsPerBatch();
    inCellBatchesOf(
        run, std::min(o + 1, N), tierBatch,
        [&](RecipeRun& cell, int j) {
            const CellRecord& r = records[j];
            const double g = static_cast<double>(j) / N;
            cell.log("thethe1 " + std::to_string(r.column) + " - " + std::to_string(r.row) +
                     " :: " + std::to_string(j) + " | " + numberText(3 - 2 * g) + " | " + numberText(0.125 * g));
            const img::Image Q = cellOfU(cell, r);
            return cell.filter(
                "CIColorControls", Q,
                {{kCIInputSaturationKey, 3 - 2 * g}, {kCIInputBrightnessKey, 0.125 * g * j}, {kCIInputContrastKey, 1}});
        },
        [&](int j, const img::Image& Q) {
            if (!run.ok() || !grid) return;
            if (!Q.hasBitmap()) return run.fail("canvas layer");
            grid->drawCellImage(Q, cellRect(records[j]), BlendMode::normal, 1.0);
        },
        [&] {
            if (grid) grid->context().finishDeferredWork();
        });
    // The last two records (the lightest copies) are never drawn and stay white.
    const int firstOfTier2 = o + 1;
    inCellBatchesOf(
        run, std::max(0, N - 2 - firstOfTier2), tierBatch,
        [&](RecipeRun& cell, int index) {
            const int t = firstOfTier2 + index;
            const CellRecord& r = records[t];
            double sat = (1 - static_cast<double>(t) / N) * 1.5 + 2;
            if (m <= 0.5f) {
                sat = 1.5 * static_cast<double>(r.bytes) / static_cast<double>(records[0].bytes) + 1;
                cell.log("the currne = " + std::to_string(r.bytes) + " - " + numberText(sat));
            }
            cell.log("thethe2 " + std::to_string(r.column) + " - " + std::to_string(r.row) +
                     " :: " + std::to_string(t) + " | " + numberText(sat) + " | " + numberText(0.4));
            const img::Image Q = cellOfU(cell, r);
            return cell.filter("CIColorControls", Q,
                               {{kCIInputSaturationKey, sat}, {kCIInputBrightnessKey, 0.4}, {kCIInputContrastKey, 1}});
        },
        [&](int index, const img::Image& Q) {
            const cg::Rect cell = cellRect(records[firstOfTier2 + index]);
            drawInModes(run, grid, Q, cell,
                        {{BlendMode::luminosity, 0.8}, {BlendMode::color, 1.0}, {BlendMode::saturation, 0.8}});
        },
        [] {});
    img::Image A = run.closeCanvas(grid);
    if (!run.ok()) return {};

    const CellRecord& first = records[0];
    const double cx = cw * (first.column + 0.5), cy = ch * (first.row + 0.5);
    const float amount = 3.0f * m + 5.0f;
    A = run.filter("CIZoomBlur", A, {{"inputCenter", ci::Vector(cx, cy)}, {"inputAmount", amount}});
    A = run.filter("CIZoomBlur", A,
                   {{"inputCenter", ci::Vector(widthOf(U) - cx, heightOf(U) - cy)}, {"inputAmount", amount}});
    A = run.centreCropped(A, U);
    A = run.canvas({widthOf(U), heightOf(U)}, std::nullopt,
                   {{U, BlendMode::normal, 1.0},
                    {A, BlendMode::color, (1.01 - m) * 0.3 + 0.7},
                    {A, BlendMode::luminosity, 0.4},
                    {U, BlendMode::softLight, 0.3},
                    {U, BlendMode::colorBurn, 0.1},
                    {A, BlendMode::normal, 0.1},
                    {U, BlendMode::saturation, 0.2}});
    A = run.blendWithItself("CISoftLightBlendMode", A);
    return closingLines(run, A, "bomber baba filtered");
}

}  // namespace treatments::recipes
