#pragma once
// Text for drawing contexts, laid out by pango: runs of one font and colour,
// set in a paragraph (alignment, line breaking) within a width in points.

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace cg {

struct Font {
    std::string family = "sans-serif";  // a fontconfig family: "Helvetica", "arial", ...
    double size = 17;                   // points
    bool bold = false;

    static Font system(double size) { return {"sans-serif", size, false}; }
    static Font boldSystem(double size) { return {"sans-serif", size, true}; }
    static Font named(std::string family, double size) { return {std::move(family), size, false}; }
    bool operator==(const Font&) const = default;
};

enum class TextAlignment { left, center, right, justified };

// wordWrap and charWrap break lines to the width; clip never breaks (lines
// past the edge are cut off); truncateTail ends the last line that fits with "…".
enum class LineBreak { wordWrap, charWrap, clip, truncateTail };

struct Paragraph {
    TextAlignment alignment = TextAlignment::left;
    LineBreak lineBreak = LineBreak::wordWrap;
    int maxLines = 0;  // 0: as many as the text needs (or the height allows)
};

struct TextRun {
    std::string text;  // UTF-8
    Font font;
    Color color = Color::black();
};

constexpr double kUnlimitedWidth = std::numeric_limits<double>::infinity();

// The size the text takes when laid out within maxWidth: the width of its
// widest line and the height of its lines.
Size measureText(const std::vector<TextRun>& runs, const Paragraph& paragraph = {}, double maxWidth = kUnlimitedWidth);
Size measureText(std::string_view text, const Font& font, double maxWidth = kUnlimitedWidth,
                 const Paragraph& paragraph = {});

}  // namespace cg
