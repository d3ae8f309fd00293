#pragma once
// Rules of the preset application on stored values. The store can be
// hand-edited or damaged, so every rule answers for short lists, unknown
// names and numbers outside a table.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/VocabularyTables.h"

namespace app {

using StoredList = std::optional<std::vector<std::string>>;

// A stored list split at ","; absent stays absent.
StoredList splitStoredList(const std::optional<std::string>& text);

// One entry per slot: the stored entry, `missing` past the end of a short
// list, no value when the whole list is absent.
std::vector<std::optional<std::string>> entriesPerSlot(const StoredList& stored, int count, const std::string& missing);

// Lens capture ratios as stored texts: a list shorter than the lenses is
// replaced, from the first missing entry on, by the fallback list of seven
// "1.33"; "1.33" also past the fallback's end.
std::vector<std::string> lensRatioTexts(const StoredList& stored, int lensCount);
// A stored ratio text read as a number; text that is no number reads as 0.0.
double ratioValue(std::string_view text);

// The lens button's title and the length of its first part (the ratio):
// the ratio in its shortest form, a line break, the localised side and type;
// without a camera the fixed "1.33" and "back wide".
struct LensTitle {
    std::string text;
    std::size_t ratioLength = 0;
};
LensTitle lensButtonTitle(double ratio, const std::string& localizedSide, const std::string& localizedType,
                          bool thereIsNoCamera);

// The index of the first entry equal to `name`, else 0.
int indexOrFirst(const StringList& names, const std::optional<std::string>& name);
// The row of the ratio table named `name`, else `current`.
int ratioRowOrCurrent(const std::vector<AspectRatioRange>& rows, const std::optional<std::string>& name, int current);
// A lens number inside 0..lensCount-1, else 0.
int lensNumberOrFirst(long long number, int lensCount);

}  // namespace app
