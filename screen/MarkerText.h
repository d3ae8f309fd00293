#pragma once
// Marker texts: each value stands between two copies of its tag, the tag
// written between "#" signs.

#include <optional>
#include <string>
#include <string_view>

namespace screen {

// The text between the first and second "#key#"; none when there are not two.
std::optional<std::string> markerValue(std::string_view text, std::string_view key);

}  // namespace screen
