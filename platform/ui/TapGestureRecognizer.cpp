#include "platform/ui/TapGestureRecognizer.h"

#include <string>

namespace ui {

TapGestureRecognizer::TapGestureRecognizer(Action action, int numberOfTapsRequired)
    : GestureRecognizer(std::move(action)), tapsRequired_(numberOfTapsRequired < 1 ? 1 : numberOfTapsRequired) {}

TapGestureRecognizer::~TapGestureRecognizer() { nextTapTimer_.invalidate(); }

void TapGestureRecognizer::touchBegan(const Touch& touch) {
    nextTapTimer_.invalidate();
    // A second finger on the view is not a tap of one finger.
    if (++touchesDown_ > 1) return fail("a second finger came down");
    start_ = touch.location;
}

void TapGestureRecognizer::touchMoved(const Touch& touch) {
    if (distance(touch.location, start_) > kTapAllowableMovement) fail("the finger moved");
}

void TapGestureRecognizer::touchEnded(const Touch& touch) {
    touchesDown_ = std::max(0, touchesDown_ - 1);
    if (distance(touch.location, start_) > kTapAllowableMovement) return fail("the finger moved");
    if (++taps_ >= tapsRequired_) return setState(kGestureRecognized);
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    nextTapTimer_ = runLoop().schedule(kMultiTapInterval, false, [this, weak] {
        if (auto self = weak.lock()) fail("no further tap came in time");
    });
}

void TapGestureRecognizer::touchCancelled(const Touch&) {
    touchesDown_ = std::max(0, touchesDown_ - 1);
    fail("the touch was cancelled");
}

// Counting goes on past a lower count: the taps that make a double tap
// make a single tap first.
bool TapGestureRecognizer::canPrevent(const GestureRecognizer& other) const {
    auto* tap = dynamic_cast<const TapGestureRecognizer*>(&other);
    return !tap || tap->numberOfTapsRequired() <= tapsRequired_;
}

std::string TapGestureRecognizer::describe() const { return "tap x" + std::to_string(tapsRequired_); }

void TapGestureRecognizer::reset() {
    nextTapTimer_.invalidate();
    taps_ = 0;
    touchesDown_ = 0;
}

}  // namespace ui
