#pragma once
// The output kinds' on/off states and lens activation orders: toggles and reordering.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace interaction {

using OutputStates = std::vector<std::optional<std::string>>;

// The stored text: "on" or "off" per output kind, joined by ",".
std::string outputStatesText(const OutputStates& states, std::size_t kinds);
// Output i switched: off (or unset) turns on; on turns off unless it is the only one on.
OutputStates toggledOutput(OutputStates states, std::size_t kinds, std::size_t i);
// Output i alone on.
OutputStates singleOutput(std::size_t kinds, std::size_t i);
// Whether the output kind named `kind` (in the list of kinds, parallel to the states) is on.
bool outputKindIsOn(const std::vector<std::string>& kinds, const OutputStates& states, std::string_view kind);

// The lens a swipe exchanges orders with (up: the one above, down: below); none at the ends.
std::optional<int> reorderNeighbour(int lens, int lensCount, bool up);

}  // namespace interaction
