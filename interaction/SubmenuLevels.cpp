/*
 * Recognises the submenu's list by its contents instead of a stored level, and turns a file type
 * chosen from it into an alert key.
 */
#include "interaction/SubmenuLevels.h"

#include <array>

#include "app/TableLookups.h"

namespace interaction {

SubmenuLevel submenuLevel(const app::StringList& shown, const SubmenuLists& lists) {
    using app::containsSameStrings;
    // The first match wins: if two lists held the same strings, the earlier test would name the
    // level.
    if (containsSameStrings(shown, lists.topics)) return SubmenuLevel::Topics;
    if (containsSameStrings(shown, lists.separateRatios) || containsSameStrings(shown, lists.multiRatios))
        return SubmenuLevel::Ratios;
    if (containsSameStrings(shown, lists.fileTypes)) return SubmenuLevel::FileTypes;
    if (containsSameStrings(shown, lists.borders)) return SubmenuLevel::Borders;
    if (containsSameStrings(shown, lists.filmulators)) return SubmenuLevel::Filmulators;
    return SubmenuLevel::Unknown;
}

std::string fileTypeAlertKey(const std::string& kind, const std::string& fileType) {
    struct Row {
        const char* type;
        const char* separate;
        const char* multi;
    };
    static constexpr std::array<Row, 5> rows{{
        {"png", "separate to png", "multi to png"},
        {"jpg max", "separate to jpg max", "multi to jpg f"},
        {"jpg med", "separate to jpg med", "multi to jpg m"},
        {"jpg low", "separate to jpg low", "multi to jpg l"},
        {"jpg min", "separate to jpg min", "multi to jpg 0"},
    }};
    // The type must equal a row's text exactly. "jpg max" gives "multi to jpg f" for "multi" and
    // "separate to jpg max" for "separate"; an unlisted type gives an empty key.
    for (const Row& r : rows)
        if (fileType == r.type) return kind == "separate" ? r.separate : kind == "multi" ? r.multi : "";
    return "";
}

}  // namespace interaction
