#pragma once
// View animations. `animate` runs `changes` at once, so the model values are
// the new ones as soon as it returns; every animatable change made inside is
// also recorded on the view's layer as a from/to pair that the renderer
// interpolates. The completion runs on the main run loop after delay + duration.

#include <functional>
#include <optional>
#include <variant>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace ui {

using Seconds = fnd::Seconds;

void animate(Seconds duration, Seconds delay, const std::function<void()>& changes,
             std::function<void()> completion = {});
inline void animate(Seconds duration, const std::function<void()>& changes, std::function<void()> completion = {}) {
    animate(duration, 0.0, changes, std::move(completion));
}

// The properties of a view's layer that animate. A rotation (radians) turns
// the layer about its centre on top of its transform, for spinners: it has no
// model value of its own.
enum class AnimatedProperty { Bounds, Position, Opacity, Transform, BackgroundColor, Rotation };

using AnimatedValue = std::variant<Rect, Point, double, AffineTransform, Color>;

struct PropertyAnimation {
    AnimatedProperty property;
    AnimatedValue from;
    AnimatedValue to;
    Seconds begin = 0;  // loop time at which it starts moving (the delay included)
    Seconds duration = 0;
    // A repeating animation starts over after each duration, for ever.
    bool repeats = false;
    // Above 0: the progress moves in that many even steps (linear), not eased.
    int steps = 0;
    bool isFinishedAt(Seconds t) const { return !repeats && t >= begin + duration; }
};

namespace animation {

// The timing of the `animate` call running now, if any.
struct Timing {
    Seconds begin;
    Seconds duration;
};
std::optional<Timing> current();

// Ease in, ease out: the platform's default curve.
double ease(double progress);

// The value at `t` (the from value before the start, the to value after the end).
AnimatedValue valueAt(const PropertyAnimation& animation, Seconds t);

}  // namespace animation
}  // namespace ui
