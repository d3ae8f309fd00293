#pragma once
// The properties written into every JPEG saved to the photo library: the
// EXIF, TIFF and GPS dictionaries, stored as the EXIF tags they stand for.
// The one file that speaks to exiv2 is Metadata.cpp.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/foundation/DateStamp.h"

namespace img {

// The EXIF dictionary. Its "Make" and "Model" have no EXIF tag of their own:
// they fill Make and Model only where the TIFF dictionary leaves them empty.
struct ExifProperties {
    std::string make;
    std::string model;
    std::string description;                        // ImageDescription
    std::string userComment;                        // UserComment, with its character-code prefix
    std::optional<fnd::WallTime> dateTimeOriginal;  // local time
};

// The TIFF dictionary: Make, Model, Software.
struct TiffProperties {
    std::string make;
    std::string model;
    std::string software;
};

// Signed degrees, north and east positive. EXIF stores unsigned degrees,
// minutes and seconds with N/S and E/W references.
struct GpsProperties {
    double latitude = 0;
    double longitude = 0;
};

struct PhotoProperties {
    ExifProperties exif;
    TiffProperties tiff;
    std::optional<GpsProperties> gps;  // none: no GPS block at all
};

// The JPEG with the properties added; the tags it held already (its
// orientation among them) stay. No result for data that is no JPEG.
std::optional<std::vector<std::uint8_t>> writePhotoProperties(std::span<const std::uint8_t> jpeg,
                                                              const PhotoProperties& properties);

// What a JPEG carries, read back (for tests and checks).
struct PhotoPropertiesReadBack {
    PhotoProperties properties;               // exif.make and exif.model stay empty: they are the TIFF tags
    std::string userCommentCharset;           // "Ascii", "Unicode", ...
    std::map<std::string, std::string> tags;  // every EXIF tag by its exiv2 key, as text
    bool hasGpsBlock() const;
};
std::optional<PhotoPropertiesReadBack> readPhotoProperties(std::span<const std::uint8_t> jpeg);

// "2024:03:09 14:05:00", the EXIF date form, in local time.
std::string exifDateText(fnd::WallTime t);

}  // namespace img
