#pragma once
// Where start-up puts the bottom picker: a pure rule of the screen width W
// and the tablet factor f.

#include "platform/graphics/Geometry.h"

namespace app {

// W / ((f + 1) x 4 x 0.5): W / 4 on a phone, W / 6 on a tablet.
double menusButtonSizeFor(double screenWidth, double iPadFactor);

// x 18 f, width C = W - 36 f, height (C - 48) x 0.5 + 108; y as given.
cg::Rect bottomPickerFrame(double screenWidth, double iPadFactor, double y);

}  // namespace app
