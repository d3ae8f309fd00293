/*
 * Maps a value in a range to a thumb position and back, and draws the track and thumb from that
 * same geometry. A touch is taken only near the thumb; each move then turns the finger's x into a
 * value, and the end of the touch settles whether a non-continuous slider reports a change. The
 * setters keep the minimum at or below the maximum and the value between them.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Color.h"
#include "platform/ui/ImageDrawing.h"
#include "platform/ui/Path.h"

namespace ui {

Slider::Slider(const Rect& frame)
    : Control(frame), minimumTrack_(systemBlue()), maximumTrack_(Color::white(0.85, 1.0)) {}

void Slider::setValue(float value) {
    if (std::isnan(value)) return;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    value_ = std::clamp(value, minimum_, std::max(minimum_, maximum_));
    setNeedsDisplay();
}

void Slider::setMinimumValue(float v) {
    minimum_ = v;
    // The other end gives way: a minimum of 5 on the range 0 to 1 makes it 5 to 5, and the value
    // is then clamped to 5.
    if (maximum_ < minimum_) maximum_ = minimum_;
    setValue(value_);
}

void Slider::setMaximumValue(float v) {
    maximum_ = v;
    if (minimum_ > maximum_) minimum_ = maximum_;
    setValue(value_);
}

void Slider::setThumbImage(img::Image image, ControlState state) {
    if (image.hasBitmap()) thumbImages_[state] = std::move(image);
    else thumbImages_.erase(state);
    setNeedsDisplay();
}

img::Image Slider::thumbImage(ControlState state) const {
    auto it = thumbImages_.find(state);
    return it == thumbImages_.end() ? img::Image() : it->second;
}

img::Image Slider::currentThumbImage() const {
    // The exact state wins, then the highlighted image if the control is highlighted, then the
    // normal one.
    if (auto it = thumbImages_.find(state()); it != thumbImages_.end()) return it->second;
    if (isHighlighted())
        if (auto it = thumbImages_.find(ControlState::Highlighted); it != thumbImages_.end()) return it->second;
    if (auto it = thumbImages_.find(ControlState::Normal); it != thumbImages_.end()) return it->second;
    return img::Image();
}

Size Slider::thumbSize() const {
    img::Image image = currentThumbImage();
    if (!image.hasBitmap()) return {kDefaultThumbDiameter, kDefaultThumbDiameter};
    return {image.size().width, image.size().height};
}

Rect Slider::thumbRect() const {
    Size size = thumbSize();
    double range = maximum_ - minimum_;
    double fraction = range > 0 ? (value_ - minimum_) / range : 0;
    double travel = std::max(0.0, bounds().width() - size.width);
    // The centre stays half a thumb away from either end. In a width of 128 with a 28 wide thumb,
    // travel is 100, so a fraction of 0.5 puts the centre at 14 + 50 = 64.
    return rectCentredAt({size.width / 2 + travel * fraction, bounds().height() / 2}, size);
}

// The inverse of thumbRect: in the same 128 wide slider, x = 64 gives (64 - 14) / 100 = 0.5.
// Positions past either end are clamped.
float Slider::valueForThumbCentre(double x) const {
    Size size = thumbSize();
    double travel = bounds().width() - size.width;
    if (travel <= 0) return minimum_;
    double fraction = std::clamp((x - size.width / 2) / travel, 0.0, 1.0);
    return static_cast<float>(minimum_ + fraction * (maximum_ - minimum_));
}

bool Slider::beginTracking(Point p, const Event&) {
    Rect grab = thumbRect().insetBy(-kThumbTouchMargin, -kThumbTouchMargin);
    if (!grab.contains(p)) return false;
    // The thumb keeps the offset at which it was taken, so it does not jump.
    grabOffset_ = p.x - thumbRect().midX();
    valueAtStart_ = value_;
    return true;
}

void Slider::continueTracking(Point p, const Event& event) {
    float next = valueForThumbCentre(p.x - grabOffset_);
    if (next == value_) return;
    value_ = next;
    setNeedsDisplay();
    if (continuous_) sendActions(ControlEvents::ValueChanged, event);
}

void Slider::endTracking(Point, const Event& event) {
    // A non-continuous slider reports once, and only if the drag left a different value from the
    // one it began with.
    if (!continuous_ && value_ != valueAtStart_) sendActions(ControlEvents::ValueChanged, event);
}

void Slider::draw(cg::Context& context, const Rect& bounds) const {
    Rect thumb = thumbRect();
    double y = bounds.y() + bounds.height() / 2 - kTrackThickness / 2;
    auto track = [&](double x0, double x1, const Color& c) {
        if (x1 <= x0) return;
        double r = kTrackThickness / 2;
        Path capsule;
        capsule.addArc({x0 + r, y + r}, r, M_PI / 2, 3 * M_PI / 2, true);
        capsule.addArc({x1 - r, y + r}, r, -M_PI / 2, M_PI / 2, true);
        capsule.closeSubpath();
        context.setFillColor(c);
        context.fill(capsule);
    };
    // The two colours meet under the thumb's centre, so the thumb, drawn last, covers the seam.
    track(bounds.x(), thumb.midX(), minimumTrack_);
    track(thumb.midX(), bounds.maxX(), maximumTrack_);
    img::Image image = currentThumbImage();
    if (image.hasBitmap()) {
        drawImage(context, image, thumb, ContentMode::ScaleToFill);
        return;
    }
    const double r = thumb.width() / 2;
    const Rect disc(thumb.midX() - r, thumb.midY() - r, 2 * r, 2 * r);
    context.setFillColor(Color::rgba(0, 0, 0, 0.15));
    context.fillEllipse(disc.offsetBy(0, 1));
    context.setFillColor(Color::white());
    context.fillEllipse(disc);
    context.setStrokeColor(Color::rgba(0, 0, 0, 0.1));
    context.setLineWidth(0.5);
    context.strokeEllipse(disc);
}

}  // namespace ui
