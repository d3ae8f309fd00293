#pragma once
// The EXIF, TIFF and GPS dictionaries written into every JPEG saved to the
// photo library.

#include <optional>
#include <string>
#include <vector>

#include "platform/device/Location.h"
#include "platform/image/Metadata.h"

namespace capture {

// The row's values in order, each in double quotes, joined by ", ", in brackets.
std::string insaturatorSoftwareText(const std::vector<std::string>& insaturatorRow);

// The three dictionaries. No GPS block when saving locations is off or no
// location is known.
img::PhotoProperties photoProperties(const std::string& appVersion, const std::vector<std::string>& insaturatorRow,
                                     const std::optional<dev::Location>& location, bool saveLocations);

}  // namespace capture
