#pragma once
// The editor's tool bar: three pages of buttons side by side, one shown at a
// time. Which page a move goes to, and where the bar and its companions lie.

#include <optional>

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

}  // namespace editor
