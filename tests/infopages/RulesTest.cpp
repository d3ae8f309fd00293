// The info pages' pure rules: language, page files, markers, link keys and the key table.

#include <gtest/gtest.h>

#include "infopages/LinkProtocol.h"
#include "infopages/PageFiles.h"
#include "infopages/PageLanguage.h"
#include "infopages/PageMarkers.h"
#include "infopages/SkinFolders.h"

namespace infopages {
namespace {

constexpr PageLanguage en = PageLanguage::english;
constexpr PageLanguage fr = PageLanguage::french;

// French is chosen when the language code is exactly fr, alone or followed by a region after an
// underscore or a hyphen. A plain prefix test would let "frr" through, and the comparison is case
// sensitive, so "FR" gives English. A missing or an empty locale gives English too.
TEST(PageLanguageTable, FrenchInEveryRegionEnglishOtherwise) {
    const std::pair<std::optional<std::string>, PageLanguage> cases[] = {
        {"fr", fr},    {"fr_CA", fr},      {"fr-BE", fr}, {"fr_FR.UTF-8", fr}, {"de", en}, {"en", en},
        {"en_GB", en}, {std::nullopt, en}, {"", en},      {"frr", en},         {"FR", en}, {"f", en},
    };
    for (const auto& [locale, expected] : cases) EXPECT_EQ(pageLanguage(locale), expected) << locale.value_or("(none)");
    // The language shows only as a suffix: French pages end in _fr, English ones carry none. The
    // path comes back without a file extension.
    EXPECT_EQ(pagePath("04_vicas", fr), "html/04_vicas_fr");
    EXPECT_EQ(pagePath("00_welcome", en), "html/00_welcome");
}

// Stands in for the note lookup that expandInAppIncludes calls. Its one answer holds angle
// brackets, so the table can show that notes are escaped; nullopt for other words brings out the
// fallback, where "new" is shown as the word itself.
std::optional<std::string> notes(const std::string& word) {
    if (word == "tip") return std::string("a <tip>");
    return std::nullopt;
}

// A marker with a bar is a command: select with a selectable skin gives a link, with an unknown
// one nothing, and another command gives a dash. A marker without a bar is a note word, which is
// why a bare "select" comes out as text.
TEST(PageMarkers, InAppMarkersInBothLanguages) {
    struct Case {
        const char* text;
        PageLanguage language;
        const char* expanded;
    };
    // The rows with a missing end fix how markers pair up. In "tip <inApp_include:zoom|1:>" the
    // first opening has no end of its own, so it stays as text and the inner marker becomes the
    // dash. With two bars, the part after the second is ignored: oldlymp_ksa is linked, nixtol_am
    // dropped.
    const Case cases[] = {
        {"", en, ""},
        {"no markers: a > b :> c", en, "no markers: a > b :> c"},
        {"A<inApp_include:select|konoff_sevan:>C", en, "A<a href='selectskin.konoff_sevan'>select skin</a>C"},
        {"A<inApp_include:select|konoff_sevan:>C", fr, "A<a href='selectskin.konoff_sevan'>choisir peau</a>C"},
        {"<inApp_include:tip:> x", en, "<span style='color:#ffffff'>a &lt;tip&gt;</span> x"},
        {"x <inApp_include:new:>", fr, "x <span style='color:#ffffff'>new</span>"},
        {"<inApp_include:select:>", en, "<span style='color:#ffffff'>select</span>"},
        {"[<inApp_include:select|vordel:>]", en, "[]"},
        {"[<inApp_include:select|../../etc:>]", en, "[]"},
        {"[<inApp_include:select|Konoff_Sevan:>]", en, "[]"},
        {"<inApp_include:select|oldlymp_ksa|nixtol_am:>", en, "<a href='selectskin.oldlymp_ksa'>select skin</a>"},
        {"<inApp_include:zoom|x:>|<inApp_include:zoom|x:>", fr, "-|-"},
        {"<inApp_include:select|monique_m3:><inApp_include:select|axelbadt_y:>", en,
         "<a href='selectskin.monique_m3'>select skin</a><a href='selectskin.axelbadt_y'>select skin</a>"},
        {"a <inApp_include:tip and no end", en, "a <inApp_include:tip and no end"},
        {"a <inApp_include:tip <inApp_include:zoom|1:> b", en, "a <inApp_include:tip - b"},
        {"tail <inApp_include:zoom|1:> x :> y", en, "tail - x :> y"},
        {"<swift_include:profile_1_settings:>", en, "<swift_include:profile_1_settings:>"},
    };
    for (const auto& c : cases) EXPECT_EQ(expandInAppIncludes(c.text, c.language, notes), c.expanded) << c.text;
}

// This expansion takes no language and leaves inApp markers as they are, just as
// expandInAppIncludes leaves the swift ones, so neither uses up the other's markers on a page.
TEST(PageMarkers, NamedMarkersAreTheSameInEveryLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"X<swift_include:profile_1_settings:>Y<swift_include:other:>Z",
         "X<img src='vordel_x180px.png' width='180px'>Y"
         "meu"
         "Z"},
        {"<swift_include:profile_1_settings", "<swift_include:profile_1_settings"},
        {"<inApp_include:tip:>", "<inApp_include:tip:>"},
    };
    for (const auto& [text, expanded] : cases) EXPECT_EQ(expandNamedIncludes(text), expanded) << text;
}

// Decoding happens here, before the key is looked up: "set%20profiles" becomes "set profiles". The
// fragment is dropped, but a file extension stays part of the key.
TEST(LinkKeys, AreTheAddressesLastPathComponentDecoded) {
    const std::pair<const char*, const char*> cases[] = {
        {"file:///b/html/set%20profiles", "set profiles"},
        {"file:///b/html/infoWindowWebView.close%20window", "infoWindowWebView.close window"},
        {"file:///b/html/selectskin.konoff_sevan", "selectskin.konoff_sevan"},
        {"https://example.org/some/path/about", "about"},
        {"file:///b/html/100_user_manual.html#chapter2", "100_user_manual.html"},
    };
    // The parse result is dereferenced unchecked, so a new row needs an address that parses.
    for (const auto& [address, key] : cases) EXPECT_EQ(linkKey(*fnd::Url::parse(address)), key) << address;
}

// Keys match as whole strings, and whatever is not a key gives the default LinkDecision. An
// undecoded "set%20profiles" is therefore no key, though its decoded form is.
TEST(LinkTable, EveryKeyInOrderAndNothingElse) {
    using A = LinkAction;
    // A decision holds the action, then the page to load, then the skin, with empty strings where
    // a part does not apply. The table is not const because the skin rows are appended below.
    std::vector<std::pair<std::string, LinkDecision>> cases = {
        {"infoWindowWebView.close window", {A::closeWindow, "", ""}},
        {"preferences", {A::openPreferences, "", ""}},
        {"remove skin", {A::removeSkin, "", "vordel"}},
        {"welcome", {A::textLoad, "00_welcome", ""}},
        {"set profiles", {A::preferencesPage, "preferences", ""}},
        {"user_manual", {A::requestLoad, "100_user_manual", ""}},
        {"insaturators", {A::textLoad, "01_insaturators", ""}},
        {"filmulators", {A::textLoad, "02_filmulators", ""}},
        {"about", {A::requestLoad, "99_about_author", ""}},
        {"frameskins", {A::textLoad, "03_frameskins", ""}},
        {"vicas", {A::textLoad, "04_vicas", ""}},
        {"camera_bag", {A::textLoad, "05_camera_bag", ""}},
        // No keys: case, extensions, unknown skins, escapes out of the skin folder.
        {"About", {}},
        {"about.html", {}},
        {"set%20profiles", {}},
        {"", {}},
        {"selectskin.", {}},
        {"selectskin.vordel", {}},
        {"selectskin.none", {}},
        {"selectskin.../../x", {}},
        {"selectskin.Monique_m3", {}},
        {"100_user_manual.html", {}},
    };
    // These rows come from the skin list itself, so a skin added there is covered without touching
    // this test.
    for (const auto skin : kSelectableSkins)
        cases.push_back({"selectskin." + std::string(skin), {A::selectSkin, "", std::string(skin)}});
    for (const auto& [key, decision] : cases) EXPECT_EQ(decideLink(key), decision) << key;
    // "vordel" is what removing a skin leads to, not a skin to select: it has no folder here, and
    // "selectskin.vordel" is no key above.
    EXPECT_EQ(skinFolderOf("vordel"), std::nullopt);
}

}  // namespace
}  // namespace infopages
