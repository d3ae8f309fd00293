/*
 * Timer modes run in a ring, while presets stop at both ends.
 */
#include "interaction/TriggerRules.h"

namespace interaction {

int nextTimerModeIndex(int index, int modeCount) {
    const int next = index + 1;
    return next >= modeCount || next < 0 ? 0 : next;
}

std::optional<int> steppedPresetNumber(int current, int presetCount, PresetSwipe swipe) {
    const int next = current + (swipe == PresetSwipe::Right ? -1 : 1);
    // With three presets, a left swipe from 2 gives 3, hence none.
    if (next < 0 || next >= presetCount) return std::nullopt;
    return next;
}

}  // namespace interaction
