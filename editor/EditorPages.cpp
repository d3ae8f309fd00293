#include "editor/EditorPages.h"

namespace editor {

std::optional<int> nextEditorPage(int current, int pages) {
    if (current + 1 >= pages) return std::nullopt;
    return current + 1;
}

std::optional<int> previousEditorPage(int current) {
    if (current <= 0) return std::nullopt;
    return current - 1;
}

cg::Rect editorBarFrame(int page, double S, double side, double f) {
    return cg::Rect(-S * page, side - 120 * f, 3 * S, 60 * f);
}

}  // namespace editor
