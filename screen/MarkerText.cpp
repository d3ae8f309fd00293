/*
 * Extracts one tagged value from a marker text by locating two copies of its tag.
 */
#include "screen/MarkerText.h"

namespace screen {

std::optional<std::string> markerValue(std::string_view text, std::string_view key) {
    const std::string tag = "#" + std::string(key) + "#";
    const std::size_t first = text.find(tag);
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t start = first + tag.size();
    const std::size_t second = text.find(tag, start);
    if (second == std::string_view::npos) return std::nullopt;
    // With key "a", "#a#12#a#" gives "12"; two adjacent tags give an empty string, which differs
    // from no value.
    return std::string(text.substr(start, second - start));
}

}  // namespace screen
