#include "interaction/VariatorRules.h"

#include <array>
#include <cmath>

#include "app/TableLookups.h"

namespace interaction {

float roundedVariatorValue(float raw) {
    const float tenths = raw * 10.0f;  // a float product: the rounding below sees what the slider sees
    return std::round(tenths) / 10.0f;
}

std::optional<std::string> variatorLandmarkHaptic(float value) {
    if (value == 0.5f) return "medium impact";
    if (value == 1.0f) return "heavy impact";
    if (value == 0.0f) return "light impact";
    return std::nullopt;
}

VariatorTrackColors variatorTrackColors(float value) {
    if (value <= 0.0f) return {ui::Color::darkGray(), ui::Color::darkGray()};
    // Band k runs from k/10 up to, not including, (k+1)/10; each colour is the
    // maximum track of its band and the minimum track of the next.
    const std::array<ui::Color, 11> colours = {ui::Color::darkGray(),  ui::systemPurple(), ui::systemIndigo(),
                                               ui::systemBlue(),       ui::systemTeal(),   ui::systemGreen(),
                                               ui::systemYellow(),     ui::systemOrange(), ui::systemRed(),
                                               ui::Color::lightGray(), ui::Color::white()};
    constexpr std::array<float, 10> limits = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
    for (std::size_t band = 0; band < limits.size(); ++band)
        if (value < limits[band]) return {colours[band], colours[band + 1]};
    return {ui::Color::white(), ui::Color::white()};
}

ShuffleFreeze shuffleFreezeChoice(const app::NameTable& table, int currentRow, const std::string& lastShuffle) {
    const bool known = currentRow >= 0 && static_cast<std::size_t>(currentRow) < table.size() &&
                       !table[currentRow].empty();
    std::string name = known ? table[currentRow][0] : "";
    if (name == "shuffle") name = lastShuffle;
    return {app::indexOfNamedRow(table, name).value_or(0), name};
}

}  // namespace interaction
