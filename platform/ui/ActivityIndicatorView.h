#pragma once
// An activity indicator: a ring of spokes in one colour, shown while it is
// animating and, by default, hidden while it is stopped. Touches pass
// through it.

#include "platform/ui/View.h"

namespace ui {

class ActivityIndicatorView : public View {
public:
    enum class Style { Medium, Large };

    explicit ActivityIndicatorView(Style style = Style::Medium);

    Style style() const { return style_; }
    // Resizes the indicator about its centre.
    void setStyle(Style style);
    const Color& color() const { return color_; }
    void setColor(const Color& c) {
        color_ = c;
        setNeedsDisplay();
    }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    Size sizeThatFits(Size size) const override;
    void draw(cg::Context& context, const Rect& bounds) const override;

    static double sideFor(Style style) { return style == Style::Large ? 37.0 : 20.0; }

private:
    Style style_;
    Color color_ = Color::gray();
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
};

}  // namespace ui
