/*
 * Translates between blend modes and their text names. Both directions search one table from the
 * top, so a mode and its text are paired in a single place. An unknown text gives no mode.
 */
#include "platform/graphics/BlendMode.h"

#include <array>
#include <utility>

namespace cg {
namespace {

// The count must match the list: extra entries do not compile, while too few leave
// value-initialised pairs at the end. The texts are literals, so a view of one stays valid for the
// whole run.
constexpr std::array<std::pair<BlendMode, std::string_view>, 28> kNames = {{
    {BlendMode::normal, "normal"},
    {BlendMode::multiply, "multiply"},
    {BlendMode::screen, "screen"},
    {BlendMode::overlay, "overlay"},
    {BlendMode::darken, "darken"},
    {BlendMode::lighten, "lighten"},
    {BlendMode::colorDodge, "colorDodge"},
    {BlendMode::colorBurn, "colorBurn"},
    {BlendMode::softLight, "softLight"},
    {BlendMode::hardLight, "hardLight"},
    {BlendMode::difference, "difference"},
    {BlendMode::exclusion, "exclusion"},
    {BlendMode::hue, "hue"},
    {BlendMode::saturation, "saturation"},
    {BlendMode::color, "color"},
    {BlendMode::luminosity, "luminosity"},
    {BlendMode::clear, "clear"},
    {BlendMode::copy, "copy"},
    {BlendMode::sourceIn, "sourceIn"},
    {BlendMode::sourceOut, "sourceOut"},
    {BlendMode::sourceAtop, "sourceAtop"},
    {BlendMode::destinationOver, "destinationOver"},
    {BlendMode::destinationIn, "destinationIn"},
    {BlendMode::destinationOut, "destinationOut"},
    {BlendMode::destinationAtop, "destinationAtop"},
    {BlendMode::xor_, "xor"},
    {BlendMode::plusDarker, "plusDarker"},
    {BlendMode::plusLighter, "plusLighter"},
}};

}  // namespace

std::optional<BlendMode> blendModeFromName(std::string_view name) {
    for (const auto& [mode, text] : kNames)
        if (text == name) return mode;
    return std::nullopt;
}

std::string_view blendModeName(BlendMode mode) {
    for (const auto& [m, text] : kNames)
        if (m == mode) return text;
    // Reached by a value with no row in the table, such as an enumerator added to the header
    // alone.
    return {};
}

}  // namespace cg
