// The EXIF, TIFF and GPS properties written into saved JPEGs, read back.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/image/Image.h"
#include "platform/image/Metadata.h"

namespace img {
namespace {

// Four pixels wide and two high, so a mix-up of width and height would show. The orientation given
// here is encoded into the file, where a later write of properties has to leave it alone.
std::vector<std::uint8_t> tinyJpeg(Orientation orientation = Orientation::Up) {
    return *encodeJPEG(Image::filled(4, 2, {10, 200, 10, 255}).withOrientation(orientation), 0.9);
}

PhotoProperties vordelProperties(std::optional<GpsProperties> gps) {
    PhotoProperties p;
    // The braces fill the members by position. Four of them are texts, so a new order in the
    // struct would still compile and put them under the wrong tags. The last, the time taken,
    // stays empty unless a test sets it.
    p.exif = {"Vordel", "1.7.9", "Vordel v 1.7.9", "Taken with Vordel photo app version 1.7.9.", std::nullopt};
    p.tiff = {"Vordel", "1.7.9", "[\"none\", \"monochamber\"]"};
    p.gps = gps;
    return p;
}

TEST(Metadata, WritesTheDictionariesAsTheirTags) {
    auto properties = vordelProperties(std::nullopt);
    const auto taken = std::chrono::system_clock::from_time_t(1700000000);
    properties.exif.dateTimeOriginal = taken;
    auto written = writePhotoProperties(tinyJpeg(), properties);
    ASSERT_TRUE(written);
    auto back = readPhotoProperties(*written);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->properties.tiff.make, "Vordel");
    EXPECT_EQ(back->properties.tiff.model, "1.7.9");
    EXPECT_EQ(back->properties.tiff.software, "[\"none\", \"monochamber\"]");
    EXPECT_EQ(back->properties.exif.description, "Vordel v 1.7.9");
    EXPECT_EQ(back->properties.exif.userComment, "Taken with Vordel photo app version 1.7.9.");
    EXPECT_EQ(back->userCommentCharset, "Ascii");
    EXPECT_EQ(back->tags.at("Exif.Photo.DateTimeOriginal"), exifDateText(taken));
    // Ten characters of date, a space and eight of time make up an EXIF date.
    EXPECT_EQ(exifDateText(taken).size(), 19u);
    EXPECT_FALSE(back->hasGpsBlock());

    auto image = decode(*written);
    ASSERT_TRUE(image) << "the picture still decodes";
    EXPECT_EQ(image->pixelWidth(), 4);
}

TEST(Metadata, KeepsTheOrientationTheEncoderWrote) {
    auto written = writePhotoProperties(tinyJpeg(Orientation::Right), vordelProperties(std::nullopt));
    ASSERT_TRUE(written);
    auto image = decode(*written);
    ASSERT_TRUE(image);
    // The orientation is itself an EXIF tag, so a write that replaced the whole block instead of
    // adding to it would lose it.
    EXPECT_EQ(image->orientation(), Orientation::Right);
}

TEST(Metadata, StoresSignedPositionsAsUnsignedDegreesWithReferences) {
    struct Case {
        double latitude, longitude;
        const char* latitudeRef;
        const char* longitudeRef;
    };
    // Zero counts as N and E, and the last case lies so close to whole degrees that both values
    // round up to them.
    for (const auto& [latitude, longitude, latitudeRef, longitudeRef] :
         {Case{-33.8688, 151.2093, "S", "E"}, Case{40.6892, -74.0445, "N", "W"}, Case{-22.951916, -43.210487, "S", "W"},
          Case{0.0, 0.0, "N", "E"}, Case{10.999999999, -179.9999999999, "N", "W"}}) {
        auto written = writePhotoProperties(tinyJpeg(), vordelProperties(GpsProperties{latitude, longitude}));
        ASSERT_TRUE(written);
        auto back = readPhotoProperties(*written);
        ASSERT_TRUE(back);
        ASSERT_TRUE(back->properties.gps) << latitude;
        // Seconds are stored in ten-thousandths. One such step is about 2.8e-8 degrees, so
        // rounding stays well inside this tolerance.
        EXPECT_NEAR(back->properties.gps->latitude, latitude, 1e-7);
        EXPECT_NEAR(back->properties.gps->longitude, longitude, 1e-7);
        EXPECT_EQ(back->tags.at("Exif.GPSInfo.GPSLatitudeRef"), latitudeRef);
        EXPECT_EQ(back->tags.at("Exif.GPSInfo.GPSLongitudeRef"), longitudeRef);
        const std::string degrees = back->tags.at("Exif.GPSInfo.GPSLatitude");
        EXPECT_EQ(degrees.find('-'), std::string::npos) << degrees;
    }
    // 10.999999999 degrees are 10 degrees, 59 minutes and 59.9999964 seconds. To ten-thousandths
    // that is 60 seconds, which has to carry through the minutes and give 11 degrees.
    auto rounded =
        readPhotoProperties(*writePhotoProperties(tinyJpeg(), vordelProperties(GpsProperties{10.999999999, 5})));
    EXPECT_EQ(rounded->tags.at("Exif.GPSInfo.GPSLatitude"), "11/1 0/1 0/10000") << "rounding carries into the degrees";
}

TEST(Metadata, WritesNoGpsBlockWithoutAPosition) {
    auto withGps = writePhotoProperties(tinyJpeg(), vordelProperties(GpsProperties{48.85, 2.35}));
    ASSERT_TRUE(withGps);
    ASSERT_TRUE(readPhotoProperties(*withGps)->hasGpsBlock());
    // Written again without a position, as the GPS setting off asks.
    auto without = writePhotoProperties(*withGps, vordelProperties(std::nullopt));
    ASSERT_TRUE(without);
    auto back = readPhotoProperties(*without);
    EXPECT_FALSE(back->hasGpsBlock());
    // This tag points to the GPS block, so it must go together with the block.
    EXPECT_FALSE(back->tags.contains("Exif.Image.GPSTag"));
    EXPECT_FALSE(back->properties.gps);

    // NaN is no position and 200 exceeds the 180 degrees of a longitude. The write still succeeds
    // and leaves out only the position.
    auto invalid = writePhotoProperties(tinyJpeg(), vordelProperties(GpsProperties{std::nan(""), 200}));
    ASSERT_TRUE(invalid);
    EXPECT_FALSE(readPhotoProperties(*invalid)->hasGpsBlock());
}

TEST(Metadata, RefusesDataThatIsNoJpeg) {
    const auto png = *encodePNG(Image::filled(2, 2, {0, 0, 0, 255}));
    EXPECT_FALSE(writePhotoProperties(png, vordelProperties(std::nullopt)));
    // Begins as a JPEG does but ends inside its Exif segment, so a look at the first bytes alone
    // would not refuse it.
    const std::vector<std::uint8_t> broken{0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x40, 'E', 'x', 'i', 'f'};
    EXPECT_FALSE(writePhotoProperties(broken, vordelProperties(std::nullopt)));
    EXPECT_FALSE(writePhotoProperties({}, vordelProperties(std::nullopt)));
    EXPECT_FALSE(readPhotoProperties(png));
}

}  // namespace
}  // namespace img
