/*
 * Keeps a label's plain and attributed text in step and passes whichever is set, with one shared
 * style, to the text layout for both measuring and drawing.
 */
#include "platform/ui/Label.h"

namespace ui {

Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::setText(std::string text) {
    text_ = std::move(text);
    attributedText_.reset();
    setNeedsDisplay();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
    attributedText_ = std::move(text);
    // Keeps text() equal to the characters on display; passing no attributed text therefore
    // empties the plain text as well.
    text_ = attributedText_ ? attributedText_->string() : std::string();
    setNeedsDisplay();
}

AttributedString Label::displayedText() const { return attributedText_ ? *attributedText_ : AttributedString(text_); }

Size Label::sizeThatFits(Size size) const {
    // A one-line label is as wide as its text; more lines wrap in the width given.
    double width = style_.numberOfLines != 1 && size.width > 0 ? size.width : kUnboundedWidth;
    return measureText(displayedText(), style_, width);
}

void Label::draw(cg::Context& context, const Rect& bounds) const {
    drawText(context, displayedText(), style_, bounds, VerticalPlacement::Centre);
}

}  // namespace ui
