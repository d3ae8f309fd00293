#pragma once
// The rows of the blend modes: pixel by pixel and component by
// component, and the same values with a pixel's components side by side in
// vector lanes (the same operations in the same order, both sides of each
// branch worked out and chosen between).

#include "platform/coreimage/Kernel.h"

namespace ci::blendrows {

enum class Separable {
    multiply,
    screen,
    overlay,
    softLight,
    hardLight,
    colorDodge,
    colorBurn,
    darken,
    lighten,
    difference,
    exclusion,
    linearBurn,
    linearDodge,
    subtract,
    pinLight,
};
inline constexpr Separable kSeparableModes[] = {
    Separable::multiply,   Separable::screen,     Separable::overlay,     Separable::softLight, Separable::hardLight,
    Separable::colorDodge, Separable::colorBurn,  Separable::darken,      Separable::lighten,   Separable::difference,
    Separable::exclusion,  Separable::linearBurn, Separable::linearDodge, Separable::subtract,  Separable::pinLight,
};

// The non-separable modes, pixel by pixel, and with runs of opaque pixels on
// opaque ones eight at a time where the processor allows.
enum class NonSeparable { hue, saturation, color, luminosity };
inline constexpr NonSeparable kNonSeparableModes[] = {NonSeparable::hue, NonSeparable::saturation, NonSeparable::color,
                                                      NonSeparable::luminosity};

// Inputs: the source, then the backdrop.
void plainRow(Separable mode, const PixelRow& row);
void vectorRow(Separable mode, const PixelRow& row);
void plainRow(NonSeparable mode, const PixelRow& row);
void vectorRow(NonSeparable mode, const PixelRow& row);

}  // namespace ci::blendrows
