/*
 * Plain arithmetic for the tool bar: page steps that stop at both ends, and frames worked out from
 * the sizes passed in, with no state kept.
 */
#include "editor/EditorPages.h"

#include <algorithm>

namespace editor {

std::optional<int> nextEditorPage(int current, int pages) {
    if (current + 1 >= pages) return std::nullopt;
    return current + 1;
}

std::optional<int> previousEditorPage(int current) {
    if (current <= 0) return std::nullopt;
    return current - 1;
}

// Page 1 with S 400, side 800 and f 1 gives x -400, y 680, 1200 by 60.
cg::Rect editorBarFrame(int page, double S, double side, double f) {
    return cg::Rect(-S * page, side - 120 * f, 3 * S, 60 * f);
}

std::optional<int> editorPageIndex(const std::vector<app::EditorPage>& order, std::string_view name) {
    const auto row = std::find_if(order.begin(), order.end(), [&](const app::EditorPage& p) { return p.name == name; });
    if (row == order.end()) return std::nullopt;
    return static_cast<int>(row - order.begin());
}

cg::Rect editorPlaneFrame(int index, double S, double f) { return cg::Rect(S * index + 0.1 * S, 0, 0.8 * S, 60 * f); }

// With E 390, planeWidth 312 and f 1, slot 2 starts at 130 and the right-edge slot at 252.
cg::Rect editorToolButtonFrame(int slot, double E, double planeWidth, double f) {
    const double x = slot == kRightEdgeSlot ? planeWidth - 60 * f : slot * E / 6;
    return cg::Rect(x, 0, 60 * f, 60 * f);
}

cg::Rect editorSliderFrame(double W, double H, double f) { return cg::Rect(W / 2 - 100, 0.8 * H, 200, 20 * f); }

}  // namespace editor
