#pragma once
// How the re-render reads a raw capture back: the tags of its marker texts,
// the order of its photos and the centred crop to its lens's capture ratio.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

// The text between the first and the second occurrence of the tag; none
// when the tag is not there twice.
std::optional<std::string> markerTagValue(std::string_view text, std::string_view tag);

// The leading number of the text as a 32-bit float, 0 when there is none.
float lenientFloat(const std::string& text);

// The names of the raw photos (entries ending in ".image", without it), in
// descending name order: the photo stamps sort in capture order, and the
// render walks the list from its end, so the join shows the photos in the
// order they were taken.
std::vector<std::string> rawPhotoNames(std::vector<std::string> entries);

struct RawCrop {
    double width = 0, height = 0;
    bool turnUprightFirst = false;  // face-up captures are redrawn upright before the crop
};

// The crop of a W x H photo (points) to the ratio q for the series orientation
// ("3"/"4": landscape, stored turned, target q; any other: portrait, target 1/q).
// None for a ratio that is not positive: the photo stays uncropped.
std::optional<RawCrop> rawPhotoCrop(const std::string& orientation, double q, double W, double H);

}  // namespace editor
