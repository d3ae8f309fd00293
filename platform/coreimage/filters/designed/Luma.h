#pragma once
// Changing a pixel's luminance while keeping its colour.

#include <algorithm>

#include "platform/coreimage/ColorMath.h"

namespace ci::designed {

// `out` is the premultiplied pixel `p` with the straight luma `target`
// (linear): its components scaled alike, by at most 4 so that near-black
// pixels do not turn into saturated colour; what more is needed is added as
// grey. `y` is the pixel's own straight luma (straightLuma).
inline void withLuma(const float* p, float y, float target, float* out) {
    const float a = p[3];
    float k = y > 0 ? std::min(target / y, 4.0f) : 0.0f;
    float grey = (target - k * y) * a;
    out[0] = p[0] * k + grey;
    out[1] = p[1] * k + grey;
    out[2] = p[2] * k + grey;
    out[3] = a;
}

inline void withLuma(const float* p, float target, float* out) {
    const float a = p[3];
    withLuma(p, a > 0 ? luma709(p[0], p[1], p[2]) / a : 0, target, out);
}

// The straight luma (linear) of a premultiplied pixel.
inline float straightLuma(const float* p) { return p[3] > 0 ? luma709(p[0], p[1], p[2]) / p[3] : 0.0f; }

}  // namespace ci::designed
