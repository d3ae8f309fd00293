/*
 * Pure rules for layer flags and blend weights; callers keep the state.
 */
#include "editor/LayerStates.h"

namespace editor {

LayerState storedLayer(LayerState) { return {true, true}; }

LayerState switchedLayer(LayerState state) {
    if (state.selected) return {state.stored, false};
    return {state.stored, state.stored};
}

// Weights sum to 1: layers 1 and 3 at 0.5 give {0.25, 0.25, 0, 0.5}.
std::array<double, 4> blendWeights(const std::array<bool, 3>& selected, double alpha) {
    std::array<double, 4> weights{1.0, 0.0, 0.0, 0.0};
    for (int n = 0; n < 3; ++n) {
        if (!selected[n]) continue;
        for (double& w : weights) w *= 1.0 - alpha;
        weights[n + 1] = alpha;
    }
    return weights;
}

}  // namespace editor
