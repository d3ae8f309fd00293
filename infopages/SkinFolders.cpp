/*
 * Looks a page's text up in the skin table by exact, case-sensitive comparison and returns an
 * owned string.
 */
#include "infopages/SkinFolders.h"

#include <algorithm>

namespace infopages {

std::optional<std::string> skinFolderOf(std::string_view identifier) {
    auto at = std::find(kSelectableSkins.begin(), kSelectableSkins.end(), identifier);
    if (at == kSelectableSkins.end()) return std::nullopt;
    return std::string(*at);
}

}  // namespace infopages
