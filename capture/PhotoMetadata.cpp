/*
 * Collects the metadata for one JPEG from plain values, without reading settings or touching a
 * picture. The version goes into both the EXIF and the TIFF block, and the preset row is folded
 * into the TIFF software text.
 */
#include "capture/PhotoMetadata.h"

namespace capture {

std::string insaturatorSoftwareText(const std::vector<std::string>& row) {
    std::string text = "[";
    // A row of a and b becomes ["a", "b"], and an empty row [].
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i) text += ", ";
        text += "\"" + row[i] + "\"";
    }
    return text + "]";
}

img::PhotoProperties photoProperties(const std::string& appVersion, const std::vector<std::string>& insaturatorRow,
                                     const std::optional<dev::Location>& location, bool saveLocations) {
    img::PhotoProperties p;
    p.exif.make = "Vordel";
    p.exif.model = appVersion;
    p.exif.description = "Vordel v " + appVersion;
    p.exif.userComment = "Taken with Vordel photo app version " + appVersion + ".";
    p.tiff.make = "Vordel";
    p.tiff.model = appVersion;
    p.tiff.software = insaturatorSoftwareText(insaturatorRow);
    // The block stays empty unless both hold, and preparePhotoSave takes its presence to mean that
    // there are coordinates.
    if (saveLocations && location)
        p.gps = img::GpsProperties{location->coordinate.latitude, location->coordinate.longitude};
    return p;
}

}  // namespace capture
