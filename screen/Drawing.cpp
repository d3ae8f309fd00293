/*
 * Makes the shape layers for the camera screen and clears them again before a redraw, telling
 * drawings from subviews by whether a layer has a view.
 */
#include "screen/Drawing.h"

#include <vector>

namespace screen {

std::shared_ptr<ui::ShapeLayer> roundShape(cg::Path path, double width) {
    auto shape = std::make_shared<ui::ShapeLayer>();
    shape->setPath(std::move(path));
    shape->setOpacity(1);
    shape->setLineWidth(width);
    shape->setLineJoin(ui::LineJoin::Round);
    return shape;
}

void removeDrawingSublayers(ui::Layer& layer) {
    // Collected first and removed afterwards, since removing a layer changes the list being
    // walked.
    std::vector<std::shared_ptr<ui::Layer>> drawing;
    for (const auto& sub : layer.sublayers())
        if (!sub->view()) drawing.push_back(sub);
    for (const auto& sub : drawing) sub->removeFromSuperlayer();
}

}  // namespace screen
