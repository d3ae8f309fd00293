#pragma once
// The level test of the trigger in timer mode "H".

#include "platform/device/Motion.h"

namespace capture {

// Held level within the tolerance (degrees): upright or unknown, the yaw and
// roll mixed by the pitch within three times the tolerance; any other way,
// the pitch within the tolerance. Both bounds strict.
bool isDeviceLevel(int deviceOrientation, const dev::Attitude& attitude, double tolerance);

}  // namespace capture
