#include "platform/ui/ActivityIndicatorView.h"

#include <cmath>

#include "platform/ui/Path.h"

namespace ui {

ActivityIndicatorView::ActivityIndicatorView(Style style)
    : View(Rect(0, 0, sideFor(style), sideFor(style))), style_(style) {
    setUserInteractionEnabled(false);
    setHidden(true);
}

void ActivityIndicatorView::setStyle(Style style) {
    style_ = style;
    setNeedsDisplay();
    Point centre = center();
    setBounds(Rect(bounds().origin, {sideFor(style), sideFor(style)}));
    setCenter(centre);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    if (!animating_) setHidden(hides);
}

// The ring turns a spoke at a time, a whole turn a second; the renderer
// moves it, so it keeps turning while the main loop is busy.
void ActivityIndicatorView::startAnimating() {
    if (!animating_) {
        PropertyAnimation spin{AnimatedProperty::Rotation, 0.0, 2 * M_PI, fnd::RunLoop::main().now(), 1.0};
        spin.repeats = true;
        spin.steps = 12;
        layer().addAnimation(std::move(spin));
    }
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    layer().removeAnimation(AnimatedProperty::Rotation);
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

Size ActivityIndicatorView::sizeThatFits(Size) const { return {sideFor(style_), sideFor(style_)}; }

void ActivityIndicatorView::draw(cg::Context& context, const Rect& bounds) const {
    // Twelve spokes fading around the ring; the spinner's centre is the bounds' centre.
    const double side = sideFor(style_);
    const double outer = side / 2, inner = outer * 0.45;
    context.saveState();
    context.translate(bounds.x() + bounds.width() / 2, bounds.y() + bounds.height() / 2);
    context.setLineCap(cg::LineCap::round);
    context.setLineWidth(side / 10);
    for (int i = 0; i < 12; ++i) {
        double angle = -M_PI / 2 + i * M_PI / 6;
        Path spoke;
        spoke.moveTo({std::cos(angle) * inner, std::sin(angle) * inner});
        spoke.lineTo({std::cos(angle) * (outer - side / 20), std::sin(angle) * (outer - side / 20)});
        context.setStrokeColor(color_.withAlpha(color_.a * (0.25 + 0.75 * (12 - i) / 12.0)));
        context.stroke(spoke);
    }
    context.restoreState();
}

}  // namespace ui
