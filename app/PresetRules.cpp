#include "app/PresetRules.h"

#include <charconv>
#include <cmath>

#include "platform/foundation/NumberText.h"

namespace app {

StoredList splitStoredList(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::vector<std::string> entries;
    std::string_view rest = *text;
    for (;;) {
        const std::size_t comma = rest.find(',');
        entries.emplace_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return entries;
}

std::vector<std::optional<std::string>> entriesPerSlot(const StoredList& stored, int count,
                                                       const std::string& missing) {
    std::vector<std::optional<std::string>> entries;
    for (int i = 0; i < count; ++i) {
        if (!stored) entries.emplace_back(std::nullopt);
        else entries.emplace_back(static_cast<std::size_t>(i) < stored->size() ? (*stored)[i] : missing);
    }
    return entries;
}

std::vector<std::string> lensRatioTexts(const StoredList& stored, int lensCount) {
    static const std::vector<std::string> fallback(7, "1.33");
    const std::vector<std::string>* list = stored ? &*stored : &fallback;
    std::vector<std::string> ratios;
    for (int i = 0; i < lensCount; ++i) {
        if (static_cast<std::size_t>(i) >= list->size()) list = &fallback;
        ratios.push_back(static_cast<std::size_t>(i) < list->size() ? (*list)[i] : fallback.front());
    }
    return ratios;
}

double ratioValue(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) return 0.0;
    return value;
}

LensTitle lensButtonTitle(double ratio, const std::string& localizedSide, const std::string& localizedType,
                          bool thereIsNoCamera) {
    if (thereIsNoCamera) return {"1.33\nback wide", 4};
    const std::string ratioText = fnd::numberText(ratio);
    return {ratioText + "\n" + localizedSide + " " + localizedType, ratioText.size()};
}

int indexOrFirst(const StringList& names, const std::optional<std::string>& name) {
    for (std::size_t i = 0; name && i < names.size(); ++i)
        if (names[i] == *name) return static_cast<int>(i);
    return 0;
}

int ratioRowOrCurrent(const std::vector<AspectRatioRange>& rows, const std::optional<std::string>& name, int current) {
    for (std::size_t j = 0; name && j < rows.size(); ++j)
        if (rows[j].label == *name) current = static_cast<int>(j);
    return current;
}

int lensNumberOrFirst(long long number, int lensCount) {
    return number >= 0 && number < lensCount ? static_cast<int>(number) : 0;
}

}  // namespace app
