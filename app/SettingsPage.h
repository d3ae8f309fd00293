#pragma once
// The program's own settings page, read from the bundle's definition
// (settings_page.json): one entry per global preference, with its title in
// the page's language, its kind and its values. The rules that change a value
// are pure, so the page's view only reads and writes the store.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/UserDefaults.h"

namespace app {

struct SettingsPageEntry {
    enum class Kind { Choice, Toggle, Number };
    std::string key;
    Kind kind = Kind::Choice;
    std::string title;
    std::vector<std::string> values;       // choices
    std::vector<std::string> valueTitles;  // choices, parallel to values
    std::string defaultText;               // choices and numbers
    bool defaultToggle = false;
};

struct SettingsPageDefinition {
    std::string title;
    std::vector<SettingsPageEntry> entries;
};

// Entries that are not objects, lack a key, have an unknown kind or a choice
// without values are left out with one log line each; a text that is no
// JSON object gives no page. `language` picks "title_<language>" where present.
std::optional<SettingsPageDefinition> readSettingsPageDefinition(std::string_view json, std::string_view language);

// The choice after `current` in the entry's values, wrapping; the first one
// when `current` is not among them.
std::string nextChoice(const SettingsPageEntry& entry, const std::string& current);
// The title shown for a stored choice (the value itself when it has none).
std::string choiceTitle(const SettingsPageEntry& entry, const std::string& value);
// A number one step up or down: steps of 1 below 100, of 100 from there;
// never below 1. A stored text that is no number starts from the default.
std::string steppedNumber(const SettingsPageEntry& entry, const std::string& current, int direction);

// The stored text of a choice or number entry, else its default.
std::string storedText(const fnd::UserDefaults& defaults, const SettingsPageEntry& entry);
bool storedToggle(const fnd::UserDefaults& defaults, const SettingsPageEntry& entry);

}  // namespace app
