#pragma once
// The rules of the lens table: which devices are lenses, their sides, the
// stored preview lens, capture states and the order a sequence shoots in.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/camera/CaptureTypes.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace capture {

// The focus point of a lens that has none.
inline constexpr cg::Point kNoFocusPoint{-10, -10};

// Lens buttons carry their lens number as tag and tag 9 is the input
// triangle's, so the table keeps the first nine lenses a rig reports.
inline constexpr int kMaximumLenses = 9;

// The device types asked of discovery, in this order.
const std::vector<av::DeviceType>& lensDiscoveryTypes();

// "tele", "wide" or "ultrawide" by the device type's raw name; none for a
// device that is no single lens (dual, TrueDepth, anything else).
std::optional<std::string> lensTypeOfDevice(std::string_view rawTypeName);
// "back" for the back position, "front" for any other.
std::string lensSideOfPosition(av::Position position);

// The stored preview lens when it names a lens of the table, else lens 0.
int previewLensOrFirst(std::int64_t stored, int lensCount);

// A capture state that is missing counts as "inactive".
bool isActive(const std::optional<std::string>& state);
// Active lenses among the first `count`.
int activeLensCount(const std::vector<std::optional<std::string>>& states, int count);
// The first `count` states joined by "," ("active,inactive,active").
std::string joinedCaptureStates(const std::vector<std::optional<std::string>>& states, int count);

// The background of a lens button: orange for a front lens, else the
// active or inactive colour; alpha 0.7 / 0.5 when active, 0.2 when not.
cg::Color lensButtonBackground(bool active, bool front, const cg::Color& activeColour, const cg::Color& inactiveColour);

// The active lenses in the order a sequence shoots them: by activation order,
// then by lens number, so that damaged orders (repeats, gaps) still shoot
// every active lens once.
std::vector<int> activationOrderedLenses(const std::vector<int>& activationOrders,
                                         const std::vector<std::optional<std::string>>& states);

// Width over height of a format; none for a size that is not positive.
std::optional<double> formatWidthHeightRatio(double width, double height);

// "[1, 2, 0]", for the console.
std::string lensListText(const std::vector<int>& lenses);

}  // namespace capture
