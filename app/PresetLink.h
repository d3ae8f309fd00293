#pragma once
// The preset link: the insaturator, the film and the strength as the query
// of a web address. Pure functions; the controller reads and writes fields.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Url.h"

namespace app {

// The web host of exported links, unless the settings store names another.
inline constexpr const char* kDefaultPresetLinkHost = "www.vordel.app";

// "http://" + host + "/pst?ir=..&irm=..&fr=..&frm=..", both strengths the
// same value in its shortest form ("0.5", "1.0"), the whole text
// percent-encoded with the URL-query set (a space becomes %20).
std::string presetLinkText(std::string_view host, std::string_view insaturator, float strength,
                           std::string_view filmulator);

// The name an export writes for a treatment row: the row's own name, or for
// "shuffle" the last draw. Before any draw it stays "shuffle", so that the
// link still names a row its import can take.
std::string exportedTreatmentName(const std::string& rowName, const std::string& lastShuffleDraw);

// The first value of each of the four keys (exact names); later items of
// the same name do not count. A strength that is no finite number is absent.
struct PresetLinkValues {
    std::optional<std::string> insaturator;    // "ir"
    std::optional<float> insaturatorStrength;  // "irm"
    std::optional<std::string> filmulator;     // "fr"
    std::optional<float> filmulatorStrength;   // "frm"
};
PresetLinkValues readPresetLinkItems(const std::vector<fnd::QueryItem>& items);

// A single-precision decimal number, the whole text read; none for anything
// else, infinities and NaN included.
std::optional<float> parseFiniteFloat(std::string_view text);

}  // namespace app
