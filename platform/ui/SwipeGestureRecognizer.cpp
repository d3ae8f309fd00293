/*
 * Decides whether one finger's movement is a swipe by comparing its current place and time with
 * where and when it came down. Moves and the lift go through the same judgement, so a swipe can be
 * recognised before the finger leaves. Until then a touch that may still qualify is left
 * undecided.
 */
#include "platform/ui/SwipeGestureRecognizer.h"

#include <cmath>
#include <string>

#include "platform/ui/View.h"

namespace ui {

SwipeGestureRecognizer::SwipeGestureRecognizer(Action action, SwipeDirection direction)
    : GestureRecognizer(std::move(action)), direction_(direction) {}

void SwipeGestureRecognizer::touchBegan(const Touch& touch) {
    if (down_) return fail("a second finger came down");
    down_ = true;
    start_ = touch.locationIn(view());
    startTime_ = touch.timestamp;
}

void SwipeGestureRecognizer::touchMoved(const Touch& touch) { judge(touch, false); }

void SwipeGestureRecognizer::touchEnded(const Touch& touch) {
    down_ = false;
    judge(touch, true);
}

void SwipeGestureRecognizer::touchCancelled(const Touch&) {
    down_ = false;
    fail("the touch was cancelled");
}

// Judged in the view's own axes: a swipe along a turned view reads in its turn.
void SwipeGestureRecognizer::judge(const Touch& touch, bool lifted) {
    const Point at = touch.locationIn(view());
    const double dx = at.x - start_.x, dy = at.y - start_.y;
    // At least a millisecond, so the speed stays finite when both timestamps are equal.
    const double elapsed = std::max(touch.timestamp - startTime_, 1e-3);
    const unsigned wanted = static_cast<unsigned>(direction_);
    bool headingRight = false;
    // The wanted directions are bits and may be combined; each one is tried in turn.
    for (unsigned bit = 1; bit <= 8; bit <<= 1) {
        if (!(wanted & bit)) continue;
        auto d = static_cast<SwipeDirection>(bit);
        bool horizontal = d == SwipeDirection::Right || d == SwipeDirection::Left;
        double along = d == SwipeDirection::Right  ? dx
                       : d == SwipeDirection::Left ? -dx
                       : d == SwipeDirection::Down ? dy
                                                   : -dy;
        double across = std::fabs(horizontal ? dy : dx);
        // A move of dx = 30, dy = 10 counts as right (30 along, 10 across) but not as down (10
        // along, 30 across).
        if (along <= 0 || across > along) continue;
        // This means heading in a wanted direction, not towards the right. Such a touch may still
        // gain distance or speed, so it does not fail below until it lifts or runs out of time.
        headingRight = true;
        if (along >= kSwipeMinimumDistance && along / elapsed >= kSwipeMinimumSpeed && elapsed <= kSwipeMaximumDuration)
            return setState(kGestureRecognized);
    }
    const bool farEnough = std::hypot(dx, dy) >= kSwipeMinimumDistance;
    if (lifted) fail("lifted before a swipe");
    else if (elapsed > kSwipeMaximumDuration) fail("too slow");
    else if (farEnough && !headingRight) fail("went another way");
}

std::string SwipeGestureRecognizer::describe() const {
    static constexpr const char* names[] = {"right", "left", "up", "down"};
    std::string text = "swipe";
    const char* separator = " ";
    for (unsigned i = 0; i < 4; ++i) {
        // The names follow the bit order, so Right and Up together (1 + 4) read "swipe right+up".
        if (!(static_cast<unsigned>(direction_) & (1u << i))) continue;
        text += separator;
        text += names[i];
        separator = "+";
    }
    return text;
}

}  // namespace ui
