#pragma once
// Page markers, replaced by short HTML snippets just before a page is shown:
// "<inApp_include:" token ":>" in every text-loaded page (a note by word, or
// a select-skin link), "<swift_include:" name ":>" in the preferences page.
// Text in, text out; a marker start without its ":>" stays as it is written.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "infopages/PageLanguage.h"

namespace infopages {

inline constexpr std::string_view kInAppMarkerStart = "<inApp_include:";
inline constexpr std::string_view kNamedMarkerStart = "<swift_include:";
inline constexpr std::string_view kMarkerEnd = ":>";
inline constexpr std::string_view kProfileMarker = "profile_1_settings";

// The note text a word stands for in the page's language; none when there is none.
using NoteLookup = std::function<std::optional<std::string>(const std::string& word)>;

// The snippet of one inApp token: a word's note as a short white text (the
// word itself without a note), "select|" + skin a select-skin link (nothing
// for a skin that is no selectable folder), any other action "-".
std::string inAppSnippet(std::string_view token, PageLanguage language, const NoteLookup& notes);
// The image tag for the profile marker, "meu" for any other name.
std::string namedSnippet(std::string_view name);

std::string expandInAppIncludes(std::string_view text, PageLanguage language, const NoteLookup& notes);
std::string expandNamedIncludes(std::string_view text);

}  // namespace infopages
