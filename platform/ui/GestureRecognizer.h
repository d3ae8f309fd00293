#pragma once
// Gesture recognisers: attached to a view, they watch the touches that begin
// on it or on its subviews. When one recognises, the rivals it can prevent
// that watched the same touches fail, and by default the touches are taken
// from the views (a button's pending touch-up is cancelled). A recogniser may
// wait for another to fail before it recognises. Handlers receive the
// recogniser.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Touch.h"

namespace ui {

class View;
class GestureArena;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };
// Discrete gestures (taps, swipes) report Ended when they recognise.
inline constexpr GestureState kGestureRecognized = GestureState::Ended;

// Timing and distances of the recognisers (seconds, points).
// A multi-tap goes on when the next finger comes down within 0.35 s of the
// previous tap's lift, the phone's window; a tap lifted later starts a new count.
inline constexpr double kMultiTapInterval = 0.35;
inline constexpr double kTapAllowableMovement = 10.0;  // a tap that moves further fails
inline constexpr double kLongPressMinimumDuration = 0.5;
inline constexpr double kLongPressAllowableMovement = 10.0;
inline constexpr double kSwipeMinimumDistance = 40.0;  // along the direction
inline constexpr double kSwipeMinimumSpeed = 200.0;    // points per second, from the touch's start
inline constexpr double kSwipeMaximumDuration = 0.5;   // a swipe not seen by then fails

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {});
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    void addTarget(Action action);
    GestureState state() const { return state_; }
    View* view() const { return view_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    // Recognise only after `other` has failed; fail when it recognises.
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);
    // The latest touch's location in a view's coordinates (null: window).
    Point locationInView(const View* view) const;

    // Whether this recogniser, recognising, makes `other` fail (both watching
    // the same touches). Every kind prevents every other by default.
    virtual bool canPrevent(const GestureRecognizer& other) const;
    // A short name for the gesture trace ("tap x2", "long press", "swipe up").
    virtual std::string describe() const = 0;

protected:
    // What a recogniser makes of the touches it is given.
    virtual void touchBegan(const Touch&) {}
    virtual void touchMoved(const Touch&) {}
    virtual void touchEnded(const Touch&) {}
    virtual void touchCancelled(const Touch&) {}
    // A touch began outside this recogniser's view while it had no finger
    // down and waited for more touches (between the taps of a multi-tap).
    virtual void touchBeganElsewhere() { fail("a touch began elsewhere"); }
    // Back to the start after a gesture has ended or failed.
    virtual void reset() {}

    // Reports what the recogniser sees: Began (continuous) or Ended (discrete)
    // when it recognises, then Changed, Ended or Cancelled; Failed.
    void setState(GestureState state);
    // Failed, with the reason the gesture trace gives.
    void fail(std::string_view why);
    // The loop that times this recogniser.
    fnd::RunLoop& runLoop() const;

private:
    friend class GestureArena;
    friend class GestureEngine;
    friend class View;
    void attachToView(View* view) { view_ = view; }
    void detachFromView(bool viewDying);

    std::vector<Action> actions_;
    View* view_ = nullptr;
    GestureArena* arena_ = nullptr;
    GestureState state_ = GestureState::Possible;
    std::optional<GestureState> waitingToRecognize_;  // recognised, waiting for others to fail
    std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
    std::vector<int> touchesSeen_;  // ids of the touches watched since the last reset
    Point lastLocation_;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
};

}  // namespace ui
