#pragma once
// The size rules of the settings page: the photo size within a megapixel
// budget or a longest side, and the border width.

#include <optional>
#include <string>
#include <utility>

namespace capture {

inline constexpr double kDefaultMegapixels = 24;
inline constexpr double kDefaultMaximumDimension = 3000;

// (width, height) for the "photo_size_preference" value: "megapixel" scales
// down to at most `megapixels` million pixels, "max_over_min" makes the
// longer side `maximumDimension`, anything else keeps the size. A budget that
// is not a positive finite number is the default; a size that is not
// positive is kept.
std::pair<double, double> photoOutputSize(double width, double height, const std::optional<std::string>& preference,
                                          double megapixels, double maximumDimension);

// Border width in pixels for the "frame_size_preference" value: 5 or 10 per
// cent of the shorter side (truncated), 100 or 250 pixels, else 50.
int frameSize(double width, double height, const std::optional<std::string>& preference);

}  // namespace capture
