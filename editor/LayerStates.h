#pragma once
// The three image layers of the transmodifier: a layer is stored (its button
// green) or not, and takes part in the blend (selected) or not.

#include <array>

namespace editor {

struct LayerState {
    bool stored = false;
    bool selected = false;
    bool operator==(const LayerState&) const = default;
};

// A long press: the layer is stored; it is selected when it was not (and the
// blend is then recalculated, see storeSelectsLayer).
LayerState storedLayer(LayerState state);
inline bool storeSelectsLayer(LayerState before) { return !before.selected; }
// A tap: a selected layer leaves the blend; an unselected one joins it only when stored.
LayerState switchedLayer(LayerState state);
// A clear: neither stored nor selected.
inline LayerState clearedLayer(LayerState) { return {}; }

// The weight of the base and of each layer in the blend when the selected
// layers are drawn one after the other over the base at `alpha`: a later
// layer covers the earlier ones, so layer 3 weighs most.
std::array<double, 4> blendWeights(const std::array<bool, 3>& selected, double alpha);

}  // namespace editor
