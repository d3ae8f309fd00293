#pragma once
// A tap recogniser: a number of taps in a row, each one started within
// kMultiTapInterval of the previous one's end and moving no more than
// kTapAllowableMovement. Recognising, it does not prevent a tap recogniser
// that needs more taps: those keep counting.

#include "platform/ui/GestureRecognizer.h"

namespace ui {

class TapGestureRecognizer : public GestureRecognizer {
public:
    explicit TapGestureRecognizer(Action action = {}, int numberOfTapsRequired = 1);
    ~TapGestureRecognizer() override;

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = taps < 1 ? 1 : taps; }

    bool canPrevent(const GestureRecognizer& other) const override;
    std::string describe() const override;

protected:
    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void touchCancelled(const Touch& touch) override;
    void reset() override;

private:
    int tapsRequired_;
    int taps_ = 0;
    int touchesDown_ = 0;
    Point start_;
    fnd::Timer nextTapTimer_;
};

}  // namespace ui
