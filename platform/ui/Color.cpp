#include "platform/ui/Color.h"

namespace ui {

std::optional<Color> colorNamed(std::string_view name) {
    constexpr std::string_view suffix = "Color";
    if (name.size() > suffix.size() && name.ends_with(suffix)) name.remove_suffix(suffix.size());
    using Make = Color (*)();
    static const Make all[] = {
        cg::Color::black,
        cg::Color::white,
        cg::Color::clear,
        cg::Color::blue,
        cg::Color::yellow,
        cg::Color::red,
        cg::Color::green,
        cg::Color::orange,
        cg::Color::purple,
        cg::Color::gray,
        cg::Color::darkGray,
        cg::Color::lightGray,
        cg::Color::cyan,
        cg::Color::magenta,
        cg::Color::brown,
        systemRed,
        systemOrange,
        systemYellow,
        systemGreen,
        systemTeal,
        systemBlue,
        systemIndigo,
        systemPurple,
        systemPink,
        systemGray,
        systemGray2,
        systemGray3,
        systemGray4,
        systemGray5,
        systemGray6,
        label,
        secondaryLabel,
        tertiaryLabel,
        quaternaryLabel,
        systemBackground,
        secondarySystemBackground,
    };
    for (Make make : all) {
        Color c = make();
        if (c.name == name) return c;
    }
    return std::nullopt;
}

}  // namespace ui
