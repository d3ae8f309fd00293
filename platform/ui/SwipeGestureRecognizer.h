#pragma once
// A swipe: one finger moving at least kSwipeMinimumDistance in a direction
// (within 45 degrees of it), at an average of at least kSwipeMinimumSpeed,
// within kSwipeMaximumDuration of touching down, measured in the coordinates
// of the recogniser's view.

#include "platform/ui/GestureRecognizer.h"

namespace ui {

enum class SwipeDirection : unsigned { Right = 1, Left = 2, Up = 4, Down = 8 };

class SwipeGestureRecognizer : public GestureRecognizer {
public:
    explicit SwipeGestureRecognizer(Action action = {}, SwipeDirection direction = SwipeDirection::Right);

    SwipeDirection direction() const { return direction_; }
    void setDirection(SwipeDirection direction) { direction_ = direction; }

    std::string describe() const override;

protected:
    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void touchCancelled(const Touch& touch) override;
    void reset() override { down_ = false; }

private:
    void judge(const Touch& touch, bool lifted);
    SwipeDirection direction_;
    Point start_;
    fnd::Seconds startTime_ = 0;
    bool down_ = false;
};

}  // namespace ui
