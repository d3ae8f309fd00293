#pragma once
// A plain JSON description of a view tree, so a screen can be checked (by
// tests and the headless script) without reading pixels. Each entry:
//   "class"    the view's or plain layer's class ("Button", "ShapeLayer")
//   "name"     the owner's name for it, when it has one ("cameraTriggerButton")
//   "tag"      views only
//   "frame"    [x, y, width, height] in the superview's coordinates
//   "screen"   [x, y, width, height] on the screen (the tree's root)
//   "alpha", "hidden", "z"
//   "text"     a label's or text view's text, a button's current title
//   "image"    the name of the image shown, when it was given one
//   "children" the sublayers in order, back to front before z positions:
//              subviews and plain layers (shape layers, video preview) alike.

#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/View.h"

namespace ui {

nlohmann::json describeViewTree(const View& root);

}  // namespace ui
