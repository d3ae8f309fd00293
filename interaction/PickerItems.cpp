/*
 * Translates the picker's item numbers into table rows and builds what is shown for each.
 * pickerItem gets its row from pickerItemRow, which in turn checks the item against
 * pickerItemCount, so the bounds are decided in one place. The one-row shift for tables that leave
 * out their first row depends on tableSkippingNone.
 */
#include "interaction/PickerItems.h"

#include <algorithm>

namespace interaction {
namespace {

int rowCount(const app::NameTable& table) { return static_cast<int>(table.size()); }

// Tables whose row 0 ("none") the picker leaves out.
const app::NameTable* tableSkippingNone(std::string_view mode, const PickerTables& tables) {
    if (mode == kInsaturatorsPicker) return &tables.insaturators;
    if (mode == kFrameskinsPicker) return &tables.frameskins;
    return nullptr;
}

}  // namespace

std::string tableCell(const app::NameTable& table, int row, std::size_t column) {
    if (row < 0 || row >= rowCount(table) || column >= table[static_cast<std::size_t>(row)].size()) return "";
    return table[static_cast<std::size_t>(row)][column];
}

int pickerItemCount(std::string_view mode, const PickerTables& tables) {
    // An empty table would give -1 here; the max turns that into no items.
    if (const app::NameTable* table = tableSkippingNone(mode, tables)) return std::max(0, rowCount(*table) - 1);
    if (mode == kFilmulatorsPicker) return rowCount(tables.filmulators);
    return 0;
}

std::optional<int> pickerItemRow(std::string_view mode, int item, const PickerTables& tables) {
    // Also turns away unknown modes, whose count is 0.
    if (item < 0 || item >= pickerItemCount(mode, tables)) return std::nullopt;
    // Item 0 is row 1 in the insaturators and frameskins, but row 0 in the filmulators.
    return tableSkippingNone(mode, tables) ? item + 1 : item;
}

std::optional<PickerItem> pickerItem(std::string_view mode, int item, const PickerTables& tables,
                                     const PickerChoice& current) {
    const std::optional<int> row = pickerItemRow(mode, item, tables);
    if (!row) return std::nullopt;
    PickerItem shown{*row, "", "", false};
    if (mode == kInsaturatorsPicker) {
        shown.label = tableCell(tables.insaturators, *row, 0);
        shown.thumbnail = "insaturators/insaturator_" + shown.label + ".png";
        shown.marked = *row == current.insaturatorRow;
    } else if (mode == kFilmulatorsPicker) {
        // The label comes from column 2 and the folder from column 1. Cells that are missing
        // become empty text.
        shown.label = tableCell(tables.filmulators, *row, 2);
        shown.thumbnail = "filmulators/" + tableCell(tables.filmulators, *row, 1) + "/logo.jpg";
        shown.marked = *row == current.filmulatorRow;
    } else {
        // Only the frameskins are left here, because an unknown mode has no row and has already
        // returned.
        shown.label = tableCell(tables.frameskins, *row, 0);
        shown.thumbnail = "frameskins/" + shown.label + "/1/tlc.png";
        shown.marked = *row == current.frameskinRow;
    }
    return shown;
}

}  // namespace interaction
