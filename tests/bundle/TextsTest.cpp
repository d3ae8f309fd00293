// Every text the program reads from the bundle: info texts with every key,
// pages in both languages with their markers and link keys, localisation
// tables with every key the program looks up, the settings page definition.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include "platform/foundation/Locale.h"
#include "tests/bundle/BundleNames.h"
#include "tests/bundle/BundleSupport.h"

namespace bundle_test {
namespace {

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Checks the form of an info text and that it holds exactly `keys`; returns its text.
std::string checkInfoText(const std::string& relative, const std::vector<std::string>& keys,
                          std::vector<std::string>& problems) {
    const fs::path path = bundleDir() / relative;
    if (!fs::is_regular_file(path)) {
        problems.push_back(relative + ": missing");
        return {};
    }
    std::string text = readText(path);
    if (!isValidUtf8(text)) problems.push_back(relative + ": not UTF-8");
    std::string lines = text.ends_with('\n') ? text.substr(0, text.size() - 1) : text;
    std::vector<std::string> lineProblems;
    std::set<std::string> found;
    for (const auto& entry : parseMarkerLines(lines, lineProblems)) {
        if (!found.insert(entry.key).second) problems.push_back(relative + ": " + entry.key + " twice");
        if (!contains(keys, entry.key)) problems.push_back(relative + ": unknown key " + entry.key);
        if (entry.value.empty()) problems.push_back(relative + ": empty " + entry.key);
    }
    for (const auto& p : lineProblems) problems.push_back(relative + ": " + p);
    for (const auto& key : keys)
        if (!markerValue(text, key)) problems.push_back(relative + ": no " + key);
    return text;
}

TEST(BundleTexts, EveryFilmHasADescription) {
    std::vector<std::string> problems;
    for (const auto& film : kFilms)
        checkInfoText("filmulators/" + film.family + "/" + film.code + "/info.txt", {"description"}, problems);
    EXPECT_NO_PROBLEMS(problems);
}

TEST(BundleTexts, EveryFrameskinInfoTextHoldsEveryKeyWithUsableNumbers) {
    std::vector<std::string> problems;
    std::vector<std::string> keys = kFrameskinNumberKeys;
    keys.insert(keys.end(), kFrameskinTextKeys.begin(), kFrameskinTextKeys.end());
    for (const auto& name : kFrameskins) {
        const std::string relative = "frameskins/" + name + "/1/info.txt";
        std::string text = checkInfoText(relative, keys, problems);
        for (const auto& key : kFrameskinNumberKeys) {
            auto value = markerValue(text, key);
            if (!value) continue;
            auto number = numberValue(*value);
            if (!number) {
                problems.push_back(relative + ": " + key + " \"" + *value + "\" is no number");
                continue;
            }
            // Margins are percentages of a border; the factor scales the border.
            bool sound = key == "frame_factor"       ? *number > 0 && *number <= 10
                         : key == "image_percentage" ? *number >= 0 && *number <= 50
                                                     : *number >= 0 && *number <= 100;
            if (!sound) problems.push_back(relative + ": " + key + " " + *value + " out of range");
        }
    }
    EXPECT_NO_PROBLEMS(problems);
}

// ---- Pages ------------------------------------------------------------------

std::vector<std::string> pageFiles() {
    std::vector<std::string> files;
    for (const auto& page : kPages) {
        files.push_back("html/" + page.name + ".html");
        files.push_back("html/" + page.name + "_fr.html");
    }
    files.push_back(kPreferencesPage);
    return files;
}

bool requestLoaded(const std::string& file) {
    for (const auto& page : kPages)
        if (page.requestLoaded && (file == "html/" + page.name + ".html" || file == "html/" + page.name + "_fr.html"))
            return true;
    return false;
}

std::vector<std::string> allKeys() {
    std::vector<std::string> keys = kNavigationKeys;
    keys.insert(keys.end(), kOtherKeys.begin(), kOtherKeys.end());
    keys.push_back(kCloseKey);
    for (const auto& skin : kSelectableSkins) keys.push_back(kSelectSkinPrefix + skin);
    return keys;
}

// The link keys a page offers: its anchors and its select-skin markers.
std::multiset<std::string> offeredKeys(const std::string& text) {
    std::multiset<std::string> keys;
    for (const auto& href : anchorHrefs(text))
        if (!isAbsoluteAddress(href)) keys.insert(linkKey(href));
    std::vector<std::string> ignored;
    for (const auto& token : markerTokens(text, "<inApp_include:", ignored))
        if (token.starts_with("select|")) keys.insert(kSelectSkinPrefix + token.substr(7, token.find('|', 7) - 7));
    return keys;
}

TEST(BundlePages, EveryPageExistsInBothLanguagesAsUtf8) {
    std::vector<std::string> problems;
    for (const auto& file : pageFiles()) {
        const fs::path path = bundleDir() / file;
        if (!fs::is_regular_file(path)) {
            problems.push_back(file + ": missing");
            continue;
        }
        std::string text = readText(path);
        if (text.find("</html>") == std::string::npos) problems.push_back(file + ": no end of page");
        if (!isValidUtf8(text)) problems.push_back(file + ": not UTF-8");
    }
    for (const auto& page : kPages) {
        std::string en = readText(bundleDir() / ("html/" + page.name + ".html"));
        std::string fr = readText(bundleDir() / ("html/" + page.name + "_fr.html"));
        if (!en.empty() && en == fr) problems.push_back(page.name + ": the French page is the English one");
    }
    EXPECT_NO_PROBLEMS(problems);
}

// A click is looked up by its last path component: a local link must be a
// key, and a link that leaves the program must not end in one.
TEST(BundlePages, EveryLinkIsAKeyOrLeavesTheProgram) {
    std::vector<std::string> problems;
    const auto keys = allKeys();
    for (const auto& file : pageFiles()) {
        std::string text = readText(bundleDir() / file);
        for (const auto& href : anchorHrefs(text)) {
            const std::string key = linkKey(href);
            if (href.empty() || href.starts_with("#")) {
                problems.push_back(file + ": link \"" + href + "\" within the page would hide the window");
            } else if (isAbsoluteAddress(href)) {
                if (contains(keys, key)) problems.push_back(file + ": outside address \"" + href + "\" ends in a key");
            } else if (!contains(keys, key) || href.find_first_of("?#") != std::string::npos) {
                problems.push_back(file + ": link \"" + href + "\" is no key");
            }
        }
        // Pictures and styles of a page resolve inside its folder.
        const fs::path folder = (bundleDir() / file).parent_path();
        for (const auto& src : sourceRefs(text))
            if (!isAbsoluteAddress(src) && !fs::is_regular_file(folder / percentDecoded(src)))
                problems.push_back(file + ": \"" + src + "\" is not in the bundle");
    }
    EXPECT_NO_PROBLEMS(problems);
}

TEST(BundlePages, EveryPageCanBeClosedAndLeadsToEveryOtherPage) {
    std::vector<std::string> problems;
    std::multiset<std::string> everywhere;
    for (const auto& file : pageFiles()) {
        auto keys = offeredKeys(readText(bundleDir() / file));
        everywhere.insert(keys.begin(), keys.end());
        if (!keys.count(kCloseKey)) problems.push_back(file + ": no link that closes the window");
        for (const auto& key : kNavigationKeys)
            if (!keys.count(key)) problems.push_back(file + ": no link \"" + key + "\"");
    }
    for (const auto& key : allKeys())
        if (!everywhere.count(key)) problems.push_back("no page offers \"" + key + "\"");
    EXPECT_NO_PROBLEMS(problems);
}

TEST(BundlePages, FrenchPagesOfferTheSameLinksAndMarkers) {
    std::vector<std::string> problems;
    for (const auto& page : kPages) {
        std::string en = readText(bundleDir() / ("html/" + page.name + ".html"));
        std::string fr = readText(bundleDir() / ("html/" + page.name + "_fr.html"));
        if (offeredKeys(en) != offeredKeys(fr)) problems.push_back(page.name + ": links differ between languages");
        std::vector<std::string> ignored;
        auto enMarkers = markerTokens(en, "<inApp_include:", ignored),
             frMarkers = markerTokens(fr, "<inApp_include:", ignored);
        std::sort(enMarkers.begin(), enMarkers.end());
        std::sort(frMarkers.begin(), frMarkers.end());
        if (enMarkers != frMarkers) problems.push_back(page.name + ": markers differ between languages");
    }
    EXPECT_NO_PROBLEMS(problems);
}

// Only text-loaded pages have their inApp markers expanded, and only the
// preferences page its named markers; any other marker would show raw.
TEST(BundlePages, MarkersAreWellFormedAndOnlyWhereTheyAreExpanded) {
    std::vector<std::string> problems;
    const auto notes = fnd::Localization::parse(readText(bundleDir() / "localization/en.strings"));
    const auto notesFr = fnd::Localization::parse(readText(bundleDir() / "localization/fr.strings"));
    for (const auto& file : pageFiles()) {
        std::string text = readText(bundleDir() / file);
        std::vector<std::string> formProblems;
        auto inApp = markerTokens(text, "<inApp_include:", formProblems);
        auto named = markerTokens(text, "<swift_include:", formProblems);
        for (const auto& p : formProblems) problems.push_back(file + ": " + p);
        const std::size_t starts = countOf(text, "<inApp_include:") + countOf(text, "<swift_include:");
        if (countOf(text, ":>") != starts) problems.push_back(file + ": \":>\" outside a marker");

        const bool preferences = file == kPreferencesPage;
        if ((preferences || requestLoaded(file)) && !inApp.empty())
            problems.push_back(file + ": inApp markers in a page that is not expanded for them");
        if (!preferences && !named.empty()) problems.push_back(file + ": named markers outside the preferences page");
        for (const auto& name : named)
            if (name != kProfileMarker) problems.push_back(file + ": named marker \"" + name + "\" shows \"meu\"");
        for (const auto& token : inApp) {
            std::size_t bar = token.find('|');
            if (bar == std::string::npos) {
                if (!notes.count(kNoteKeyPrefix + token) || !notesFr.count(kNoteKeyPrefix + token))
                    problems.push_back(file + ": word \"" + token + "\" has no note in both languages");
                continue;
            }
            std::string action = token.substr(0, bar),
                        argument = token.substr(bar + 1, token.find('|', bar + 1) - bar - 1);
            if (action != "select") problems.push_back(file + ": action \"" + action + "\" shows \"-\"");
            else if (!contains(kSelectableSkins, argument))
                problems.push_back(file + ": \"" + argument + "\" is no selectable skin");
        }
    }
    std::string preferences = readText(bundleDir() / kPreferencesPage);
    EXPECT_NE(preferences.find("<swift_include:" + kProfileMarker + ":>"), std::string::npos);
    EXPECT_NO_PROBLEMS(problems);
}

TEST(BundlePages, TheVicasPageSelectsEachOfTheTwelveSkinsInBothLanguages) {
    for (const char* suffix : {"", "_fr"}) {
        const std::string file = "html/" + kVicasPage + suffix + ".html";
        std::string text = readText(bundleDir() / file);
        for (const auto& skin : kSelectableSkins) {
            EXPECT_EQ(countOf(text, "<inApp_include:select|" + skin + ":>"), 1u) << file << " and " << skin;
            EXPECT_TRUE(fs::is_directory(bundleDir() / "vicas" / skin)) << skin;
        }
        EXPECT_EQ(offeredKeys(text).count("remove skin"), 1u) << file;
    }
}

// ---- Localisation -------------------------------------------------------------

// Literal keys handed to the lookup anywhere in the program's sources.
std::set<std::string> keysInSources() {
    static const std::regex call(R"((?:\blocalized|\blocalizedString)\(\s*\"((?:[^\"\\]|\\.)*)\"\s*\))");
    std::set<std::string> keys;
    const fs::path root(VORDEL_SOURCE_DIR);
    for (const char* dir : {"app", "treatments", "capture", "screen", "interaction", "editor", "infopages", "apps"}) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root / dir, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            auto ext = it->path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            std::string text = readText(it->path());
            for (auto m = std::sregex_iterator(text.begin(), text.end(), call); m != std::sregex_iterator(); ++m)
                keys.insert((*m)[1]);
        }
    }
    return keys;
}

TEST(BundleLocalization, BothTablesHoldEveryKeyTheProgramLooksUp) {
    std::vector<std::string> problems;
    std::map<std::string, std::map<std::string, std::string>> tables;
    for (const char* language : {"en", "fr"}) {
        const std::string file = std::string("localization/") + language + ".strings";
        std::string text = readText(bundleDir() / file);
        if (text.empty() || !isValidUtf8(text)) problems.push_back(file + ": missing, empty or not UTF-8");
        tables[language] = fnd::Localization::parse(text);
    }
    std::set<std::string> keys(kLocalizationKeys.begin(), kLocalizationKeys.end());
    for (const auto& key : keysInSources()) keys.insert(key);
    for (const auto& [language, table] : tables) {
        for (const auto& key : keys) {
            auto it = table.find(key);
            if (it == table.end()) problems.push_back(language + ": no \"" + key + "\"");
            else if (it->second.empty()) problems.push_back(language + ": \"" + key + "\" is empty");
        }
    }
    for (const auto& [key, value] : tables["en"])
        if (!tables["fr"].count(key)) problems.push_back("fr: no \"" + key + "\" (English has it)");
    for (const auto& [key, value] : tables["fr"])
        if (!tables["en"].count(key)) problems.push_back("en: no \"" + key + "\" (French has it)");
    EXPECT_NO_PROBLEMS(problems);
}

TEST(BundleLocalization, TheLoaderFindsBothLanguagesInTheBundle) {
    fnd::Localization l;
    l.load(bundleDir(), std::string("fr"));
    EXPECT_EQ(l.language(), "fr");
    EXPECT_TRUE(l.has("capture done"));
    l.load(bundleDir(), std::nullopt);
    EXPECT_EQ(l.language(), "en");
    EXPECT_TRUE(l.has("capture done"));
}

// ---- Settings page --------------------------------------------------------------

TEST(BundleSettingsPage, DefinesEveryGlobalSettingWithItsChoicesAndDefault) {
    std::string text = readText(bundleDir() / "settings_page.json");
    nlohmann::json page = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(page.is_discarded()) << "settings_page.json does not parse";
    ASSERT_TRUE(page.contains("items") && page["items"].is_array());
    std::vector<std::string> problems;
    std::map<std::string, nlohmann::json> items;
    for (const auto& item : page["items"]) {
        if (!item.is_object() || !item.contains("key") || !item["key"].is_string()) {
            problems.push_back("an item without a key");
            continue;
        }
        if (!items.emplace(item["key"].get<std::string>(), item).second)
            problems.push_back(item["key"].get<std::string>() + " twice");
    }
    for (const auto& setting : kSettings) {
        auto found = items.find(setting.key);
        if (found == items.end()) {
            problems.push_back(setting.key + ": missing");
            continue;
        }
        const auto& item = found->second;
        const std::string& k = setting.key;
        if (item.value("type", "") != setting.type) problems.push_back(k + ": not a " + setting.type);
        for (const char* title : {"title", "title_fr"})
            if (!item.contains(title) || !item[title].is_string() || item[title].get<std::string>().empty())
                problems.push_back(k + ": no " + title);
        if (!item.contains("default")) {
            problems.push_back(k + ": no default");
        } else if (setting.type == "toggle") {
            if (item["default"] != (setting.defaultValue == "true")) problems.push_back(k + ": wrong default");
        } else if (item["default"] != setting.defaultValue) {
            problems.push_back(k + ": default is not \"" + setting.defaultValue + "\"");
        }
        if (setting.type != "choice") continue;
        std::vector<std::string> values = item.value("values", std::vector<std::string>{});
        std::vector<std::string> sorted = values, expected = setting.values;
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        if (sorted != expected) problems.push_back(k + ": choices differ from the ones the program reads");
        for (const char* titles : {"value_titles", "value_titles_fr"})
            if (item.value(titles, std::vector<std::string>{}).size() != values.size())
                problems.push_back(k + ": " + titles + " do not match the choices");
    }
    for (const auto& [key, item] : items)
        if (std::none_of(kSettings.begin(), kSettings.end(), [&](const Setting& s) { return s.key == key; }))
            problems.push_back(key + ": no such setting");
    EXPECT_NO_PROBLEMS(problems);
}

}  // namespace
}  // namespace bundle_test
