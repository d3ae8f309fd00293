#pragma once
// What the bottom picker offers in each of its modes: how many items, which
// table row each stands for, its name, its thumbnail in the bundle and
// whether it is the current choice. Pure: tables and rows in, values out.

#include <optional>
#include <string>
#include <string_view>

#include "app/VocabularyTables.h"

namespace interaction {

inline constexpr std::string_view kInsaturatorsPicker = "insaturators";
inline constexpr std::string_view kFilmulatorsPicker = "filmulators";
inline constexpr std::string_view kFrameskinsPicker = "frameskins";

struct PickerTables {
    const app::NameTable& insaturators;  // column 0 the name; row 0 "none" is never offered
    const app::NameTable& filmulators;   // code, family folder, display name; every row offered
    const app::NameTable& frameskins;    // column 0 the name; row 0 "none" is never offered
};

// The current rows, one per table.
struct PickerChoice {
    int insaturatorRow = 0;
    int filmulatorRow = 0;
    int frameskinRow = 0;
};

struct PickerItem {
    int row = 0;            // of the mode's table
    std::string label;      // shown under the thumbnail
    std::string thumbnail;  // bundle path
    bool marked = false;    // the current choice
};

// Text at (row, column), or "" where the table has none.
std::string tableCell(const app::NameTable& table, int row, std::size_t column);

// 0 for a mode the picker does not know.
int pickerItemCount(std::string_view mode, const PickerTables& tables);
// The table row that item i stands for; none outside the mode's items.
std::optional<int> pickerItemRow(std::string_view mode, int item, const PickerTables& tables);
std::optional<PickerItem> pickerItem(std::string_view mode, int item, const PickerTables& tables,
                                     const PickerChoice& current);

}  // namespace interaction
