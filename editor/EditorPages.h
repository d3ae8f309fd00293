#pragma once
// The editor's tool bar: three pages of buttons side by side, one shown at a
// time. Which page a move goes to, and where the bar and its companions lie.

#include <optional>
#include <string_view>
#include <vector>

#include "app/VocabularyTables.h"
#include "platform/graphics/Geometry.h"

namespace editor {

// The page after / before the current one; none at the last / first page.
std::optional<int> nextEditorPage(int current, int pages);
std::optional<int> previousEditorPage(int current);

// The frame of the bar showing the page. S: the screen's extent along the bar; side: the editor's extent across it
// (its height in portrait, its width in landscape); f: the idiom factor.
cg::Rect editorBarFrame(int page, double S, double side, double f);

// The centre x of the plane at that index on the bar.
inline double planeCentreX(int index, double S) { return S * (index + 0.5); }

// A page's place on the bar: the index of its row in the page table; none for a page the table lacks.
std::optional<int> editorPageIndex(const std::vector<app::EditorPage>& order, std::string_view name);

// The frame of the page plane at that index, on the bar.
cg::Rect editorPlaneFrame(int index, double S, double f);

// Where a tool button lies in its plane: slot k at k sixths of the editor's
// width E, or against the plane's right edge.
inline constexpr int kRightEdgeSlot = -1;
cg::Rect editorToolButtonFrame(int slot, double E, double planeWidth, double f);

// The editor's slider: 200 wide, 20f high, centred on the editor's width, its top at 0.8 H.
cg::Rect editorSliderFrame(double W, double H, double f);

}  // namespace editor
