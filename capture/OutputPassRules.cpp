/*
 * Works out rectangles, angles and sizes for a photo without touching its pixels. The upright turn
 * also yields the working ratio, which is what the white margins compare with their range. Nothing
 * here keeps state of its own; the multi strip grows through two measures that the caller holds
 * and must start with a height of 0.
 */
#include "capture/OutputPassRules.h"

#include <cmath>

namespace capture {

PixelRect captureRatioCrop(double W, double H, double c, double n) {
    // A displayed 3000 x 4000 photo at c 1 and n 4/3 gives x 500, width 3000 and height 4000,
    // which the bitmap's 3000 rows then cut to a square.
    if (c < n) return {(H - H * c / n) * 0.5, 0, H * c / n, H};
    return {0, (W - W * n / c) * 0.5, H, W * n / c};
}

UprightTurn uprightTurn(dev::DeviceOrientation held, bool front, double c, cg::Size displayed) {
    constexpr float quarter = 1.5707963f, half = 3.1415925f;
    using O = dev::DeviceOrientation;
    switch (held) {
    case O::PortraitUpsideDown: return {front ? -half : half, 1 / c};
    case O::LandscapeLeft: return {front ? quarter : -quarter, c};
    case O::LandscapeRight: return {front ? -quarter : quarter, c};
    case O::FaceUp:
    case O::FaceDown: return {0, displayed.height > 0 ? displayed.width / displayed.height : c};
    case O::Portrait:
    case O::Unknown: break;
    }
    return {0, 1 / c};
}

std::optional<MarginCanvas> whiteMargins(double r, float minimum, float maximum, cg::Size photo) {
    if (minimum == 0 || maximum == 0) return std::nullopt;
    if (r < minimum) {
        const double width = photo.height * minimum;
        return MarginCanvas{{width, photo.height}, {(width - photo.width) * 0.5, 0}};
    }
    if (r > maximum) {
        const double height = photo.width / maximum;
        return MarginCanvas{{photo.width, height}, {0, (height - photo.height) * 0.5}};
    }
    return std::nullopt;
}

void addToMultiStrip(double& maxHeight, double& totalWidth, double w, double h) {
    if (maxHeight == 0) {
        totalWidth = w;
        maxHeight = h;
        return;
    }
    // A strip 1500 wide and 1000 high that gets an 800 x 2000 photo has k = 2, so it becomes 2 *
    // 1500 + 800 = 3800 wide and 2000 high.
    const double k = h / maxHeight;
    if (k > 1) {
        totalWidth = k * totalWidth + w;
        maxHeight = h;
    } else {
        totalWidth += std::round(w * maxHeight / h);
    }
}

}  // namespace capture
