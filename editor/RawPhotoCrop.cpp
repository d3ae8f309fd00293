/*
 * Independent helpers that turn doubtful input into none, zero or a skipped entry instead of
 * failing.
 */
#include "editor/RawPhotoCrop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace editor {

std::optional<std::string> markerTagValue(std::string_view text, std::string_view tag) {
    const std::size_t first = text.find(tag);
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t start = first + tag.size();
    // Searching after the first tag keeps the two from overlapping. Adjacent tags give an empty
    // string, not none.
    const std::size_t second = text.find(tag, start);
    if (second == std::string_view::npos) return std::nullopt;
    return std::string(text.substr(start, second - start));
}

float lenientFloat(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const float value = std::strtof(begin, &end);
    // "12abc" gives 12; text without a leading number, infinity, NaN and overflow give 0.
    return end == begin || !std::isfinite(value) ? 0.0f : value;
}

std::vector<std::string> rawPhotoNames(std::vector<std::string> entries) {
    static constexpr std::string_view kExtension = ".image";
    std::vector<std::string> names;
    for (const std::string& entry : entries)
        if (entry.size() > kExtension.size() && entry.ends_with(kExtension))
            names.push_back(entry.substr(0, entry.size() - kExtension.size()));
    std::sort(names.begin(), names.end(), std::greater<>());
    return names;
}

std::optional<RawCrop> rawPhotoCrop(const std::string& orientation, double q, double W, double H) {
    // Written as !(x > 0) so that NaN is refused too.
    if (!(q > 0) || !std::isfinite(q) || !(W > 0) || !(H > 0)) return std::nullopt;
    const double r = W / H;
    RawCrop crop;
    if (orientation == "3" || orientation == "4") {
        // The side that limits the crop stays whole. At q = 1.5, a 4000 x 3000 photo (r = 1.33)
        // becomes 4000 x 2667.
        if (r < q) crop.width = W, crop.height = W / q;
        else crop.width = H * q, crop.height = H;
    } else {
        // The same test against 1/q: at q = 1.5, 3000 x 4000 (r = 0.75) becomes 2667 x 4000.
        if (r < 1 / q) crop.width = W, crop.height = W * q;
        else crop.width = H / q, crop.height = H;
        crop.turnUprightFirst = orientation == "5";
    }
    return crop;
}

}  // namespace editor
