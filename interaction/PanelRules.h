#pragma once
// The panel's steps through the frameskin and filmulator tables, free of the controller.

namespace interaction {

// The row one step (+1 or -1) from `row`; below 0 is the last row, at or past
// the count row 0, as the insaturator rows wrap.
int steppedPanelRow(int row, int rowCount, int step);

}  // namespace interaction
