#pragma once
// A page control: a row of dots, the current page's in its own colour. A tap
// on the right half moves one page on, on the left half one page back, and
// sends ValueChanged when the page changed.

#include "platform/ui/Control.h"

namespace ui {

class PageControl : public Control {
public:
    explicit PageControl(const Rect& frame = Rect());

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int pages);
    int currentPage() const { return current_; }
    // Clamped to the pages.
    void setCurrentPage(int page);
    const Color& pageIndicatorTintColor() const { return dotColor_; }
    void setPageIndicatorTintColor(const Color& c) {
        dotColor_ = c;
        setNeedsDisplay();
    }
    const Color& currentPageIndicatorTintColor() const { return currentDotColor_; }
    void setCurrentPageIndicatorTintColor(const Color& c) {
        currentDotColor_ = c;
        setNeedsDisplay();
    }

    // The centre of a page's dot, in the control's coordinates.
    Point dotCentre(int page) const;
    void draw(cg::Context& context, const Rect& bounds) const override;

protected:
    void endTracking(Point p, const Event& event) override;

private:
    int pages_ = 0;
    int current_ = 0;
    Color dotColor_ = Color::white(1.0, 0.35);
    Color currentDotColor_ = Color::white();
};

inline constexpr double kPageDotDiameter = 7.0;
inline constexpr double kPageDotSpacing = 16.0;  // centre to centre

}  // namespace ui
