#pragma once
// The info pages' links: the last path component of a clicked address is a
// key looked up in a fixed table, and the key's action runs instead of the
// web view following the link. An address that matches no key leaves the
// program, when it may.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Url.h"

namespace infopages {

enum class LinkAction {
    closeWindow,      // hide the info window
    openPreferences,  // hide it, then the program's settings page
    removeSkin,       // the default skin, then hide
    textLoad,         // a page, read and expanded
    preferencesPage,  // the preferences page with its named markers
    requestLoad,      // a page requested raw
    selectSkin,       // a skin of the fixed table
    openOutside,      // no key: the default branch
};

struct LinkDecision {
    LinkAction action = LinkAction::openOutside;
    std::string page;  // the page name of a load
    std::string skin;  // the skin to apply: a selected folder, or the default for removeSkin
    bool operator==(const LinkDecision&) const = default;
};

inline constexpr std::string_view kSelectSkinPrefix = "selectskin.";

// The key of a link: its address's last path component, escapes decoded
// ("set%20profiles" gives "set profiles").
std::string linkKey(const fnd::Url& url);

// The first matching row of the key table; exact comparisons, no case folding.
LinkDecision decideLink(std::string_view key);

}  // namespace infopages
