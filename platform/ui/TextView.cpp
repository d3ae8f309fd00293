#include "platform/ui/TextView.h"

#include <algorithm>
#include <cmath>

namespace ui {

TextView::TextView(const Rect& frame) : ScrollView(frame) { setBackgroundColor(Color::white()); }

void TextView::setText(std::string text) {
    text_ = std::move(text);
    attributedText_.reset();
    setNeedsLayout();
}

void TextView::setAttributedText(std::optional<AttributedString> text) {
    attributedText_ = std::move(text);
    text_ = attributedText_ ? attributedText_->string() : std::string();
    setNeedsLayout();
}

void TextView::setFont(const Font& font) {
    style_.font = font;
    setNeedsLayout();
}

AttributedString TextView::displayedText() const {
    return attributedText_ ? *attributedText_ : AttributedString(text_);
}

double TextView::textWidth(double viewWidth) const {
    return std::max(0.0, viewWidth - textInset_.left - textInset_.right - 2 * kTextLinePadding);
}

Size TextView::sizeThatFits(Size size) const {
    double width = std::isfinite(size.width) && size.width > 0 ? size.width : kUnboundedWidth;
    Size text = measureText(displayedText(), style_, std::isfinite(width) ? textWidth(width) : width);
    double fittedWidth = std::isfinite(width) ? width
                                              : text.width + textInset_.left + textInset_.right + 2 * kTextLinePadding;
    return {fittedWidth, text.height + textInset_.top + textInset_.bottom};
}

void TextView::layoutSubviews() {
    Size fit = sizeThatFits({bounds().width(), kUnboundedWidth});
    setContentSize({bounds().width(), fit.height});
}

void TextView::draw(cg::Context& context, const Rect&) const {
    double width = textWidth(bounds().width());
    Rect box(textInset_.left + kTextLinePadding, textInset_.top, width, 1e9);
    drawText(context, displayedText(), style_, box, VerticalPlacement::Top);
}

}  // namespace ui
