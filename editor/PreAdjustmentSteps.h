#pragma once
// The pre-luminosity and pre-contrast: steps of 0.1 accumulated in double
// precision (three steps up from 0.0 are not exactly 0.3), bounded to -3...3,
// and the contrast the pre-step runs with.

#include <optional>

namespace editor {

inline constexpr double kPreAdjustStep = 0.1;
inline constexpr double kPreAdjustBound = 3.0;
inline constexpr double kPreLuminosityResetValue = 0.0;
inline constexpr double kPreContrastResetValue = 1.0;

double preAdjustStepUp(double value);
double preAdjustStepDown(double value);

// The contrast the pre-step runs with: none when both values are exactly 0.0
// (no pre-step); a contrast of exactly 0.0 runs as 0.5.
std::optional<double> preStepContrast(double luminosity, double contrast);

}  // namespace editor
