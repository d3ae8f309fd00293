#pragma once
// Rules of the trigger's gestures, free of the controller.

#include <optional>

namespace interaction {

// The timer mode after a swipe up: the next row, wrapping to the first after the last.
int nextTimerModeIndex(int index, int modeCount);

// The preset a swipe steps to (right: the previous one, left: the next one);
// none past the first or the last preset.
enum class PresetSwipe { Right, Left };
std::optional<int> steppedPresetNumber(int current, int presetCount, PresetSwipe swipe);

}  // namespace interaction
