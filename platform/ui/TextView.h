#pragma once
// A text view: scrollable text from the top, inside the text container's
// insets, in one font, colour and alignment (or attributed). The content
// offset moves the text (a negative y lowers it). Editing is not offered;
// the flags are kept for the screens that set them.

#include <optional>

#include "platform/ui/AttributedText.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextLayout.h"

namespace ui {

class TextView : public ScrollView {
public:
    explicit TextView(const Rect& frame = Rect());

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::optional<AttributedString>& attributedText() const { return attributedText_; }
    void setAttributedText(std::optional<AttributedString> text);

    const Font& font() const { return style_.font; }
    void setFont(const Font& font);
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
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    const Insets& textContainerInset() const { return textInset_; }
    void setTextContainerInset(const Insets& insets) {
        textInset_ = insets;
        setNeedsLayout();
    }

    // The height the text needs at the given width, insets included; the width
    // given comes back.
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void draw(cg::Context& context, const Rect& bounds) const override;

private:
    AttributedString displayedText() const;
    double textWidth(double viewWidth) const;

    std::string text_;
    std::optional<AttributedString> attributedText_;
    TextStyle style_{Font::systemFont(12), Color::black(), TextAlignment::Natural, LineBreakMode::WordWrap, 0};
    Insets textInset_{8, 0, 8, 0};
    bool editable_ = true;
    bool selectable_ = true;
};

// Space kept on either side of each line inside the container.
inline constexpr double kTextLinePadding = 5.0;

}  // namespace ui
