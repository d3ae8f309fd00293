#include "platform/ui/View.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Window.h"

namespace ui {

View::View(const Rect& frame) : layer_(std::make_shared<Layer>()) {
    layer_->view_ = this;
    layer_->setFrame(frame);
}

View::~View() {
    for (auto& child : subviews_) child->superview_ = nullptr;
    for (auto& recognizer : recognizers_) recognizer->detachFromView(true);
    layer_->view_ = nullptr;
}

void View::addSubview(std::shared_ptr<View> view) { insertSubview(std::move(view), subviews_.size()); }

void View::detachFromSuperview() {
    if (!superview_) return;
    auto& siblings = superview_->subviews_;
    auto self = std::find_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; });
    std::shared_ptr<View> keep;
    if (self != siblings.end()) {
        keep = *self;  // alive until the layer is unhooked too
        siblings.erase(self);
    }
    layer_->removeFromSuperlayer();
    superview_->setNeedsLayout();
    superview_ = nullptr;
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) {
    if (!view || view.get() == this || isDescendantOf(view.get())) {
        if (view) fnd::log("a view cannot become its own subview");
        return;
    }
    view->detachFromSuperview();
    index = std::min(index, subviews_.size());
    // The layer goes just below the layer of the view it is inserted before,
    // so plain sublayers keep their place among the subviews' layers.
    if (index < subviews_.size()) layer_->insertSublayerBelow(view->layer_, subviews_[index]->layer_.get());
    else layer_->addSublayer(view->layer_);
    view->superview_ = this;
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    setNeedsLayout();
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling) {
    if (!view || view.get() == sibling) return;
    if (!sibling || sibling->superview_ != this) return addSubview(std::move(view));
    view->detachFromSuperview();
    auto at = std::find_if(subviews_.begin(), subviews_.end(), [sibling](const auto& v) { return v.get() == sibling; });
    insertSubview(std::move(view), static_cast<std::size_t>(at - subviews_.begin()) + 1);
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling) {
    if (!view || view.get() == sibling) return;
    if (!sibling || sibling->superview_ != this) return addSubview(std::move(view));
    view->detachFromSuperview();
    auto at = std::find_if(subviews_.begin(), subviews_.end(), [sibling](const auto& v) { return v.get() == sibling; });
    insertSubview(std::move(view), static_cast<std::size_t>(at - subviews_.begin()));
}

View* View::findViewNamed(std::string_view name) {
    if (!name.empty() && this->name() == name) return this;
    for (auto& child : subviews_)
        if (View* found = child->findViewNamed(name)) return found;
    return nullptr;
}

void View::removeFromSuperview() { detachFromSuperview(); }

bool View::isDescendantOf(const View* ancestor) const {
    for (const View* v = this; v; v = v->superview_)
        if (v == ancestor) return true;
    return false;
}

Window* View::window() const {
    const View* root = this;
    while (root->superview_) root = root->superview_;
    return dynamic_cast<Window*>(const_cast<View*>(root));
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    if (!recognizer) return;
    if (recognizer->view() && recognizer->view() != this) recognizer->view()->removeGestureRecognizer(recognizer.get());
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end()) return;
    recognizer->attachToView(this);
    recognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    auto at = std::find_if(recognizers_.begin(), recognizers_.end(),
                           [recognizer](const auto& r) { return r.get() == recognizer; });
    if (at == recognizers_.end()) return;
    (*at)->detachFromView(false);
    recognizers_.erase(at);
}

bool View::pointInside(Point point) const { return bounds().contains(point); }

std::shared_ptr<View> View::hitTest(Point point) {
    if (isHidden() || alpha() < 0.01 || !userInteractionEnabled_) return nullptr;
    if (!pointInside(point)) return nullptr;
    auto children = subviews_;  // a view may change the tree while it is asked
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (auto hit = (*child)->hitTest((*child)->fromSuperview(point))) return hit;
    }
    return weak_from_this().lock();
}

Point View::toSuperview(Point p) const {
    const Rect& b = bounds();
    Point local{p.x - (b.x() + b.width() / 2), p.y - (b.y() + b.height() / 2)};
    Point turned = transform().isIdentity() ? local : transform().apply(local);
    return {center().x + turned.x, center().y + turned.y};
}

Point View::fromSuperview(Point p) const {
    const Rect& b = bounds();
    Point offset{p.x - center().x, p.y - center().y};
    Point local = transform().isIdentity() ? offset : transform().inverted().apply(offset);
    return {local.x + b.x() + b.width() / 2, local.y + b.y() + b.height() / 2};
}

Point View::convertPoint(Point point, const View* to) const {
    if (to == this) return point;
    // Up to the root's coordinates, then down to the target's.
    for (const View* v = this; v->superview_; v = v->superview_) point = v->toSuperview(point);
    return to ? to->convertPointFrom(point, nullptr) : point;
}

Point View::convertPointFrom(Point point, const View* from) const {
    if (from == this) return point;
    if (from) point = from->convertPoint(point, nullptr);
    std::vector<const View*> chain;
    for (const View* v = this; v->superview_; v = v->superview_) chain.push_back(v);
    for (auto v = chain.rbegin(); v != chain.rend(); ++v) point = (*v)->fromSuperview(point);
    return point;
}

Rect View::convertRect(const Rect& rect, const View* to) const {
    Point corners[4] = {convertPoint({rect.minX(), rect.minY()}, to), convertPoint({rect.maxX(), rect.minY()}, to),
                        convertPoint({rect.minX(), rect.maxY()}, to), convertPoint({rect.maxX(), rect.maxY()}, to)};
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Point& c : corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void View::layoutIfNeeded() {
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    auto children = subviews_;
    for (auto& child : children) child->layoutIfNeeded();
}

Size View::sizeThatFits(Size) const { return bounds().size; }

void View::sizeToFit() {
    Rect f = frame();
    setFrame(Rect(f.origin, sizeThatFits(bounds().size)));
}

namespace {
thread_local bool drewNothing = false;
}

void View::draw(cg::Context&, const Rect&) const { drewNothing = true; }

bool View::drawsContent() const {
    if (!drawsContent_) {
        auto probe = cg::Context::create({1, 1});
        if (!probe) return true;
        drewNothing = false;
        draw(*probe, bounds());
        drawsContent_ = !drewNothing;
    }
    return *drawsContent_;
}

void View::boundsDidChange(bool resized) {
    if (resized) setNeedsLayout();
}

void View::touchBegan(const Touch& touch, const Event& event) {
    if (superview_) superview_->touchBegan(touch, event);
}
void View::touchMoved(const Touch& touch, const Event& event) {
    if (superview_) superview_->touchMoved(touch, event);
}
void View::touchEnded(const Touch& touch, const Event& event) {
    if (superview_) superview_->touchEnded(touch, event);
}
void View::touchCancelled(const Touch& touch, const Event& event) {
    if (superview_) superview_->touchCancelled(touch, event);
}

Point Touch::locationIn(const View* view) const { return view ? view->convertPointFrom(location, nullptr) : location; }

}  // namespace ui
