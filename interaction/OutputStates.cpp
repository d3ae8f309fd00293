/*
 * Computes output states and lens neighbours as plain values; assigning, painting and storing the
 * results is left to the caller. An unset or missing entry, or any text but "on", counts as off
 * throughout.
 */
#include "interaction/OutputStates.h"

namespace interaction {

namespace {
bool isOn(const OutputStates& states, std::size_t i) { return i < states.size() && states[i] == "on"; }
}  // namespace

std::string outputStatesText(const OutputStates& states, std::size_t kinds) {
    std::string text;
    for (std::size_t i = 0; i < kinds; ++i) text += std::string(i ? "," : "") + (isOn(states, i) ? "on" : "off");
    return text;
}

OutputStates toggledOutput(OutputStates states, std::size_t kinds, std::size_t i) {
    // Makes room for all kinds with unset entries, so the writes to states[i] below stay in
    // bounds.
    if (states.size() < kinds) states.resize(kinds);
    if (i >= kinds) return states;
    if (isOn(states, i)) {
        // With both of two outputs on, switching the first gives off, on. With only the first on,
        // the count is 1 and it stays on.
        std::size_t on = 0;
        for (std::size_t j = 0; j < kinds; ++j) on += isOn(states, j);
        if (on > 1) states[i] = "off";
    } else {
        states[i] = "on";
    }
    return states;
}

OutputStates singleOutput(std::size_t kinds, std::size_t i) {
    OutputStates states(kinds, std::string("off"));
    if (i < kinds) states[i] = "on";
    return states;
}

bool outputKindIsOn(const std::vector<std::string>& kinds, const OutputStates& states, std::string_view kind) {
    // The first kind with that name decides.
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == kind) return isOn(states, i);
    return false;
}

std::optional<int> reorderNeighbour(int lens, int lensCount, bool up) {
    const int neighbour = up ? lens - 1 : lens + 1;
    if (lens < 0 || lens >= lensCount || neighbour < 0 || neighbour >= lensCount) return std::nullopt;
    return neighbour;
}

}  // namespace interaction
