#pragma once
// Colours are the graphics layer's (RGBA with the platform name kept); the
// toolkit adds the phone's system colours, named as the platform names them
// so a test can read which one was set. Their values are the published
// light-mode ones (8-bit sRGB) of the colours' first release.

#include <optional>
#include <string_view>

#include "platform/graphics/Color.h"

namespace ui {

using Color = cg::Color;

namespace detail {
inline Color rgb8(int r, int g, int b, double a, const char* name) {
    return {r / 255.0, g / 255.0, b / 255.0, a, name};
}
}  // namespace detail

inline Color systemRed() { return detail::rgb8(255, 59, 48, 1, "systemRed"); }
inline Color systemOrange() { return detail::rgb8(255, 149, 0, 1, "systemOrange"); }
inline Color systemYellow() { return detail::rgb8(255, 204, 0, 1, "systemYellow"); }
inline Color systemGreen() { return detail::rgb8(52, 199, 89, 1, "systemGreen"); }
inline Color systemTeal() { return detail::rgb8(90, 200, 250, 1, "systemTeal"); }
inline Color systemBlue() { return detail::rgb8(0, 122, 255, 1, "systemBlue"); }
inline Color systemIndigo() { return detail::rgb8(88, 86, 214, 1, "systemIndigo"); }
inline Color systemPurple() { return detail::rgb8(175, 82, 222, 1, "systemPurple"); }
inline Color systemPink() { return detail::rgb8(255, 45, 85, 1, "systemPink"); }

inline Color systemGray() { return detail::rgb8(142, 142, 147, 1, "systemGray"); }
inline Color systemGray2() { return detail::rgb8(174, 174, 178, 1, "systemGray2"); }
inline Color systemGray3() { return detail::rgb8(199, 199, 204, 1, "systemGray3"); }
inline Color systemGray4() { return detail::rgb8(209, 209, 214, 1, "systemGray4"); }
inline Color systemGray5() { return detail::rgb8(229, 229, 234, 1, "systemGray5"); }
inline Color systemGray6() { return detail::rgb8(242, 242, 247, 1, "systemGray6"); }

// Text and background colours.
inline Color label() { return detail::rgb8(0, 0, 0, 1, "label"); }
inline Color secondaryLabel() { return detail::rgb8(60, 60, 67, 0.6, "secondaryLabel"); }
inline Color tertiaryLabel() { return detail::rgb8(60, 60, 67, 0.3, "tertiaryLabel"); }
inline Color quaternaryLabel() { return detail::rgb8(60, 60, 67, 0.18, "quaternaryLabel"); }
inline Color systemBackground() { return detail::rgb8(255, 255, 255, 1, "systemBackground"); }
inline Color secondarySystemBackground() { return detail::rgb8(242, 242, 247, 1, "secondarySystemBackground"); }

// A class or system colour by its platform name, with or without the
// "Color" ending ("systemTeal", "systemTealColor", "darkGrayColor"); none for
// a name the platform does not have.
std::optional<Color> colorNamed(std::string_view name);

}  // namespace ui
