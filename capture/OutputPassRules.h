#pragma once
// The geometry of the per-image output pass: the crop to a lens's capture
// ratio, the upright turn by how the device is held, the white margins that
// bring a photo into an output's ratio range, and the multi strip's measures.

#include <optional>

#include "platform/device/Device.h"
#include "platform/graphics/Geometry.h"

namespace capture {

// A rectangle of the stored bitmap, in pixels.
struct PixelRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The crop of a capture delivered in the sensor's frame (displayed W x H,
// bitmap H wide and W high) to capture ratio c of a lens of native ratio n;
// the caller intersects it with the bitmap.
PixelRect captureRatioCrop(double displayedWidth, double displayedHeight, double captureRatio, double nativeRatio);

// The turn that makes a capture upright, and the working ratio its margins
// compare with the range. A capture taken face up or face down is redrawn
// upright (angle 0) and its ratio is its displayed shape.
struct UprightTurn {
    float angle = 0;
    double workingRatio = 1;
};
UprightTurn uprightTurn(dev::DeviceOrientation held, bool frontLens, double captureRatio, cg::Size displayed);

// Where a photo of `photo` size lands on a white canvas that brings ratio r
// into [minimum, maximum]; none when a bound is 0 or r is inside. The bounds
// are the tables' values read as 32-bit floats.
struct MarginCanvas {
    cg::Size canvas;
    cg::Point origin;
};
std::optional<MarginCanvas> whiteMargins(double workingRatio, float minimum, float maximum, cg::Size photo);

// Adds a photo of w x h to the strip: maxHeight ends as the highest photo's
// height, totalWidth as the sum of the widths at that height.
void addToMultiStrip(double& maxHeight, double& totalWidth, double width, double height);

}  // namespace capture
