#include "platform/ui/AttributedText.h"

#include <algorithm>

namespace ui {
namespace {

// The UTF-8 sequence at `i`: its byte count and its UTF-16 units. A byte that
// starts no valid sequence stands alone, as one unit (a replacement character).
struct Sequence {
    std::size_t bytes;
    std::size_t units;
};

Sequence sequenceAt(const std::string& s, std::size_t i) {
    const auto byte = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return {1, 1};
    for (std::size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return {1, 1};
    return {n, n == 4 ? 2u : 1u};
}

}  // namespace

AttributedString::AttributedString(std::string text) : text_(std::move(text)) {
    for (std::size_t i = 0; i < text_.size();) {
        Sequence q = sequenceAt(text_, i);
        i += q.bytes;
        length_ += q.units;
    }
}

TextRange AttributedString::byteRange(TextRange range) const {
    const TextRange r = clamped(range);
    const auto byteOf = [this](std::size_t unit) {
        std::size_t i = 0, units = 0;
        while (i < text_.size()) {
            Sequence q = sequenceAt(text_, i);
            if (units + q.units > unit) break;
            i += q.bytes;
            units += q.units;
        }
        return i;
    };
    const std::size_t start = byteOf(r.location), end = byteOf(r.end());
    return {start, end - start};
}

TextRange AttributedString::clamped(TextRange range) const {
    std::size_t start = std::min(range.location, length_);
    std::size_t end = start + std::min(range.length, length_ - start);
    return {start, end - start};
}
void AttributedString::setFont(const Font& font, TextRange range) {
    TextRange r = clamped(range);
    if (r.length > 0) runs_.push_back({r, font, std::nullopt});
}

void AttributedString::setForegroundColor(const Color& color, TextRange range) {
    TextRange r = clamped(range);
    if (r.length > 0) runs_.push_back({r, std::nullopt, color});
}

std::optional<Font> AttributedString::fontAt(std::size_t index) const {
    for (auto run = runs_.rbegin(); run != runs_.rend(); ++run) {
        if (run->font && index >= run->range.location && index < run->range.end()) return run->font;
    }
    return std::nullopt;
}

std::optional<Color> AttributedString::colorAt(std::size_t index) const {
    for (auto run = runs_.rbegin(); run != runs_.rend(); ++run) {
        if (run->color && index >= run->range.location && index < run->range.end()) return run->color;
    }
    return std::nullopt;
}

}  // namespace ui
