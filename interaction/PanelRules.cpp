/*
 * Hands panel steps to the wrap rule the insaturator rows use.
 */
#include "interaction/PanelRules.h"

#include "interaction/QuickSelectionRules.h"

namespace interaction {

int steppedPanelRow(int row, int rowCount, int step) { return wrappedInsaturatorRow(row + step, rowCount); }

}  // namespace interaction
