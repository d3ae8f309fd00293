#pragma once
// Rows of the insaturator table wrap at both ends.

namespace interaction {

// A row below 0 is the last row; a row at or past the count is row 0.
int wrappedInsaturatorRow(int row, int rowCount);

}  // namespace interaction
