#pragma once
// The frame art of one frameskin, drawn as a whole on an atlas: a left,
// middle and right column by a top, middle and bottom row. The eight border
// cells become the pieces; the same layout drawn as a texture becomes the
// overlay. The photo shows through a window that reaches into the border by
// the margins of the frameskin's info text.

#include <cstdint>
#include <string>

#include "tools/make_resources/Canvas.h"
#include "tools/make_resources/Random.h"
#include "tools/make_resources/Raster.h"

namespace art {

// The middle cells: stretched over the photo, so their size only sets the
// detail of the overlay's centre.
constexpr int kFrameMiddleWidth = 1200, kFrameMiddleHeight = 900;

enum class Side { top, right, bottom, left };

struct FrameGeometry {
    int left, right, top, bottom;                            // column widths and row heights of the border
    float marginLeft, marginRight, marginTop, marginBottom;  // fractions of them

    int width() const { return left + kFrameMiddleWidth + right; }
    int height() const { return top + kFrameMiddleHeight + bottom; }
    // Where the border ends and the photo shows.
    float windowLeft() const { return left * (1 - marginLeft); }
    float windowTop() const { return top * (1 - marginTop); }
    float windowRight() const { return left + kFrameMiddleWidth + right * marginRight; }
    float windowBottom() const { return top + kFrameMiddleHeight + bottom * marginBottom; }

    // The bar a border point belongs to, with mitred corners.
    Side side(float x, float y) const;
    // From the outer edge (0) to the window (1) across that bar.
    float across(float x, float y) const;
    bool inWindow(float x, float y) const {
        return x >= windowLeft() && x < windowRight() && y >= windowTop() && y < windowBottom();
    }
};

// The colour and alpha of the frame, with helpers the designs share.
struct FrameArt {
    FrameGeometry g;
    Rng rng;
    Picture picture;  // alpha: 1 on the frame

    FrameArt(const FrameGeometry& geometry, std::uint64_t seed);

    // Lights a raised profile across every bar: `height(t)` for t from the
    // outer edge to the window, lit from the top left.
    void shade(float (*height)(float t), float strength);
    // Soft shadow the border casts over the photo inside the margins.
    void windowShadow(float strength, Rgb colour = {0, 0, 0});
    // Outer corners rounded off (transparent beyond).
    void roundCorners(float radius);
    // Picks a material per bar: horizontal bars from `along`, vertical bars
    // from `down` (brushed or grained in the bar's direction).
    void mitred(const Picture& along, const Picture& down);
    // Vector decoration drawn over the frame, alpha kept.
    void decorate(const Canvas& c) { c.compositeOnto(picture); }

    // Pictures of the atlas' size.
    Picture plain(Rgb colour) const { return Picture(g.width(), g.height(), colour); }
};

std::string markerValue(const std::string& text, const std::string& key);

}  // namespace art
