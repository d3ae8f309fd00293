#pragma once
// The info pages' files in the bundle: "html/" + page name, "_fr" after the
// name for French, extension "html"; the preferences page at the root.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "infopages/PageLanguage.h"
#include "platform/foundation/Url.h"

namespace infopages {

inline constexpr std::string_view kPageFolder = "html";
inline constexpr std::string_view kPageType = "html";
inline constexpr std::string_view kWelcomePage = "00_welcome";
inline constexpr std::string_view kPreferencesPage = "preferences";
// What the preferences page shows when it cannot be read.
inline constexpr std::string_view kUnreadablePreferencesText = "kjl";

// "html/" + name, with "_fr" for French: the resource path without extension.
std::string pagePath(std::string_view page, PageLanguage language);

// The page file's address in the bundle; none when the bundle has no such file.
std::optional<fnd::Url> pageFileUrl(const std::filesystem::path& bundle, std::string_view path);

// The folder address text-loaded pages resolve against: the bundle's "html/".
fnd::Url pageBaseUrl(const std::filesystem::path& bundle);
// The bundle's root folder, for the preferences page and its profile picture.
fnd::Url bundleRootUrl(const std::filesystem::path& bundle);

// A page's text: none when the file is missing, the empty text when it is no UTF-8.
std::optional<std::string> readPageText(const std::filesystem::path& file);

}  // namespace infopages
