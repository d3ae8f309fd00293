/*
 * Steps stop at the bounds, so 2.95 goes up to 3.0 and stays there; exact zero tests decide
 * whether the pre-step runs.
 */
#include "editor/PreAdjustmentSteps.h"

#include <algorithm>

namespace editor {

double preAdjustStepUp(double value) { return std::min(value + kPreAdjustStep, kPreAdjustBound); }
double preAdjustStepDown(double value) { return std::max(value - kPreAdjustStep, -kPreAdjustBound); }

std::optional<double> preStepContrast(double luminosity, double contrast) {
    if (luminosity == 0.0 && contrast == 0.0) return std::nullopt;
    return contrast == 0.0 ? 0.5 : contrast;
}

}  // namespace editor
