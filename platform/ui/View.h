#pragma once
// Views: a tree of rectangles, each backed by one layer, that draw, take
// touches and carry gesture recognisers. Views are owned by shared_ptr: a
// parent owns its subviews, a child points back at its parent without owning
// it, and the controller may hold any view as a field.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Context.h"
#include "platform/ui/Color.h"
#include "platform/ui/ContentMode.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Touch.h"

namespace ui {

class GestureRecognizer;
class Window;

class View : public std::enable_shared_from_this<View> {
public:
    explicit View(const Rect& frame = Rect());
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Geometry. The frame is the bounding box of the transformed bounds about
    // the centre; setting it under a transform sizes the bounds (see Layer).
    Rect frame() const { return layer_->frame(); }
    void setFrame(const Rect& frame) { layer_->setFrame(frame); }
    const Rect& bounds() const { return layer_->bounds(); }
    void setBounds(const Rect& bounds) { layer_->setBounds(bounds); }
    Point center() const { return layer_->position(); }
    void setCenter(Point centre) { layer_->setPosition(centre); }
    const AffineTransform& transform() const { return layer_->transform(); }
    void setTransform(const AffineTransform& t) { layer_->setTransform(t); }

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isHidden() const { return layer_->isHidden(); }
    void setHidden(bool hidden) { layer_->setHidden(hidden); }
    double alpha() const { return layer_->opacity(); }
    void setAlpha(double alpha) { layer_->setOpacity(alpha); }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode) {
        contentMode_ = mode;
        setNeedsDisplay();
    }
    const std::optional<Color>& backgroundColor() const { return layer_->backgroundColor(); }
    void setBackgroundColor(std::optional<Color> color) { layer_->setBackgroundColor(std::move(color)); }
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }

    Layer& layer() const { return *layer_; }

    // The name its owner knows it by (a controller field such as
    // "cameraTriggerButton", or "cameraLensActivationButton[0]" for a list's
    // element); kept on the view's layer. Empty for none.
    const std::string& name() const { return layer_->name(); }
    void setName(std::string name) { layer_->setName(std::move(name)); }
    // This view or the first descendant, depth first, with the name.
    View* findViewNamed(std::string_view name);

    // The tree. Subviews are ordered back to front.
    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(std::shared_ptr<View> view);
    // The index is clamped to the number of subviews. A view that has a parent
    // (this one included) is moved.
    void insertSubview(std::shared_ptr<View> view, std::size_t index);
    // A sibling that is not a subview of this view: the view goes on top.
    void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
    void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
    template <class T>
    void insertSubviewAbove(std::shared_ptr<View> view, const std::shared_ptr<T>& sibling) {
        insertSubviewAbove(std::move(view), sibling.get());
    }
    template <class T>
    void insertSubviewBelow(std::shared_ptr<View> view, const std::shared_ptr<T>& sibling) {
        insertSubviewBelow(std::move(view), sibling.get());
    }
    void removeFromSuperview();
    bool isDescendantOf(const View* ancestor) const;
    // The window at the root of this view's tree, if any.
    Window* window() const;

    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // Hit testing, in this view's bounds coordinates.
    virtual bool pointInside(Point point) const;
    // The deepest view that takes the touch: none when this view is hidden,
    // nearly transparent (alpha below 0.01), blind to touches or does not
    // contain the point; subviews are asked front to back.
    virtual std::shared_ptr<View> hitTest(Point point);
    // Between this view's coordinates and another's (null: the root of the tree).
    Point convertPoint(Point point, const View* to) const;
    Point convertPointFrom(Point point, const View* from) const;
    Rect convertRect(const Rect& rect, const View* to) const;

    // Layout runs before a view is hit-tested or drawn by its window.
    // A layout may move what the view draws, so it redraws too.
    void setNeedsLayout() {
        needsLayout_ = true;
        setNeedsDisplay();
    }
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();

    // The view's own picture in bounds coordinates, above its background and
    // below its subviews. It is kept (the layer's backing store) until the
    // view asks for a redraw: setters of what a view draws call setNeedsDisplay.
    virtual void draw(cg::Context& context, const Rect& bounds) const;
    void setNeedsDisplay() { layer_->setNeedsDisplay(); }
    // Whether this view draws anything of its own: asked once, by drawing it
    // into a one-pixel context (a view whose draw is View's own draws nothing).
    bool drawsContent() const;

    // Touches that reach this view; by default they go on to the superview.
    virtual void touchBegan(const Touch& touch, const Event& event);
    virtual void touchMoved(const Touch& touch, const Event& event);
    virtual void touchEnded(const Touch& touch, const Event& event);
    virtual void touchCancelled(const Touch& touch, const Event& event);

protected:
    // The bounds changed; `resized` when their size did.
    virtual void boundsDidChange(bool resized);

private:
    friend class Layer;
    Point toSuperview(Point p) const;
    Point fromSuperview(Point p) const;
    void detachFromSuperview();

    std::shared_ptr<Layer> layer_;
    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    int tag_ = 0;
    bool userInteractionEnabled_ = true;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    bool needsLayout_ = true;
    mutable std::optional<bool> drawsContent_;
};

}  // namespace ui
