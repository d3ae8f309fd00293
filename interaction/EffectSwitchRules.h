#pragma once
// What the three effect switches write and show, free of the controller.

#include <optional>
#include <string>

namespace interaction {

// The filmulator switch: "off" turns on, any other value (or none) turns off.
std::string flippedFilmulatorState(const std::optional<std::string>& state);

// The frameskin switch's border: "no" stays, anything else (none included) becomes "skin".
std::string frameskinSwitchedBorder(const std::optional<std::string>& border);

// Whether the filmulator button shows selected: each output kind that is on
// decides in turn (separate, then multi, so multi wins); with none on, no change.
struct FilmulatorOutput {
    bool on = false;
    std::optional<std::string> state;
};
std::optional<bool> filmulatorButtonSelected(const FilmulatorOutput& separate, const FilmulatorOutput& multi);

}  // namespace interaction
