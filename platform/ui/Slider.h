#pragma once
// A slider: a value in a range, moved by dragging its thumb along the track.
// The track left of the thumb takes the minimum track colour, the rest the
// maximum track colour; the thumb may have an image per state. A continuous
// slider sends ValueChanged on every move that changes the value.

#include <map>

#include "platform/image/Image.h"
#include "platform/ui/Control.h"

namespace ui {

class Slider : public Control {
public:
    explicit Slider(const Rect& frame = Rect());

    float value() const { return value_; }
    // Clamped to the range.
    void setValue(float value);
    float minimumValue() const { return minimum_; }
    void setMinimumValue(float v);
    float maximumValue() const { return maximum_; }
    void setMaximumValue(float v);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool c) { continuous_ = c; }

    const Color& minimumTrackTintColor() const { return minimumTrack_; }
    void setMinimumTrackTintColor(const Color& c) {
        minimumTrack_ = c;
        setNeedsDisplay();
    }
    const Color& maximumTrackTintColor() const { return maximumTrack_; }
    void setMaximumTrackTintColor(const Color& c) {
        maximumTrack_ = c;
        setNeedsDisplay();
    }

    // No bitmap: the state's image is removed (the default thumb shows).
    void setThumbImage(img::Image image, ControlState state = ControlState::Normal);
    img::Image thumbImage(ControlState state) const;
    img::Image currentThumbImage() const;

    // Where the thumb is drawn, in the slider's coordinates.
    Rect thumbRect() const;

    void draw(cg::Context& context, const Rect& bounds) const override;

protected:
    void stateDidChange() override { setNeedsDisplay(); }
    bool beginTracking(Point p, const Event& event) override;
    void continueTracking(Point p, const Event& event) override;
    void endTracking(Point p, const Event& event) override;

private:
    Size thumbSize() const;
    float valueForThumbCentre(double x) const;

    float value_ = 0, minimum_ = 0, maximum_ = 1;
    bool continuous_ = true;
    Color minimumTrack_;
    Color maximumTrack_;
    std::map<ControlState, img::Image> thumbImages_;
    double grabOffset_ = 0;
    float valueAtStart_ = 0;
};

// The drawn thumb when no image is set, and how far beside it a touch still takes it.
inline constexpr double kDefaultThumbDiameter = 28.0;
inline constexpr double kThumbTouchMargin = 10.0;
inline constexpr double kTrackThickness = 4.0;

}  // namespace ui
