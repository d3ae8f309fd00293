/*
 * Fills and then strokes one path into a drawing context, and reports how far that picture can
 * spread, so a caller can size its drawing area. Both steps work from the same stored path and
 * style.
 */
#include "platform/ui/ShapeLayer.h"

#include <algorithm>

#include "platform/graphics/Context.h"

namespace ui {

void ShapeLayer::drawContent(cg::Context& context, Seconds) const {
    if (path_.isEmpty()) return;
    context.saveState();
    if (fillColor_ && fillColor_->a > 0) {
        context.setFillColor(*fillColor_);
        context.fill(path_, fillRule_ == FillRule::EvenOdd ? cg::FillRule::evenOdd : cg::FillRule::nonZero);
    }
    if (strokeColor_ && strokeColor_->a > 0 && lineWidth_ > 0) {
        context.setLineWidth(lineWidth_);
        context.setLineJoin(lineJoin_ == LineJoin::Round   ? cg::LineJoin::round
                            : lineJoin_ == LineJoin::Bevel ? cg::LineJoin::bevel
                                                           : cg::LineJoin::miter);
        context.setMiterLimit(miterLimit_);
        context.setLineCap(cg::LineCap::butt);
        // A pattern of zeros or negatives draws solid (the context ignores it).
        context.setLineDash(dashPhase_, dashPattern_);
        context.setStrokeColor(*strokeColor_);
        context.stroke(path_);
    }
    context.restoreState();
}

Rect ShapeLayer::contentExtent() const {
    // A mitred corner can stick out by half the line width times the miter limit. With the
    // defaults, width 1 and limit 10, a stroked path reaches 1 * 10 / 2 + 1 = 6 units beyond its
    // box.
    const double reach = strokeColor_ ? lineWidth_ * std::max(1.0, miterLimit_) / 2 + 1 : 1;
    return path_.boundingBox().insetBy(-reach, -reach);
}

}  // namespace ui
