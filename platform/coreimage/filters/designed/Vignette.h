#pragma once
// The rows of CIVignette and CIVignetteEffect: pixel by pixel, and the same
// values eight or sixteen pixels at a time where the processor has the lanes
// for it.

#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/designed/Powers.h"

namespace ci::designed {

// Each pixel's colour times 2^(loss x q^1.25), clamped to +-40 stops, where
// q is its squared distance from the centre, measured in x `scale`.
struct VignetteShade {
    double cx = 0, cy = 0, scale = 1;
    float loss = 0;
};

void vignetteRowPlain(const VignetteShade& shade, const PixelRow& row);
// The same bits in `form`'s lanes (one that runs here).
void vignetteRow(const VignetteShade& shade, const PixelRow& row, PowerForm form);

// Clear inside `inner` (pixels from the centre), shaded by (1 - intensity)^exponent past `outer`.
struct VignetteCircle {
    double cx = 0, cy = 0;
    float inner = 0, outer = 0, intensity = 1, exponent = 2.2f;
};

void vignetteEffectRowPlain(const VignetteCircle& circle, const PixelRow& row);
// The same bits in `form`'s lanes (one that runs here).
void vignetteEffectRow(const VignetteCircle& circle, const PixelRow& row, PowerForm form);

}  // namespace ci::designed
