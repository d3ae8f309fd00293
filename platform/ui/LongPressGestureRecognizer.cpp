/*
 * Recognises a held finger by a one-shot timer started at touch down. The state decides what later
 * events mean: while it is Possible, moving too far or lifting fails the gesture; once the timer
 * has set Began, the same events report Changed, Ended or Cancelled.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

namespace ui {

LongPressGestureRecognizer::LongPressGestureRecognizer(Action action) : GestureRecognizer(std::move(action)) {}

LongPressGestureRecognizer::~LongPressGestureRecognizer() { pressTimer_.invalidate(); }

void LongPressGestureRecognizer::touchBegan(const Touch& touch) {
    if (down_) return fail("a second finger came down");
    down_ = true;
    start_ = touch.location;
    // The timer's callback holds a weak pointer, so a pending press does not keep the recogniser
    // alive and does nothing once it is gone.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    pressTimer_ = runLoop().schedule(minimumPressDuration_, false, [this, weak] {
        if (auto self = weak.lock(); self && down_) setState(GestureState::Began);
    });
}

void LongPressGestureRecognizer::touchMoved(const Touch& touch) {
    if (state() == GestureState::Possible) {
        if (distance(touch.location, start_) > allowableMovement_) fail("the finger moved");
    } else {
        setState(GestureState::Changed);
    }
}

void LongPressGestureRecognizer::touchEnded(const Touch&) {
    down_ = false;
    pressTimer_.invalidate();
    if (state() == GestureState::Possible) fail("lifted before the minimum duration");
    else setState(GestureState::Ended);
}

void LongPressGestureRecognizer::touchCancelled(const Touch&) {
    down_ = false;
    pressTimer_.invalidate();
    if (state() == GestureState::Possible) fail("the touch was cancelled");
    else setState(GestureState::Cancelled);
}

void LongPressGestureRecognizer::reset() {
    pressTimer_.invalidate();
    down_ = false;
}

}  // namespace ui
