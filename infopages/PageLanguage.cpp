/*
 * Reduces a locale to the text before its first separator and picks one of two languages from it.
 */
#include "infopages/PageLanguage.h"

namespace infopages {

PageLanguage pageLanguage(const std::optional<std::string>& locale) {
    if (!locale) return PageLanguage::english;
    // Without a separator, npos keeps the whole text. "fr_CA" gives "fr"; "FR" ends up English,
    // since case counts.
    const std::string_view code = std::string_view(*locale).substr(0, locale->find_first_of("_-.@"));
    return code == "fr" ? PageLanguage::french : PageLanguage::english;
}

std::string_view languageLogLine(PageLanguage language) {
    return language == PageLanguage::french ? "Français" : "English by default.";
}

}  // namespace infopages
