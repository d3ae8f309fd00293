/*
 * Adds photo properties to an in-memory JPEG as EXIF tags, and reads such tags back, using exiv2
 * for the file format. Both directions open the bytes through the same helper, which sets the
 * library up once and turns away other image types. Writing edits the opened image's tag set,
 * replaces any GPS block, has exiv2 rewrite the in-memory file and copies the result out. Reading
 * collects the tags as text and rebuilds the properties, turning degrees, minutes and seconds into
 * signed degrees. Exiv2 errors and standard exceptions raised on either path are logged and end as
 * an empty result.
 */
#include "platform/image/Metadata.h"

// exiv2 0.27 still declares std::auto_ptr; the warnings are its own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <mutex>

#include "platform/foundation/Log.h"

namespace img {

namespace {

// One unit is a ten-thousandth of an arc second, about 3 mm of latitude. A minute is 600000 units,
// well within 32 bits.
constexpr std::int32_t kSecondsDenominator = 10000;

// Takes exiv2's messages into the program's own log. Trailing line ends are stripped and a null
// message becomes empty text.
void logExiv2(int, const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    fnd::log("exiv2: " + text);
}

void prepareExiv2() {
    static std::once_flag once;
    // XMP parser set-up is not safe to run concurrently, so call_once makes simultaneous first
    // callers wait until it has finished.
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize();
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::error);
        Exiv2::LogMsg::setHandler(logExiv2);
    });
}

// An image over the bytes, with its metadata read; none unless it is a JPEG.
// (exiv2's own pointer type is the deprecated std::auto_ptr: taken over at once.)
std::unique_ptr<Exiv2::Image> openJpeg(std::span<const std::uint8_t> bytes) {
    prepareExiv2();
    if (bytes.empty()) return nullptr;
    std::unique_ptr<Exiv2::Image> image(
        Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size())).release());
    // The type is checked before the metadata is parsed. Exiv2 can also throw on data it does not
    // recognise, so callers run this inside their try blocks.
    if (!image || image->imageType() != Exiv2::ImageType::jpeg) return nullptr;
    image->readMetadata();
    return image;
}

bool isAscii(const std::string& text) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
    // pass as below 0x80.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// An empty value leaves a tag the JPEG already has untouched; it does not erase it.
void setText(Exiv2::ExifData& exif, const char* key, const std::string& value) {
    if (!value.empty()) exif[key] = value;
}

// Unsigned degrees, minutes and seconds; the seconds carry four decimals.
Exiv2::URationalValue degreesMinutesSeconds(double degrees) {
    // The sign is dropped here and carried by the N/S or E/W reference. For 13.5125: 13 degrees,
    // 30.75 minutes gives 30, and the remaining 0.75 minute gives 450000/10000, which is 45
    // seconds.
    const double magnitude = std::abs(degrees);
    auto whole = static_cast<std::uint32_t>(magnitude);
    const double minutesExact = (magnitude - whole) * 60.0;
    auto minutes = static_cast<std::uint32_t>(minutesExact);
    auto seconds = static_cast<std::uint32_t>(std::llround((minutesExact - minutes) * 60.0 * kSecondsDenominator));
    // Rounding may reach a whole minute, and that a whole degree.
    if (seconds >= 60u * kSecondsDenominator) {
        // For 48.999999999 the parts are 48, 59 and 599999.964, which rounds to 600000. The carry
        // makes that 48, 60, 0 and the next one 49, 0, 0. Seconds must carry first, since that can
        // push the minutes to 60.
        seconds -= 60u * kSecondsDenominator;
        ++minutes;
    }
    if (minutes >= 60u) {
        minutes -= 60u;
        ++whole;
    }
    Exiv2::URationalValue value;
    value.value_ = {{whole, 1}, {minutes, 1}, {seconds, static_cast<std::uint32_t>(kSecondsDenominator)}};
    return value;
}

void removeGps(Exiv2::ExifData& exif) {
    // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
    for (auto it = exif.begin(); it != exif.end();) it = it->groupName() == "GPSInfo" ? exif.erase(it) : std::next(it);
    // This main-directory tag points to the GPS block, so it goes along with the block's entries.
    if (auto pointer = exif.findKey(Exiv2::ExifKey("Exif.Image.GPSTag")); pointer != exif.end()) exif.erase(pointer);
}

// Needs a position that passed isValidPosition and a tag set cleared by removeGps: add() appends
// without looking for an existing key, so old entries would end up duplicated.
void writeGps(Exiv2::ExifData& exif, const GpsProperties& gps) {
    std::unique_ptr<Exiv2::Value> version(Exiv2::Value::create(Exiv2::unsignedByte).release());
    version->read("2 2 0 0");
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSVersionID"), version.get());
    exif["Exif.GPSInfo.GPSLatitudeRef"] = gps.latitude < 0 ? "S" : "N";
    const auto latitude = degreesMinutesSeconds(gps.latitude);
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &latitude);
    exif["Exif.GPSInfo.GPSLongitudeRef"] = gps.longitude < 0 ? "W" : "E";
    const auto longitude = degreesMinutesSeconds(gps.longitude);
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"), &longitude);
}

// Keeps NaN and infinities from the integer conversions in degreesMinutesSeconds. The limits
// themselves, 90 and 180, are accepted.
bool isValidPosition(const GpsProperties& gps) {
    return std::isfinite(gps.latitude) && std::isfinite(gps.longitude) && std::abs(gps.latitude) <= 90 &&
           std::abs(gps.longitude) <= 180;
}

// Reverses degreesMinutesSeconds and applies the reference. There is no result if either tag is
// missing, the value does not have three parts, or a denominator is zero.
std::optional<double> signedDegrees(const Exiv2::ExifData& exif, const char* key, const char* refKey, char negative) {
    auto value = exif.findKey(Exiv2::ExifKey(key));
    auto ref = exif.findKey(Exiv2::ExifKey(refKey));
    if (value == exif.end() || ref == exif.end() || value->count() != 3) return std::nullopt;
    double degrees = 0, unit = 1;
    // The unit runs 1, 60, 3600: 33, 30 and 36 give 33 + 0.5 + 0.01 = 33.51, returned as -33.51
    // when the reference starts with `negative`.
    for (long i = 0; i < 3; ++i, unit *= 60) {
        const Exiv2::Rational part = value->toRational(i);
        if (part.second == 0) return std::nullopt;
        degrees += static_cast<double>(part.first) / part.second / unit;
    }
    const std::string direction = ref->toString();
    return !direction.empty() && direction.front() == negative ? -degrees : degrees;
}

// A missing tag and an empty one both read as empty text.
std::string textOf(const Exiv2::ExifData& exif, const char* key) {
    auto datum = exif.findKey(Exiv2::ExifKey(key));
    return datum == exif.end() ? "" : datum->toString();
}

}  // namespace

std::string exifDateText(fnd::WallTime t) {
    // EXIF's date form has whole seconds only, so any fraction is lost here.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local);
    return text;
}

std::optional<std::vector<std::uint8_t>> writePhotoProperties(std::span<const std::uint8_t> jpeg,
                                                              const PhotoProperties& properties) {
    try {
        std::unique_ptr<Exiv2::Image> image = openJpeg(jpeg);
        if (!image) {
            fnd::log("cannot write photo properties: the data is no JPEG");
            return std::nullopt;
        }
        Exiv2::ExifData& exif = image->exifData();
        // Bound by position, so these names follow the member order of PhotoProperties: exif,
        // tiff, gps.
        const auto& [exifDictionary, tiff, gps] = properties;
        setText(exif, "Exif.Image.Make", tiff.make.empty() ? exifDictionary.make : tiff.make);
        setText(exif, "Exif.Image.Model", tiff.model.empty() ? exifDictionary.model : tiff.model);
        setText(exif, "Exif.Image.ImageDescription", exifDictionary.description);
        setText(exif, "Exif.Image.Software", tiff.software);
        // Exiv2 takes the character code from this prefix and stores it as the comment's header;
        // one byte outside ASCII switches the whole comment to Unicode.
        if (!exifDictionary.userComment.empty())
            exif["Exif.Photo.UserComment"] =
                std::string(isAscii(exifDictionary.userComment) ? "charset=Ascii " : "charset=Unicode ") +
                exifDictionary.userComment;
        if (exifDictionary.dateTimeOriginal)
            exif["Exif.Photo.DateTimeOriginal"] = exifDateText(*exifDictionary.dateTimeOriginal);

        // Done whether or not a new position follows, so a location already in the JPEG never
        // survives, even when the given one is absent or invalid.
        removeGps(exif);
        if (gps && isValidPosition(*gps)) writeGps(exif, *gps);
        else if (gps) fnd::log("photo properties: no GPS block for an invalid position");

        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        // Reading starts at the current position, so it is moved back to the start to copy the
        // whole rewritten file.
        io.seek(0, Exiv2::BasicIo::beg);
        Exiv2::DataBuf written = io.read(static_cast<long>(io.size()));
        if (written.size_ <= 0) return std::nullopt;
        return std::vector<std::uint8_t>(written.pData_, written.pData_ + written.size_);
    } catch (const Exiv2::AnyError& error) {
        fnd::log(std::string("cannot write photo properties: ") + error.what());
    } catch (const std::exception& error) {
        fnd::log(std::string("cannot write photo properties: ") + error.what());
    }
    return std::nullopt;
}

bool PhotoPropertiesReadBack::hasGpsBlock() const {
    // Looks at entries of the block itself; the pointer tag Exif.Image.GPSTag alone does not
    // count.
    return std::any_of(tags.begin(), tags.end(),
                       [](const auto& tag) { return tag.first.starts_with("Exif.GPSInfo."); });
}

std::optional<PhotoPropertiesReadBack> readPhotoProperties(std::span<const std::uint8_t> jpeg) {
    try {
        std::unique_ptr<Exiv2::Image> image = openJpeg(jpeg);
        if (!image) return std::nullopt;
        const Exiv2::ExifData& exif = image->exifData();
        PhotoPropertiesReadBack back;
        // A key that occurs more than once keeps its last value.
        for (const auto& datum : exif) back.tags[datum.key()] = datum.toString();

        PhotoProperties& p = back.properties;
        p.tiff.make = textOf(exif, "Exif.Image.Make");
        p.tiff.model = textOf(exif, "Exif.Image.Model");
        p.tiff.software = textOf(exif, "Exif.Image.Software");
        p.exif.description = textOf(exif, "Exif.Image.ImageDescription");
        if (auto comment = exif.findKey(Exiv2::ExifKey("Exif.Photo.UserComment")); comment != exif.end()) {
            // comment() gives the text without the charset prefix that toString() would include. A
            // comment stored as another value type leaves both fields empty but still appears in
            // tags.
            if (const auto* value = dynamic_cast<const Exiv2::CommentValue*>(&comment->value())) {
                p.exif.userComment = value->comment();
                back.userCommentCharset = Exiv2::CommentValue::CharsetInfo::name(value->charsetId());
            }
        }
        auto latitude = signedDegrees(exif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", 'S');
        auto longitude = signedDegrees(exif, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", 'W');
        // Half a position is no position: both axes must be readable, or gps stays unset.
        if (latitude && longitude) p.gps = GpsProperties{*latitude, *longitude};
        return back;
    } catch (const Exiv2::AnyError& error) {
        fnd::log(std::string("cannot read photo properties: ") + error.what());
    } catch (const std::exception& error) {
        fnd::log(std::string("cannot read photo properties: ") + error.what());
    }
    // Reached only after a logged exception; an image of another type returns earlier without a
    // log line from here.
    return std::nullopt;
}

}  // namespace img
