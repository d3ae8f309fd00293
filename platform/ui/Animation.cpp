#include "platform/ui/Animation.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui {
namespace {

// Nested animate calls each time their own changes.
std::vector<animation::Timing>& timingStack() {
    static std::vector<animation::Timing> stack;
    return stack;
}

double lerp(double a, double b, double f) { return a + (b - a) * f; }

Point lerp(Point a, Point b, double f) { return {lerp(a.x, b.x, f), lerp(a.y, b.y, f)}; }

Rect lerp(const Rect& a, const Rect& b, double f) {
    return Rect(lerp(a.x(), b.x(), f), lerp(a.y(), b.y(), f), lerp(a.width(), b.width(), f),
                lerp(a.height(), b.height(), f));
}

Color lerp(const Color& a, const Color& b, double f) {
    Color c = Color::rgba(lerp(a.r, b.r, f), lerp(a.g, b.g, f), lerp(a.b, b.b, f), lerp(a.a, b.a, f));
    return c;
}

// Transforms turn through their angle rather than blending matrix entries, so a
// quarter turn does not shrink half-way.
struct Decomposed {
    double tx, ty, sx, sy, angle;
};

Decomposed decompose(const AffineTransform& t) {
    double sx = std::hypot(t.a, t.b);
    double angle = std::atan2(t.b, t.a);
    double sy = sx != 0 ? (t.a * t.d - t.b * t.c) / sx : std::hypot(t.c, t.d);
    return {t.tx, t.ty, sx, sy, angle};
}

AffineTransform compose(const Decomposed& d) {
    double c = std::cos(d.angle), s = std::sin(d.angle);
    return {c * d.sx, s * d.sx, -s * d.sy, c * d.sy, d.tx, d.ty};
}

AffineTransform lerp(const AffineTransform& a, const AffineTransform& b, double f) {
    Decomposed da = decompose(a), db = decompose(b);
    double turn = db.angle - da.angle;
    constexpr double pi = 3.14159265358979323846;
    while (turn > pi) turn -= 2 * pi;
    while (turn < -pi) turn += 2 * pi;
    return compose({lerp(da.tx, db.tx, f), lerp(da.ty, db.ty, f), lerp(da.sx, db.sx, f), lerp(da.sy, db.sy, f),
                    da.angle + turn * f});
}

}  // namespace

void animate(Seconds duration, Seconds delay, const std::function<void()>& changes, std::function<void()> completion) {
    fnd::RunLoop& loop = fnd::RunLoop::main();
    duration = std::isfinite(duration) ? std::max(0.0, duration) : 0.0;
    delay = std::isfinite(delay) ? std::max(0.0, delay) : 0.0;
    if (changes) {
        timingStack().push_back({loop.now() + delay, duration});
        changes();
        timingStack().pop_back();
    }
    if (completion) loop.after(delay + duration, std::move(completion));
}

namespace animation {

std::optional<Timing> current() {
    if (timingStack().empty() || timingStack().back().duration <= 0) return std::nullopt;
    return timingStack().back();
}

double ease(double p) {
    p = std::clamp(p, 0.0, 1.0);
    return p * p * (3 - 2 * p);
}

AnimatedValue valueAt(const PropertyAnimation& a, Seconds t) {
    if (t <= a.begin) return a.from;
    if (a.isFinishedAt(t)) return a.to;
    if (!(a.duration > 0)) return a.to;
    double progress = (t - a.begin) / a.duration;
    if (a.repeats) progress -= std::floor(progress);
    const double f = a.steps > 0 ? std::floor(progress * a.steps) / a.steps : ease(progress);
    return std::visit(
        [&](const auto& from) -> AnimatedValue {
            using T = std::decay_t<decltype(from)>;
            const T* to = std::get_if<T>(&a.to);
            if (!to) return a.to;
            return lerp(from, *to, f);
        },
        a.from);
}

}  // namespace animation
}  // namespace ui
