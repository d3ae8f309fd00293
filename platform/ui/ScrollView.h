#pragma once
// A scroll view: content larger than the view, moved by dragging. The content
// offset is the bounds' origin. A touch that ends without dragging is a tap,
// which subclasses may answer.

#include "platform/ui/View.h"

namespace ui {

class ScrollView : public View {
public:
    explicit ScrollView(const Rect& frame = Rect());

    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset);
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size) { contentSize_ = size; }
    // Extra room around the content; an offset resting at the top follows a new top inset.
    const Insets& contentInset() const { return contentInset_; }
    void setContentInset(const Insets& insets);
    double zoomScale() const { return 1.0; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool isDragging() const { return dragging_; }

    // The offsets dragging can reach.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    void touchBegan(const Touch& touch, const Event& event) override;
    void touchMoved(const Touch& touch, const Event& event) override;
    void touchEnded(const Touch& touch, const Event& event) override;
    void touchCancelled(const Touch& touch, const Event& event) override;

protected:
    // A touch that ended without dragging, in content coordinates.
    virtual void didTap(Point) {}
    void boundsDidChange(bool resized) override;

private:
    Size contentSize_;
    Insets contentInset_;
    bool scrollEnabled_ = true;
    bool dragging_ = false;
    bool touching_ = false;
    Point touchStart_;  // superview coordinates
    Point offsetStart_;
};

// A touch must move this far before it scrolls instead of tapping.
inline constexpr double kScrollDragThreshold = 10.0;

}  // namespace ui
