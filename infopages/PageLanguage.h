#pragma once
// Which file of a page to show: French for a device whose language is French
// in any region, English for every other language and for none.

#include <optional>
#include <string>
#include <string_view>

namespace infopages {

enum class PageLanguage { english, french };

// The language part of a locale ("fr", "fr_CA", "fr-CA") decides; nothing else.
PageLanguage pageLanguage(const std::optional<std::string>& locale);

// The console line a load writes for its language.
std::string_view languageLogLine(PageLanguage language);

}  // namespace infopages
