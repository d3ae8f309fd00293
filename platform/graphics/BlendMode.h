#pragma once
// The platform's blend modes for drawing into a bitmap context, by their
// platform names. Blending works on 8-bit sRGB-encoded premultiplied values,
// as the platform's bitmap contexts do; S is what is drawn, D the canvas.

#include <optional>
#include <string_view>

namespace cg {

enum class BlendMode {
    // Separable and non-separable blend modes (W3C compositing formulas).
    normal,
    multiply,
    screen,
    overlay,
    darken,
    lighten,
    colorDodge,
    colorBurn,
    softLight,
    hardLight,
    difference,
    exclusion,
    hue,
    saturation,
    color,
    luminosity,
    // Porter-Duff operators.
    clear,
    copy,
    sourceIn,
    sourceOut,
    sourceAtop,
    destinationOver,
    destinationIn,
    destinationOut,
    destinationAtop,
    xor_,  // "xor" (a C++ keyword)
    // R = max(0, 1 - ((1 - D) + (1 - S))) and R = min(1, S + D).
    plusDarker,
    plusLighter,
};

// "normal", "softLight", "xor", "plusDarker", ...: exact names; no mode for any other text.
std::optional<BlendMode> blendModeFromName(std::string_view name);
std::string_view blendModeName(BlendMode mode);

}  // namespace cg
