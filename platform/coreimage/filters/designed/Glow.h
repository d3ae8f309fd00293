#pragma once
// The rows of the glows, plain pixel by pixel and in vector lanes (the same
// bits: the lanes do each pixel's products and sums in the plain order, and
// the powers are the same calls).

#include "platform/coreimage/Kernel.h"

namespace ci::designed {

struct Glow {
    bool gloom = false;  // else bloom
    float intensity = 0;
    float under = 0;  // how much of the blur shows through where the picture is not opaque
};

// `blur` holds the blurred picture (4 bands) at each of the row's pixels.
void glowRowPlain(const Glow& glow, const float* blur, const PixelRow& row);
void glowRow(const Glow& glow, const float* blur, const PixelRow& row);

}  // namespace ci::designed
