#pragma once
// The nine-piece viewfinder frame of a vica skin: the top-left piece is t wide
// and its picture's proportions give the top row's height A; the top-right
// picture then gives the right column's width D, the bottom-right the bottom
// row's height G. The bars fill what is left.

#include <array>
#include <optional>
#include <string>

#include "screen/ScreenMetrics.h"

namespace screen {

// The frame's pieces in drawing order, as their files and views are named.
inline const std::array<std::string, 8> kFramePieces = {"tlc", "tb", "trc", "rb", "brc", "bb", "blc", "lb"};

// t = Int(20 f).
inline int framePieceWidthFor(double f) { return static_cast<int>(20 * f); }

// The eight frames in the frame view's coordinates, in kFramePieces order.
// None when a corner picture has no size (the caller keeps the previous layout).
std::optional<std::array<Rect, 8>> viewfinderFramePieces(Size frameView, int t, Size tlc, Size trc, Size brc);

// The preview inside the frame view, 5 points in: (x + 5, y + 5, Wf - 10, Hf - 10).
Rect insetPreviewFrame(const Rect& frameView);

}  // namespace screen
