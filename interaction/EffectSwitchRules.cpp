/*
 * Decides on optional stored texts without touching settings or buttons; an absent value equals no
 * text, so it takes the fallback branch.
 */
#include "interaction/EffectSwitchRules.h"

namespace interaction {

std::string flippedFilmulatorState(const std::optional<std::string>& state) { return state == "off" ? "on" : "off"; }

std::string frameskinSwitchedBorder(const std::optional<std::string>& border) { return border == "no" ? "no" : "skin"; }

std::optional<bool> filmulatorButtonSelected(const FilmulatorOutput& separate, const FilmulatorOutput& multi) {
    // Stays empty when neither output is on. An output that is on without a stored state counts as
    // selected.
    std::optional<bool> selected;
    for (const FilmulatorOutput* output : {&separate, &multi})
        if (output->on) selected = output->state != "off";
    return selected;
}

}  // namespace interaction
