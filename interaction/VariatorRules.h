#pragma once
// The variator's value, landmarks and track colours, free of the controller.

#include <optional>
#include <string>
#include <utility>

#include "app/VocabularyTables.h"

#include "platform/ui/Color.h"

namespace interaction {

// The slider's raw value in steps of 0.1: raw x 10 rounded half away from
// zero, divided by 10, all in single precision (so 0.45f gives 0.5f, where
// double arithmetic would give 0.4).
float roundedVariatorValue(float raw);

// The haptic kind of a landmark value: 0.5 "medium impact", 1.0 "heavy
// impact", 0.0 "light impact"; none for every other value.
std::optional<std::string> variatorLandmarkHaptic(float value);

// The two track colours for a value: bands of 0.1 whose single-precision
// limits are strict upper bounds, so a value on a step takes the band it begins.
struct VariatorTrackColors {
    ui::Color minimum;
    ui::Color maximum;
};
VariatorTrackColors variatorTrackColors(float value);

// The shuffle freeze: the name the current row stands for (its own, or for
// "shuffle" the last pick) and the first row of that name, row 0 when none has it.
struct ShuffleFreeze {
    int row = 0;
    std::string name;
};
ShuffleFreeze shuffleFreezeChoice(const app::NameTable& table, int currentRow, const std::string& lastShuffle);

}  // namespace interaction
