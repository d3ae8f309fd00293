#pragma once
// Attributed text: a UTF-8 string with runs of font and colour, and one
// paragraph alignment. Lengths, ranges and indexes count UTF-16 code units,
// as the phone's strings do (an accented letter is one, a character beyond
// the basic plane two), so a range computed from text lengths styles the
// characters it names. Later runs win where runs overlap.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

namespace ui {

enum class TextAlignment { Natural, Left, Center, Right, Justified };

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// UTF-16 code units [location, location + length) of the string.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    std::size_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

struct TextRun {
    TextRange range;
    std::optional<Font> font;
    std::optional<Color> color;
};

class AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(std::string text);

    const std::string& string() const { return text_; }
    // In UTF-16 code units.
    std::size_t length() const { return length_; }
    bool empty() const { return text_.empty(); }

    // Ranges reaching past the end are cut at the end.
    void setFont(const Font& font, TextRange range);
    void setForegroundColor(const Color& color, TextRange range);
    void setFont(const Font& font) { setFont(font, whole()); }
    void setForegroundColor(const Color& color) { setForegroundColor(color, whole()); }
    void setAlignment(TextAlignment alignment) { alignment_ = alignment; }

    std::optional<TextAlignment> alignment() const { return alignment_; }
    const std::vector<TextRun>& runs() const { return runs_; }
    // The attribute in force at a UTF-16 index.
    std::optional<Font> fontAt(std::size_t index) const;
    std::optional<Color> colorAt(std::size_t index) const;

    TextRange whole() const { return {0, length_}; }
    // The bytes of the UTF-8 string that a range covers; an end inside a
    // character beyond the basic plane falls back to the character's start.
    TextRange byteRange(TextRange range) const;

private:
    TextRange clamped(TextRange range) const;
    std::string text_;
    std::size_t length_ = 0;
    std::vector<TextRun> runs_;
    std::optional<TextAlignment> alignment_;
};

}  // namespace ui
