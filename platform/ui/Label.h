#pragma once
// A label: one or more lines of plain or attributed text, centred on its
// height. Blind to touches unless told otherwise.

#include <optional>

#include "platform/ui/AttributedText.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/View.h"

namespace ui {

class Label : public View {
public:
    explicit Label(const Rect& frame = Rect());

    // Setting the text drops an attributed text; setting one replaces the text.
    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::optional<AttributedString>& attributedText() const { return attributedText_; }
    void setAttributedText(std::optional<AttributedString> text);

    const Font& font() const { return style_.font; }
    void setFont(const Font& font) {
        style_.font = font;
        setNeedsDisplay();
    }
    const Color& textColor() const { return style_.color; }
    void setTextColor(const Color& color) {
        style_.color = color;
        setNeedsDisplay();
    }
    TextAlignment textAlignment() const { return style_.alignment; }
    void setTextAlignment(TextAlignment a) {
        style_.alignment = a;
        setNeedsDisplay();
    }
    // 0: as many lines as the text needs.
    int numberOfLines() const { return style_.numberOfLines; }
    void setNumberOfLines(int n) {
        style_.numberOfLines = n < 0 ? 0 : n;
        setNeedsDisplay();
    }
    LineBreakMode lineBreakMode() const { return style_.lineBreak; }
    void setLineBreakMode(LineBreakMode m) {
        style_.lineBreak = m;
        setNeedsDisplay();
    }

    // What is drawn: the attributed text, or the text in the label's style.
    AttributedString displayedText() const;
    const TextStyle& textStyle() const { return style_; }

    Size sizeThatFits(Size size) const override;
    void draw(cg::Context& context, const Rect& bounds) const override;

private:
    std::string text_;
    std::optional<AttributedString> attributedText_;
    TextStyle style_{Font::systemFont(17), Color::black(), TextAlignment::Natural, LineBreakMode::TruncateTail, 1};
};

}  // namespace ui
