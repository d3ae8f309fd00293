#pragma once
// How a view places content of its own size (an image) in its bounds.

#include "platform/ui/Geometry.h"

namespace ui {

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// The rectangle the content covers inside `bounds` (it may reach outside for
// aspect fill and the unscaled modes). Redraw scales to fill.
Rect placeContent(ContentMode mode, Size content, const Rect& bounds);

}  // namespace ui
