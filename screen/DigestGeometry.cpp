/*
 * Computes where the two digests stand and the points and rectangles they are drawn from, leaving
 * paths, colours and layers to the caller. The cones share one row, a slot for each lens, while
 * the output rectangles share the button's width, a column for each output. Results are in the
 * digest button's own coordinates, except for the frames.
 */
#include "screen/DigestGeometry.h"

#include <algorithm>

namespace screen {

Rect columnTriangleFrame(const Metrics& g, const Rect& column) {
    const double side = g.m / 4;
    return Rect(column.midX() - side / 2, column.y() - side - 6 * g.f, side, side);
}

cg::Path triangleShape(Size s) {
    cg::Path path;
    path.moveTo({0, 0});
    path.lineTo({s.width, 0});
    path.lineTo({s.width / 2, s.height});
    path.closeSubpath();
    return path;
}

Rect inputDigestTextFrame(const Metrics& g, double y) { return Rect(0, y, g.W / 2, g.m); }
Rect outputDigestTextFrame(const Metrics& g, double y) { return Rect(g.W / 2, y, g.W / 2, g.m); }

// u is the slot width inputDigestCone uses. The cones fill the top u of the button, so half a slot
// stays free between them and the triangleHeight strip at the bottom of the screen.
Rect inputDigestButtonFrame(const Metrics& g, int lenses, double triangleHeight) {
    const double u = g.m / (lenses + 1);
    return Rect(0, g.H - 1.5 * u - triangleHeight, g.m, g.m);
}

std::vector<Point> inputDigestCone(double m, int lenses, int i, const std::string& side, const std::string& type) {
    const double u = m / (lenses + 1);
    // Half a slot is left free at each end: m = 80 with 3 lenses gives u = 20, and the slots start
    // at 10, 30 and 50.
    const double G = u / 2 + u * i, c = G + u / 2;
    double wideY, wideFrom = G, wideTo = G + u, narrowY;
    if (type == "tele") wideFrom = G + u / 5, wideTo = G + 0.8 * u;
    // A back lens opens upwards and a front lens downwards. A wide lens has its broad end pulled
    // in by u/5, and a tele lens keeps the length but has a narrower broad end.
    if (side == "back") {
        wideY = type == "wide" ? u / 5 : 0;
        narrowY = 0.8 * u;
    } else if (side == "front") {
        wideY = type == "wide" ? 0.8 * u : u;
        narrowY = u / 5;
    } else {
        return {};
    }
    return {{wideFrom, wideY}, {c - u / 10, narrowY}, {c + u / 10, narrowY}, {wideTo, wideY}};
}

Rect outputDigestButtonFrame(const Metrics& g, double triangleHeight) {
    return Rect(g.W - g.m, g.H - triangleHeight - 1.5 * g.m, g.m, g.m);
}

std::vector<Rect> outputDigestRectangles(double width, double f, const std::vector<DigestOutput>& on, bool landscape) {
    std::vector<Rect> rects;
    if (on.empty()) return rects;
    // An output without ratios still takes its column, so the others keep their places.
    const double c = width / static_cast<double>(on.size());
    for (std::size_t p = 0; p < on.size(); ++p) {
        const std::vector<double>& r = on[p].ratios;
        const double q = static_cast<double>(r.size());
        if (r.empty()) continue;  // an output that is on with no active lens draws nothing
        double S = 0, M = 0;
        for (double ratio : r) S += landscape ? ratio : 1 / ratio, M = std::max(M, ratio);
        // Keeps a tall picture inside the button. One upright ratio of 4/3 with c = 99 and f = 1
        // has S = 0.75, so s = 0.75, h = 96 and w = 72; with s = 1 the height would be 128.
        const double s = S < 1 ? 1 / M : 1;
        double x = landscape ? c * p : c * s * p;
        if (on[p].kind == "separate") {
            // The gaps are taken off before the width is shared out: landscape ratios 1.5 and 1.5
            // with c = 96 and f = 1 give h = 30 and two widths of 45, starting at 0 and 48.
            const double E = (c - 3 * f * q) / q / S, h = s * E * q;
            for (double ratio : r) {
                const double w = landscape ? h * ratio : h / ratio;
                rects.emplace_back(x, width - h, w, h);
                x += w + 3 * f;
            }
        } else if (on[p].kind == "multi") {
            const double F = (c + f * q / 2) / q / S, h = s * F * q;
            for (double ratio : r) {
                const double w = s * q * ((landscape ? F * ratio : F / ratio) - f / 2);
                rects.emplace_back(x, width - h, w, h);
                // Neighbours overlap by f/2 here, where "separate" leaves a gap.
                x += w - f / 2;
            }
        }
    }
    return rects;
}

}  // namespace screen
