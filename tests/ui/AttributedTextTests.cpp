#include <gtest/gtest.h>

#include "platform/ui/AttributedText.h"
#include "platform/ui/TextLayout.h"

namespace ui {
namespace {

TEST(AttributedText, LengthsAndRangesCountUtf16Units) {
    struct Case {
        const char* text;
        std::size_t length;
        TextRange units;
        TextRange bytes;
    };
    // "é" is two bytes and one unit; "€" three bytes, one unit; "😀" four bytes, two units.
    const Case cases[] = {
        {"plain", 5, {1, 3}, {1, 3}},
        {"Réglages", 8, {0, 8}, {0, 9}},
        {"Réglages", 8, {2, 6}, {3, 6}},
        {"Écran de verrouillage", 21, {0, 5}, {0, 6}},
        {"prix 5 €, été", 13, {7, 1}, {7, 3}},
        {"prix 5 €, été", 13, {10, 3}, {12, 5}},
        {"a😀b", 4, {1, 2}, {1, 4}},
        {"a😀b", 4, {3, 1}, {5, 1}},
        {"a😀b", 4, {1, 1}, {1, 0}},   // half a pair: the end falls back to the character's start
        {"été", 3, {1, 10}, {2, 3}},  // cut at the end
        {"été", 3, {7, 2}, {5, 0}},
        {"bad \xff byte", 10, {4, 2}, {4, 2}},  // a stray byte counts as one unit
    };
    for (const Case& c : cases) {
        AttributedString s(c.text);
        EXPECT_EQ(s.length(), c.length) << c.text;
        EXPECT_EQ(s.whole(), (TextRange{0, c.length})) << c.text;
        EXPECT_EQ(s.byteRange(c.units), c.bytes) << c.text << " " << c.units.location << "+" << c.units.length;
    }
}

TEST(AttributedText, AttributesApplyToTheUnitsTheyName) {
    // An output button's title: the ratio line small, the rest large.
    AttributedString title("4:3\nhéif\nsépia");
    ASSERT_EQ(title.length(), 14u);
    title.setFont(Font::systemFont(12), {0, 3});
    title.setFont(Font::systemFont(17), {4, 4});
    title.setForegroundColor(Color::red(), {9, 5});
    title.setForegroundColor(Color::white(), {20, 3});  // past the end: nothing
    EXPECT_EQ(title.runs().size(), 3u);
    EXPECT_EQ(title.fontAt(2), Font::systemFont(12));
    EXPECT_EQ(title.fontAt(3), std::nullopt);
    EXPECT_EQ(title.fontAt(7), Font::systemFont(17)) << "the f of héif is unit 7";
    EXPECT_EQ(title.colorAt(8), std::nullopt);
    EXPECT_EQ(title.colorAt(13), Color::red()) << "the a of sépia is the last unit";
}

TEST(AttributedText, LayoutStylesTheCharactersTheUnitsName) {
    // Large i's after a small é: styled by byte ranges the é would grow and
    // one i would stay small, which measures wider.
    TextStyle style;
    AttributedString text("éiiii");
    text.setFont(Font::systemFont(40), {1, 4});
    AttributedString accent("é"), narrow("iiii");
    narrow.setFont(Font::systemFont(40));
    const double expected = measureText(accent, style, kUnboundedWidth).width +
                            measureText(narrow, style, kUnboundedWidth).width;
    EXPECT_NEAR(measureText(text, style, kUnboundedWidth).width, expected, 1.0);
}

}  // namespace
}  // namespace ui
