#include "app/SettingsPage.h"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"

namespace app {

namespace {

std::string localizedText(const nlohmann::json& object, const std::string& name, std::string_view language) {
    const std::string localized = name + "_" + std::string(language);
    if (!language.empty() && language != "en" && object.contains(localized) && object[localized].is_string())
        return object[localized].get<std::string>();
    return object.contains(name) && object[name].is_string() ? object[name].get<std::string>() : std::string();
}

std::vector<std::string> textList(const nlohmann::json& object, const std::string& name) {
    std::vector<std::string> list;
    if (!object.contains(name) || !object[name].is_array()) return list;
    for (const nlohmann::json& entry : object[name])
        if (entry.is_string()) list.push_back(entry.get<std::string>());
    return list;
}

std::optional<long> wholeNumber(const std::string& text) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<SettingsPageDefinition> readSettingsPageDefinition(std::string_view text, std::string_view language) {
    const nlohmann::json page = nlohmann::json::parse(text, nullptr, false);
    if (page.is_discarded() || !page.is_object()) {
        fnd::log("the settings page definition is no JSON object");
        return std::nullopt;
    }
    SettingsPageDefinition definition;
    definition.title = localizedText(page, "title", language);
    if (!page.contains("items") || !page["items"].is_array()) return definition;
    for (const nlohmann::json& item : page["items"]) {
        if (!item.is_object() || !item.contains("key") || !item["key"].is_string()) {
            fnd::log("settings page: an entry without a key is left out");
            continue;
        }
        SettingsPageEntry entry;
        entry.key = item["key"].get<std::string>();
        entry.title = localizedText(item, "title", language);
        if (entry.title.empty()) entry.title = entry.key;
        const std::string kind = item.value("type", "");
        const nlohmann::json fallback = item.contains("default") ? item["default"] : nlohmann::json();
        if (kind == "choice") {
            entry.kind = SettingsPageEntry::Kind::Choice;
            entry.values = textList(item, "values");
            entry.valueTitles = textList(item, "value_titles_" + std::string(language));
            if (language == "en" || entry.valueTitles.size() != entry.values.size())
                entry.valueTitles = textList(item, "value_titles");
            if (entry.values.empty()) {
                fnd::log("settings page: " + entry.key + " offers no choice and is left out");
                continue;
            }
            entry.defaultText = fallback.is_string() ? fallback.get<std::string>() : entry.values.front();
        } else if (kind == "toggle") {
            entry.kind = SettingsPageEntry::Kind::Toggle;
            entry.defaultToggle = fallback.is_boolean() && fallback.get<bool>();
        } else if (kind == "number") {
            entry.kind = SettingsPageEntry::Kind::Number;
            entry.defaultText = fallback.is_string() ? fallback.get<std::string>() : std::string("1");
        } else {
            fnd::log("settings page: " + entry.key + " has an unknown kind and is left out");
            continue;
        }
        definition.entries.push_back(std::move(entry));
    }
    return definition;
}

std::string nextChoice(const SettingsPageEntry& entry, const std::string& current) {
    if (entry.values.empty()) return current;
    for (std::size_t i = 0; i < entry.values.size(); ++i)
        if (entry.values[i] == current) return entry.values[(i + 1) % entry.values.size()];
    return entry.values.front();
}

std::string choiceTitle(const SettingsPageEntry& entry, const std::string& value) {
    for (std::size_t i = 0; i < entry.values.size() && i < entry.valueTitles.size(); ++i)
        if (entry.values[i] == value) return entry.valueTitles[i];
    return value;
}

std::string steppedNumber(const SettingsPageEntry& entry, const std::string& current, int direction) {
    constexpr long kLargest = 1000000;
    long value = wholeNumber(current).value_or(wholeNumber(entry.defaultText).value_or(1));
    value = std::clamp(value, 1L, kLargest);
    const long step = (direction > 0 ? value : value - 1) >= 100 ? 100 : 1;
    value = std::clamp(value + (direction > 0 ? step : -step), 1L, kLargest);
    return std::to_string(value);
}

std::string storedText(const fnd::UserDefaults& defaults, const SettingsPageEntry& entry) {
    return defaults.stringForKey(entry.key).value_or(entry.defaultText);
}

bool storedToggle(const fnd::UserDefaults& defaults, const SettingsPageEntry& entry) {
    return defaults.hasKey(entry.key) ? defaults.boolForKey(entry.key) : entry.defaultToggle;
}

}  // namespace app
