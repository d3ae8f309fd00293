#pragma once
// The shape layers the camera screen draws with: digests, guides and the mask.

#include <memory>

#include "platform/ui/ShapeLayer.h"

namespace screen {

// A shape of the path: opacity 1, line width `width`, round joins, not stroked, filled black.
std::shared_ptr<ui::ShapeLayer> roundShape(cg::Path path, double width);
// Removes the plain sublayers (the drawing) and keeps those of subviews.
void removeDrawingSublayers(ui::Layer& layer);

}  // namespace screen
