/*
 * Turns a border layout into per-pixel questions (which bar, how far across it) and uses the
 * answers to light, shadow, round and fill a frame picture. The geometry's side and across drive
 * the lighting and the choice of material, while the window test keeps border and photo area
 * apart. The helpers change one shared picture in place, so their order matters: windowShadow
 * replaces colour and alpha throughout the window.
 */
#include "tools/make_resources/FrameArt.h"

#include <algorithm>
#include <cmath>

namespace art {

// Distances are measured as fractions of each bar's depth, so the mitre runs from outer corner to
// window corner even between bars of unequal width. Ties go to top, then bottom, then left.
Side FrameGeometry::side(float x, float y) const {
    float dt = y / windowTop(), db = (height() - y) / (height() - windowBottom());
    float dl = x / windowLeft(), dr = (width() - x) / (width() - windowRight());
    float m = std::min({dt, db, dl, dr});
    if (m == dt) return Side::top;
    if (m == db) return Side::bottom;
    if (m == dl) return Side::left;
    return Side::right;
}

// Inside the window the result is 1 or more, so callers skip or clamp those points.
float FrameGeometry::across(float x, float y) const {
    switch (side(x, y)) {
    case Side::top: return y / windowTop();
    case Side::bottom: return (height() - y) / (height() - windowBottom());
    case Side::left: return x / windowLeft();
    case Side::right: return (width() - x) / (width() - windowRight());
    }
    return 0;
}

FrameArt::FrameArt(const FrameGeometry& geometry, std::uint64_t seed)
    : g(geometry), rng(seed), picture(geometry.width(), geometry.height(), grey(0.5f), true) {}

void FrameArt::shade(float (*height)(float), float strength) {
    // Light from the top left: a bar that rises towards the window faces the
    // light on the top and left, away from it on the bottom and right.
    picture.forEach([&](int x, int y, Rgb& c) {
        if (g.inWindow(x + 0.5f, y + 0.5f)) return;
        float t = std::clamp(g.across(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
        // Only the slope of the profile counts. For roundedEdge at t 0.04 it is 12.5; with
        // strength 0.05 the top bar is multiplied by 1.5 and the right by 0.625.
        float slope = (height(std::min(1.0f, t + 0.01f)) - height(std::max(0.0f, t - 0.01f))) / 0.02f;
        Side s = g.side(x + 0.5f, y + 0.5f);
        float facing = s == Side::top ? 0.8f : s == Side::left ? 0.6f : s == Side::bottom ? -0.8f : -0.6f;
        float k = 1 + std::clamp(slope * facing * strength, -0.6f, 0.6f);
        c.r *= k, c.g *= k, c.b *= k;
    });
}

void FrameArt::windowShadow(float strength, Rgb colour) {
    float x0 = g.windowLeft(), y0 = g.windowTop(), x1 = g.windowRight(), y1 = g.windowBottom();
    // The floor of one pixel avoids dividing by zero when a margin is 0.
    float bl = std::max(1.0f, g.left - x0), bt = std::max(1.0f, g.top - y0);
    float br = std::max(1.0f, x1 - (g.left + kFrameMiddleWidth)),
          bb = std::max(1.0f, y1 - (g.top + kFrameMiddleHeight));
    for (int y = 0; y < g.height(); ++y) {
        for (int x = 0; x < g.width(); ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            if (!g.inWindow(px, py)) continue;
            // How deep under each border the point lies, 1 at the border's edge.
            float s = std::max({1 - (px - x0) / bl, 1 - (py - y0) / bt, 1 - (x1 - px) / br, 1 - (y1 - py) / bb});
            s = std::clamp(s, 0.0f, 1.0f);
            picture.r.at(x, y) = colour.r, picture.g.at(x, y) = colour.g, picture.b.at(x, y) = colour.b;
            // Squaring softens the falloff: half way in, a quarter of the strength remains.
            picture.a.at(x, y) = strength * s * s;
        }
    }
}

void FrameArt::roundCorners(float radius) {
    float w = float(g.width()), h = float(g.height());
    for (int y = 0; y < g.height(); ++y) {
        for (int x = 0; x < g.width(); ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            // The nearest point of the rectangle inset by the radius; only corner pixels lie away
            // from it in both directions.
            float cx = std::clamp(px, radius, w - radius), cy = std::clamp(py, radius, h - radius);
            float d = std::hypot(px - cx, py - cy);
            if (d > radius - 1) picture.a.at(x, y) *= std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
        }
    }
}

void FrameArt::mitred(const Picture& along, const Picture& down) {
    for (int y = 0; y < g.height(); ++y) {
        for (int x = 0; x < g.width(); ++x) {
            Side s = g.side(x + 0.5f, y + 0.5f);
            const Picture& m = (s == Side::top || s == Side::bottom) ? along : down;
            picture.r.at(x, y) = m.r.at(x, y);
            picture.g.at(x, y) = m.g.at(x, y);
            picture.b.at(x, y) = m.b.at(x, y);
        }
    }
}

// Returns the text between two equal markers: "#k#5#k#" gives "5". Without a closing marker it
// returns the rest, without an opening one nothing.
std::string markerValue(const std::string& text, const std::string& key) {
    std::string marker = "#" + key + "#";
    auto first = text.find(marker);
    if (first == std::string::npos) return "";
    auto start = first + marker.size();
    auto second = text.find(marker, start);
    return second == std::string::npos ? text.substr(start) : text.substr(start, second - start);
}

}  // namespace art
