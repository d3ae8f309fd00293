#include "app/PresetLink.h"

#include <charconv>
#include <cmath>

#include "platform/foundation/NumberText.h"

namespace app {

std::string presetLinkText(std::string_view host, std::string_view insaturator, float strength,
                           std::string_view filmulator) {
    const std::string amount = fnd::numberText(strength);
    std::string text = "http://";
    text += host;
    text += "/pst?ir=";
    text += insaturator;
    text += "&irm=" + amount + "&fr=";
    text += filmulator;
    text += "&frm=" + amount;
    return fnd::percentEncodeQuery(text);
}

std::string exportedTreatmentName(const std::string& rowName, const std::string& lastShuffleDraw) {
    if (rowName != "shuffle" || lastShuffleDraw.empty()) return rowName;
    return lastShuffleDraw;
}

std::optional<float> parseFiniteFloat(std::string_view text) {
    float value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

PresetLinkValues readPresetLinkItems(const std::vector<fnd::QueryItem>& items) {
    PresetLinkValues values;
    bool seenIr = false, seenIrm = false, seenFr = false, seenFrm = false;
    for (const fnd::QueryItem& item : items) {
        if (item.name == "ir" && !seenIr) {
            seenIr = true;
            values.insaturator = item.value;
        } else if (item.name == "irm" && !seenIrm) {
            seenIrm = true;
            if (item.value) values.insaturatorStrength = parseFiniteFloat(*item.value);
        } else if (item.name == "fr" && !seenFr) {
            seenFr = true;
            values.filmulator = item.value;
        } else if (item.name == "frm" && !seenFrm) {
            seenFrm = true;
            if (item.value) values.filmulatorStrength = parseFiniteFloat(*item.value);
        }
    }
    return values;
}

}  // namespace app
