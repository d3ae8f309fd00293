#pragma once
// The raw-capture folder of a sequence as a file format: marker texts, the
// photo and series texts, photo stamps and the upright turn of a photo.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace capture {

inline constexpr const char* kRawCapturesFolder = "image_cache/raw_captures/";
inline constexpr const char* kSeparateSeriesTextName = "original_filtering_choices_separate.txt";
inline constexpr const char* kMultiSeriesTextName = "original_filtering_choices_multi.txt";

// "#key#value#key#" entries joined by one line feed, none after the last.
std::string markerText(const std::vector<std::pair<std::string, std::string>>& entries);

// The text beside each raw image.
std::string photoMarkerText(double captureWidthHeightRatio, const std::string& side, int deviceOrientation);

// The treatment choices of a sequence, taken at its first photo.
struct SeriesChoices {
    std::string insaturator;
    std::string filmulator;
    bool frameskinOn = false;
    std::string frameskinType;
    std::string frameskin;
    float variator = 1.0f;
    std::string cameraSide;
    int deviceOrientation = 0;
};
std::string seriesMarkerText(const SeriesChoices& choices);

// The name of a photo or a folder: the stamp itself when no name of `taken`
// has it, else the stamp + "_k" after the highest k taken ("_2" after the
// plain stamp), so names of one second sort in the order they were taken.
std::string uniqueStamp(const std::string& stamp, const std::vector<std::string>& taken);

// The turn (radians, positive clockwise) that brings a photo upright for the
// device orientation (the platform's number) and lens side; none for an
// unknown or unlisted orientation.
std::optional<float> uprightTurnAngle(int deviceOrientation, bool backLens);

}  // namespace capture
