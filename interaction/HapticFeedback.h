#pragma once
// The haptic patterns played by kind name.

#include <string_view>

namespace interaction {

enum class HapticPattern { Selection, HeavyImpact, MediumImpact, LightImpact, Success, Warning, Error };

// The pattern of a kind name, compared exactly; any other text is the selection tick.
HapticPattern hapticPatternForKind(std::string_view kind);

}  // namespace interaction
