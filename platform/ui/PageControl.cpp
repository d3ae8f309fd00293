/*
 * Draws a centred row of dots and turns a tap into a step of one page. The current page is kept
 * within the page count, or at 0 when there are none; setting it from code sends no action.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>
#include <cmath>

namespace ui {

PageControl::PageControl(const Rect& frame) : Control(frame) {}

void PageControl::setNumberOfPages(int pages) {
    pages_ = std::max(0, pages);
    // Clamps the current page again, as the count may have shrunk.
    setCurrentPage(current_);
}

void PageControl::setCurrentPage(int page) {
    current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
    setNeedsDisplay();
}

Point PageControl::dotCentre(int page) const {
    // Three dots span 2 x 16 = 32 points, so in a width of 100 their centres lie at 34, 50 and 66.
    double rowWidth = (pages_ - 1) * kPageDotSpacing;
    return {bounds().width() / 2 - rowWidth / 2 + page * kPageDotSpacing, bounds().height() / 2};
}

void PageControl::endTracking(Point p, const Event& event) {
    if (!isTouchInside() || pages_ == 0) return;
    int next = std::clamp(current_ + (p.x >= bounds().width() / 2 ? 1 : -1), 0, pages_ - 1);
    if (next == current_) return;
    current_ = next;
    setNeedsDisplay();
    sendActions(ControlEvents::ValueChanged, event);
}

void PageControl::draw(cg::Context& context, const Rect&) const {
    for (int page = 0; page < pages_; ++page) {
        Point centre = dotCentre(page);
        const double r = kPageDotDiameter / 2;
        context.setFillColor(page == current_ ? currentDotColor_ : dotColor_);
        context.fillEllipse(Rect(centre.x - r, centre.y - r, 2 * r, 2 * r));
    }
}

}  // namespace ui
