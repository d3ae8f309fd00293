#pragma once
// The input and output digests: the column triangles, the digest buttons and
// texts, the cones of the input digest and the rectangles of the output digest.

#include <string>
#include <vector>

#include "platform/graphics/Path.h"
#include "screen/ScreenMetrics.h"

namespace screen {

// A triangle m/4 wide standing 6f above its column, centred on it.
Rect columnTriangleFrame(const Metrics& g, const Rect& column);
// The downward triangle drawn in a w x h button.
cg::Path triangleShape(Size size);

Rect inputDigestTextFrame(const Metrics& g, double appInfoY);
Rect outputDigestTextFrame(const Metrics& g, double appInfoY);

// The input digest button's frame for n lenses (y set on every refresh).
Rect inputDigestButtonFrame(const Metrics& g, int lenses, double triangleHeight);
// The four points of lens i's cone inside the m-wide button; empty for a side
// that is neither "back" nor "front".
std::vector<Point> inputDigestCone(double m, int lenses, int lens, const std::string& side, const std::string& type);

Rect outputDigestButtonFrame(const Metrics& g, double triangleHeight);

// What one output of the digest is drawn from.
struct DigestOutput {
    std::string kind;            // "multi" or "separate"; any other draws nothing
    std::vector<double> ratios;  // capture ratios of the active lenses in activation order
};
// The rectangles of every output that is on, in a square button of side
// `width`; p is the output's place among those that are on.
std::vector<Rect> outputDigestRectangles(double width, double f, const std::vector<DigestOutput>& on, bool landscape);

}  // namespace screen
