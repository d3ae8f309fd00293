/*
 * Turns a clicked address into a decision without carrying it out. linkKey takes the last part of
 * the address, and decideLink tries it against the fixed table, then against the skin prefix. The
 * controller's webViewShouldStartLoadWithRequest runs the action that comes back.
 */
#include "infopages/LinkProtocol.h"

#include <array>

#include "infopages/SkinFolders.h"

namespace infopages {

namespace {

struct KeyRow {
    std::string_view key;
    LinkAction action;
    std::string_view page;
};

// In the order keys are tried.
constexpr std::array<KeyRow, 12> kKeyTable = {{
    {"infoWindowWebView.close window", LinkAction::closeWindow, ""},
    {"preferences", LinkAction::openPreferences, ""},
    {"remove skin", LinkAction::removeSkin, ""},
    {"welcome", LinkAction::textLoad, "00_welcome"},
    {"set profiles", LinkAction::preferencesPage, "preferences"},
    {"user_manual", LinkAction::requestLoad, "100_user_manual"},
    {"insaturators", LinkAction::textLoad, "01_insaturators"},
    {"filmulators", LinkAction::textLoad, "02_filmulators"},
    {"about", LinkAction::requestLoad, "99_about_author"},
    {"frameskins", LinkAction::textLoad, "03_frameskins"},
    {"vicas", LinkAction::textLoad, "04_vicas"},
    {"camera_bag", LinkAction::textLoad, "05_camera_bag"},
}};

}  // namespace

std::string linkKey(const fnd::Url& url) { return url.lastPathComponent(); }

LinkDecision decideLink(std::string_view key) {
    // The key "preferences" opens the settings page, while the page named "preferences" is reached
    // by "set profiles".
    for (const KeyRow& row : kKeyTable)
        if (key == row.key)
            return {row.action, std::string(row.page),
                    row.action == LinkAction::removeSkin ? std::string(kDefaultSkin) : ""};
    // "selectskin.abc" asks skinFolderOf for "abc"; if it has no folder, the key falls through to
    // the default.
    if (key.starts_with(kSelectSkinPrefix))
        if (auto folder = skinFolderOf(key.substr(kSelectSkinPrefix.size())))
            return {LinkAction::selectSkin, "", *folder};
    // The default decision is openOutside with no page or skin.
    return {};
}

}  // namespace infopages
