#pragma once
// Laying out and drawing attributed text on the graphics layer's one text
// set-up: measuring for sizeThatFits, drawing for labels, buttons and text views. Layout does not
// depend on the drawing scale, so a measured size matches what is drawn.

#include <limits>

#include "platform/ui/AttributedText.h"
#include "platform/ui/Geometry.h"

namespace cg {
class Context;
}

namespace ui {

// What applies where the attributed text says nothing.
struct TextStyle {
    Font font = Font::systemFont(17);
    Color color = Color::black();
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreak = LineBreakMode::WordWrap;
    int numberOfLines = 0;  // 0: as many as the text needs
};

inline constexpr double kUnboundedWidth = std::numeric_limits<double>::infinity();

// The size of the text laid out in lines at most `width` wide (an infinite
// width breaks lines only at line feeds).
Size measureText(const AttributedString& text, const TextStyle& style, double width);

enum class VerticalPlacement { Top, Centre };

// Draws the text in `box`: aligned across its width, from its top or centred
// on its height.
void drawText(cg::Context& context, const AttributedString& text, const TextStyle& style, const Rect& box,
              VerticalPlacement placement);

}  // namespace ui
