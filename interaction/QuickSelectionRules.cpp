/*
 * Brings a row that left the table back to its opposite end; an empty table gives 0.
 */
#include "interaction/QuickSelectionRules.h"

namespace interaction {

int wrappedInsaturatorRow(int row, int rowCount) {
    if (rowCount <= 0) return 0;
    if (row < 0) return rowCount - 1;
    if (row >= rowCount) return 0;
    return row;
}

}  // namespace interaction
