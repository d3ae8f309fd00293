/*
 * Turns screen metrics, lens ratios and a guide mode into rectangles and line segments for the
 * viewfinder, without drawing anything. The band from previewBand feeds bandRatioGuide and both
 * tele functions, so it has to be worked out first. captureRatioSize gives both mask layouts their
 * rectangle size, and bandsOutside covers what that rectangle leaves free. No state is kept: a
 * result depends on the arguments alone.
 */
#include "screen/GuidesGeometry.h"

#include <cmath>

namespace screen {

std::optional<PreviewBand> previewBand(const Metrics& g, Size format) {
    // The comparisons are negated so that NaN fails them as well as zero and negative sizes, which
    // keeps the division below from spreading a bad value into every frame.
    if (!(format.width > 0) || !(format.height > 0) || !std::isfinite(format.width) || !std::isfinite(format.height))
        return std::nullopt;
    // The format's width runs down the portrait screen: 4000 x 3000 on a 390 x 844 screen gives I
    // = 520 and yP = 162.
    const double I = format.width * g.W / format.height;
    return PreviewBand{I, (g.H - I) / 2};
}

Size captureRatioSize(const Metrics& g, double I, double oR, double cR) {
    // Ratios are height over width here. With W = 390 and I = 520, a cR of 1.6 keeps the height
    // and narrows to 325, while a cR of 1 keeps the width and shortens to 390.
    if (oR < cR) return {I / cR, I};
    return {g.W, g.W * cR};
}

namespace {

void addBand(std::vector<Rect>& bands, double x0, double y0, double x1, double y1) {
    // Empty and inverted bands are dropped, so a rectangle that touches an edge gets no band on
    // that side.
    if (x1 > x0 && y1 > y0) bands.emplace_back(x0, y0, x1 - x0, y1 - y0);
}

// The area from top to bottom (full width) outside the rectangle, as four bands.
std::vector<Rect> bandsOutside(const Metrics& g, const Rect& r, double top, double bottom) {
    std::vector<Rect> bands;
    addBand(bands, 0, top, g.W, r.minY());
    addBand(bands, 0, r.maxY(), g.W, bottom);
    addBand(bands, 0, top, r.minX(), bottom);
    addBand(bands, r.maxX(), top, g.W, bottom);
    return bands;
}

}  // namespace

RatioGuide initialRatioGuide(const Metrics& g, double I, double oR, double cR) {
    const Size s = captureRatioSize(g, I, oR, cR);
    RatioGuide guide;
    guide.rectangle = Rect((g.W - s.width) / 2, (g.H - s.height) / 2, s.width, s.height);
    guide.maskBands = bandsOutside(g, guide.rectangle, 0, g.H);
    return guide;
}

RatioGuide bandRatioGuide(const Metrics& g, const PreviewBand& band, double oR, double cR) {
    const Size s = captureRatioSize(g, band.I, oR, cR);
    RatioGuide guide;
    // Both sides may differ by less than 2 points, which absorbs rounded ratios: 1.33 against a
    // native 4:3 gives 518.7 for a band of 520 and still counts as the whole preview.
    guide.hidden = std::fabs(band.I - s.height) < 2 && std::fabs(g.W - s.width) < 2;
    guide.rectangle = Rect((g.W - s.width) / 2, band.yP + (band.I - s.height) / 2, s.width, s.height);
    guide.maskBands = bandsOutside(g, guide.rectangle, band.yP, band.yP + band.I);
    return guide;
}

TeleGuides teleGuidesAsBuilt(const Metrics& g, const PreviewBand& band) {
    // Jc is larger than J, so currentFocus has the size of the infinity field but sits lower in
    // the band.
    const double V = g.W / 4.3, J = band.I / 4.4, Jc = band.I / 3.3;
    const double gw = g.W - 2 * V, gh = band.I - 2 * J;
    TeleGuides t;
    t.infinite = Rect(V, J + band.yP, gw, gh);
    t.infiniteRatio = Rect(V + 10, J + band.yP, gw, gh);
    t.currentFocus = Rect(V + 10, Jc + band.yP, gw, gh);
    t.ultrawideRatio = t.infiniteRatio;
    t.ultrawideFocus = t.currentFocus;
    return t;
}

TeleGuides teleGuidesFor(const Metrics& g, const PreviewBand& band, double oR, double cR) {
    TeleGuides t = teleGuidesAsBuilt(g, band);
    const double V = g.W / 4.3, J = band.I / 4.4, Jc = band.I / 3.3;
    const double gw = t.infinite.width(), gh = t.infinite.height();
    // The same choice as in captureRatioSize, made inside the tele field. For gw = 230, gh = 240
    // and cR = 1.6 the first case gives a width of 150, and centring moves infiniteRatio 40 to the
    // right; currentFocus stays at V.
    if (oR <= cR) {
        t.infiniteRatio = Rect(V + (gw - gh / cR) / 2, J + band.yP, gh / cR, gh);
        t.currentFocus = Rect(V, Jc + band.yP, gh / cR, gh);
    } else {
        t.infiniteRatio = Rect(V, J + band.yP + (gh - gw * cR) / 2, gw, gw * cR);
        t.currentFocus = Rect(V, Jc + band.yP, gw, gw * cR);
    }
    return t;
}

std::vector<Segment> referenceGuideSegments(const std::string& mode, Size size) {
    const double w = size.width, h = size.height;
    std::vector<Segment> s;
    // n parts need n - 1 lines each way, so "3rd" gives four segments, the horizontal ones first.
    auto grid = [&](int parts) {
        for (int k = 1; k < parts; ++k) s.push_back({{0, k * h / parts}, {w, k * h / parts}});
        for (int k = 1; k < parts; ++k) s.push_back({{k * w / parts, 0}, {k * w / parts, h}});
    };
    if (mode == "3rd") grid(3);
    else if (mode == "4th") grid(4);
    else if (mode == "5th") grid(5);
    else if (mode == "x") s = {{{0, 0}, {w, h}}, {{w, 0}, {0, h}}};
    else if (mode == "xx")
        s = {{{w / 3, 0}, {w, 2 * h / 3}},
             {{0, h / 3}, {2 * w / 3, h}},
             {{0, 2 * h / 3}, {w / 3, h}},
             {{2 * w / 3, 0}, {w, h / 3}},
             {{w / 3, 0}, {0, h / 3}},
             {{2 * w / 3, 0}, {0, 2 * h / 3}},
             {{w, h / 3}, {w / 3, h}},
             {{w, 2 * h / 3}, {2 * w / 3, h}},
             {{2 * w / 3, 2 * h / 3}, {w / 3, h / 3}},
             {{2 * w / 3, h / 3}, {w / 3, 2 * h / 3}}};
    return s;
}

}  // namespace screen
