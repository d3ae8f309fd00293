#pragma once
// A long press: one finger held for the minimum duration without moving more
// than the allowable movement. It then begins, changes as the finger moves
// and ends when it lifts (cancelled when the touch is).

#include "platform/ui/GestureRecognizer.h"

namespace ui {

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    explicit LongPressGestureRecognizer(Action action = {});
    ~LongPressGestureRecognizer() override;

    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }

    std::string describe() const override { return "long press"; }

protected:
    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void touchCancelled(const Touch& touch) override;
    void reset() override;

private:
    double minimumPressDuration_ = kLongPressMinimumDuration;
    double allowableMovement_ = kLongPressAllowableMovement;
    Point start_;
    bool down_ = false;
    fnd::Timer pressTimer_;
};

}  // namespace ui
