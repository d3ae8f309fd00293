/*
 * Holds the model values of a layer tree and records how changes to them animate. An animatable
 * setter stores its new value at once and, for a view's layer inside `animate`, records a move
 * from the value now on display; presentationAt later lays such records over the model. Two
 * counters tell a commit what changed: one for properties, one for the picture. A parent shares
 * ownership of its sublayers, while the link back is a plain pointer that must be cleared whenever
 * the two part.
 */
#include "platform/ui/Layer.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/View.h"

namespace ui {

Layer::~Layer() {
    // Sublayers may outlive this layer through other owners, so their plain back pointers must not
    // be left behind.
    for (auto& sublayer : sublayers_) sublayer->superlayer_ = nullptr;
}

// Only a view's layer follows `animate`; plain layers change at once.
void Layer::record(AnimatedProperty property, AnimatedValue from, AnimatedValue to) {
    // The setters have already called changed(), so a new record needs no bump of the revision
    // here.
    auto timing = animation::current();
    if (!view_ || !timing) return;
    std::erase_if(animations_, [property](const PropertyAnimation& a) { return a.property == property; });
    animations_.push_back({property, std::move(from), std::move(to), timing->begin, timing->duration});
}

bool Layer::isAnimating() const { return view_ && animation::current(); }

// Unlike record, this needs neither a view nor a running `animate`.
void Layer::addAnimation(PropertyAnimation animation) {
    removeAnimation(animation.property);
    animations_.push_back(std::move(animation));
    changed();
}

void Layer::removeAnimation(AnimatedProperty property) {
    std::erase_if(animations_, [property](const PropertyAnimation& a) { return a.property == property; });
    changed();
}

void Layer::setBounds(const Rect& bounds) {
    if (bounds == bounds_) return;
    changed();
    setNeedsDisplay();
    std::optional<Rect> from;
    // Read before bounds_ is overwritten: with no record running, the presentation is the model
    // itself, so a later read would give the new value and no movement. Starting from the
    // displayed value also lets a change made halfway through an animation go on from where the
    // layer is seen.
    if (isAnimating()) from = presentationAt(fnd::RunLoop::main().now()).bounds;
    bool resized = bounds.size != bounds_.size;
    bounds_ = bounds;
    if (from) record(AnimatedProperty::Bounds, *from, bounds);
    // Comes last so that the view finds the new bounds in place. A move of the origin alone, as in
    // scrolling, passes false.
    if (view_) view_->boundsDidChange(resized);
}

void Layer::setPosition(Point position) {
    if (position == position_) return;
    changed();
    std::optional<Point> from;
    if (isAnimating()) from = presentationAt(fnd::RunLoop::main().now()).position;
    position_ = position;
    if (from) record(AnimatedProperty::Position, *from, position);
}

void Layer::setTransform(const AffineTransform& transform) {
    if (transform == transform_) return;
    changed();
    std::optional<AffineTransform> from;
    if (isAnimating()) from = presentationAt(fnd::RunLoop::main().now()).transform;
    transform_ = transform;
    if (from) record(AnimatedProperty::Transform, *from, transform);
}

void Layer::setOpacity(double opacity) {
    if (opacity == opacity_) return;
    changed();
    std::optional<double> from;
    if (isAnimating()) from = presentationAt(fnd::RunLoop::main().now()).opacity;
    opacity_ = opacity;
    if (from) record(AnimatedProperty::Opacity, *from, opacity);
}

void Layer::setBackgroundColor(std::optional<Color> color) {
    if (color == backgroundColor_) return;
    changed();
    if (!isAnimating()) {
        backgroundColor_ = std::move(color);
        return;
    }
    std::optional<Color> from = presentationAt(fnd::RunLoop::main().now()).backgroundColor;
    backgroundColor_ = std::move(color);
    // No colour animates as its clear form, so a fade from nothing is a fade.
    Color to = backgroundColor_.value_or(Color::clear());
    // With no colour on display, the start is the target colour at zero alpha, so the fade changes
    // the alpha alone.
    Color start = from ? *from : to.withAlpha(0);
    if (!start.sameComponents(to)) record(AnimatedProperty::BackgroundColor, start, to);
}

Rect Layer::frame() const {
    // The rectangle is laid around the origin so that the transform acts about the layer's centre.
    // Bounds of 100 x 50 at position (200, 100) give the frame (150, 75, 100, 50), and under a
    // quarter turn (175, 50, 50, 100).
    Rect centred(-bounds_.width() / 2, -bounds_.height() / 2, bounds_.width(), bounds_.height());
    if (transform_.isIdentity()) return centred.offsetBy(position_.x, position_.y);
    AffineTransform linear = transform_;
    return linear.apply(centred).offsetBy(position_.x, position_.y);
}

void Layer::setFrame(const Rect& frame) {
    double w = frame.width(), h = frame.height();
    if (!transform_.isIdentity()) {
        // The box of a w x h rectangle under the transform is
        // (|a| w + |c| h) x (|b| w + |d| h); solve that for w and h.
        double A = std::fabs(transform_.a), B = std::fabs(transform_.b);
        double C = std::fabs(transform_.c), D = std::fabs(transform_.d);
        // A quarter turn has A = D = 0 and B = C = 1, so det is -1 and a 100 x 40 frame solves to
        // w = 40, h = 100.
        double det = A * D - B * C;
        if (std::fabs(det) > 1e-9) {
            double bw = (D * frame.width() - C * frame.height()) / det;
            double bh = (A * frame.height() - B * frame.width()) / det;
            // Some boxes fit no rectangle under the transform and solve to a negative side, which
            // is held at 0: at a 30 degree turn, a 100 x 10 frame gives a height of about -83.
            w = std::max(0.0, bw), h = std::max(0.0, bh);
        } else {
            // At an eighth of a turn the sizes cannot be told apart: scale evenly.
            Rect box = this->frame();
            // The height stands in when the present box has no width, and an empty box keeps its
            // size.
            double s = box.width() > 0    ? frame.width() / box.width()
                       : box.height() > 0 ? frame.height() / box.height()
                                          : 1;
            w = bounds_.width() * s, h = bounds_.height() * s;
        }
        // Remove tiny errors of the trigonometry (a quarter turn is not exact).
        auto tidy = [](double v) {
            double r = std::round(v);
            return std::fabs(v - r) < 1e-9 ? r : v;
        };
        w = tidy(w), h = tidy(h);
    }
    // The bounds keep their origin, so a content offset survives a new frame. Each of the two
    // setters skips an equal value and records its own animation.
    setBounds(Rect(bounds_.origin, Size{w, h}));
    setPosition(frame.center());
}

Layer* Layer::findLayerNamed(std::string_view name) {
    // An empty name finds nothing, though unnamed layers hold one too.
    if (!name.empty() && name_ == name) return this;
    for (auto& sub : sublayers_)
        if (Layer* found = sub->findLayerNamed(name)) return found;
    return nullptr;
}

std::size_t Layer::indexOf(const Layer* layer) const {
    for (std::size_t i = 0; i < sublayers_.size(); ++i)
        if (sublayers_[i].get() == layer) return i;
    // The count stands for "not found"; the two sibling inserts below test for it.
    return sublayers_.size();
}

void Layer::insertSublayer(std::shared_ptr<Layer> layer, std::size_t index) {
    if (!layer || layer.get() == this) return;
    // Detaching comes before the clamp because it may shorten this very list. The index thus
    // counts the list without the moved layer: in A, B, C, inserting A at 2 gives B, C, A.
    if (layer->superlayer_) layer->removeFromSuperlayer();
    index = std::min(index, sublayers_.size());
    layer->superlayer_ = this;
    changed();
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), std::move(layer));
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) { insertSublayer(std::move(layer), sublayers_.size()); }

void Layer::insertSublayerAbove(std::shared_ptr<Layer> layer, const Layer* sibling) {
    if (!layer || layer.get() == sibling) return;
    // Taken out before the sibling is looked up, so that the removal cannot shift the index found.
    // Moving A above B in A, B, C leaves B, C, finds B at 0 and inserts at 1: B, A, C.
    if (layer->superlayer_ == this) layer->removeFromSuperlayer();
    std::size_t at = indexOf(sibling);
    insertSublayer(std::move(layer), at == sublayers_.size() ? at : at + 1);
}

void Layer::insertSublayerBelow(std::shared_ptr<Layer> layer, const Layer* sibling) {
    if (!layer || layer.get() == sibling) return;
    if (layer->superlayer_ == this) layer->removeFromSuperlayer();
    std::size_t at = indexOf(sibling);
    insertSublayer(std::move(layer), at == sublayers_.size() ? 0 : at);
}

void Layer::removeFromSuperlayer() {
    Layer* parent = superlayer_;
    if (!parent) return;
    // Keep this layer alive until it is unhooked.
    auto self = weak_from_this().lock();
    std::erase_if(parent->sublayers_, [this](const std::shared_ptr<Layer>& l) { return l.get() == this; });
    parent->changed();
    superlayer_ = nullptr;
}

void Layer::removeAllSublayers() {
    // The local list keeps the layers alive until their back pointers are cleared.
    auto removed = std::move(sublayers_);
    sublayers_.clear();
    changed();
    for (auto& l : removed) l->superlayer_ = nullptr;
}

Layer::Presentation Layer::presentationAt(Seconds t) const {
    return present({bounds_, position_, opacity_, transform_, backgroundColor_}, animations_, t);
}

Layer::Presentation Layer::present(Presentation p, const std::vector<PropertyAnimation>& animations, Seconds t) {
    double turn = 0;
    for (const PropertyAnimation& a : animations) {
        // A finished record is passed over, which leaves the model value showing.
        if (a.isFinishedAt(t)) continue;
        AnimatedValue v = animation::valueAt(a, t);
        switch (a.property) {
        case AnimatedProperty::Bounds: p.bounds = std::get<Rect>(v); break;
        case AnimatedProperty::Position: p.position = std::get<Point>(v); break;
        case AnimatedProperty::Opacity: p.opacity = std::get<double>(v); break;
        case AnimatedProperty::Transform: p.transform = std::get<AffineTransform>(v); break;
        case AnimatedProperty::BackgroundColor: p.backgroundColor = std::get<Color>(v); break;
        case AnimatedProperty::Rotation:
            if (const double* angle = std::get_if<double>(&v)) turn = *angle;
            break;
        }
    }
    // The turn is applied after the loop, so it adds to the transform in whatever order the two
    // were recorded.
    if (turn != 0) p.transform = p.transform.rotated(turn);
    return p;
}

// Drawn for the model bounds: while they animate, the renderer stretches the
// picture with them.
void Layer::drawContent(cg::Context& context, Seconds) const {
    if (view_) view_->draw(context, bounds_);
}

bool Layer::drawsContent() const { return view_ && view_->drawsContent(); }

}  // namespace ui
