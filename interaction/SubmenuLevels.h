#pragma once
// Which list the output submenu shows, and what a topic opens.

#include <string>

#include "app/VocabularyTables.h"

namespace interaction {

enum class SubmenuLevel { Topics, Ratios, FileTypes, Borders, Filmulators, Unknown };

struct SubmenuLists {
    const app::StringList& topics;
    const app::StringList& separateRatios;
    const app::StringList& multiRatios;
    const app::StringList& fileTypes;
    const app::StringList& borders;
    const app::StringList& filmulators;
};

// The list `shown` is, compared as equal collections, in the order topics,
// ratios (separate or multi), file types, borders, filmulators.
SubmenuLevel submenuLevel(const app::StringList& shown, const SubmenuLists& lists);

// The file-type alert key for an output kind ("multi" or "separate"); empty for another choice.
std::string fileTypeAlertKey(const std::string& kind, const std::string& fileType);

}  // namespace interaction
