/*
 * Checks how an image's stored bitmap, orientation and scale combine into its displayed size and
 * its upright pixels. The small tests use the 3 x 2 labelled picture, and one table of expected
 * grids judges both upright() and displayedToStored(). The large test then takes
 * displayedToStored() as its reference, so a failure there means little until the map's own test
 * passes. The last tests cover refused pixels and replaced scales.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/image/Image.h"
#include "tests/image/ImageFixtures.h"

using img::Image;
using img::Orientation;

TEST(Image, OrientationsMapToExifNumbersAndBack) {
    // The round trip also shows that the eight numbers give eight different orientations; 0 and 9,
    // just outside the range, fall back to Up.
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(img::exifOrientation(img::orientationFromExif(n)), n);
    EXPECT_EQ(img::orientationFromExif(0), Orientation::Up);
    EXPECT_EQ(img::orientationFromExif(9), Orientation::Up);
}

TEST(Image, SizeIsTheOrientedBitmapOverTheScale) {
    Image up = imgtest::labelledImage(Orientation::Up, 2.0);
    // 3 x 2 pixels at scale 2 give 1.5 x 1; Right swaps the sides only in size(), not in
    // pixelWidth().
    EXPECT_EQ(up.size(), (img::Size{1.5, 1.0}));
    Image right = up.withOrientation(Orientation::Right);
    EXPECT_EQ(right.size(), (img::Size{1.0, 1.5}));
    EXPECT_EQ(right.pixelWidth(), 3);  // the stored bitmap is untouched
    EXPECT_EQ(right.bitmap(), up.bitmap());
    EXPECT_EQ(Image().size(), (img::Size{0, 0}));
}

TEST(Image, UprightTransposesPixelsExactlyForEveryOrientation) {
    for (const auto& [orientation, displayed] : imgtest::orientedLabels()) {
        SCOPED_TRACE(img::exifOrientation(orientation));
        Image upright = imgtest::labelledImage(orientation, 3.0).upright();
        EXPECT_EQ(upright.orientation(), Orientation::Up);
        EXPECT_EQ(upright.scale(), 3.0);
        EXPECT_EQ(imgtest::labels(upright), displayed);
        // The exact colours survive (no resampling).
        EXPECT_EQ(upright.pixel(0, 0), imgtest::labelPixel(displayed[0][0]));
    }
}

// A picture large enough to be turned on the workers, of a width and height
// that are no multiple of the copy's tiles: every pixel lands where the
// displayed-to-stored map of its centre says, for every orientation.
TEST(Image, UprightOfALargePictureMovesEveryPixelWhereTheMapSays) {
    img::ensureVips();
    constexpr int w = 517, h = 389;
    img::PixelBytes rgba(std::size_t(w) * h * 4);
    // The product is taken before the shift, so neighbouring bytes differ and a misplaced pixel
    // shows.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = std::uint8_t(i * 2654435761u >> 13);
    const Image stored = Image::fromRGBA(w, h, std::move(rgba));
    for (int exif = 1; exif <= 8; ++exif) {
        const Orientation orientation = img::orientationFromExif(exif);
        SCOPED_TRACE(exif);
        const Image upright = stored.withOrientation(orientation).upright();
        const img::OrientationMap m = img::displayedToStored(orientation, w, h);
        // Only the area is compared, because four of the orientations swap width and height.
        ASSERT_EQ(upright.pixelWidth() * upright.pixelHeight(), w * h);
        int wrong = 0;
        for (int Y = 0; Y < upright.pixelHeight(); ++Y)
            for (int X = 0; X < upright.pixelWidth(); ++X) {
                // Centres keep mirrored axes in range: column 0 mirrored lands at w - 0.5, which
                // floors to w - 1, where a corner would give w.
                const int x = int(std::floor(m.a * (X + 0.5) + m.c * (Y + 0.5) + m.tx));
                const int y = int(std::floor(m.b * (X + 0.5) + m.d * (Y + 0.5) + m.ty));
                // Counted, so that a wrong turn reports one failure instead of up to 201113.
                wrong += !(upright.pixel(X, Y) == stored.pixel(x, y));
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Image, UprightOfAnUpImageSharesItsBitmap) {
    Image up = imgtest::labelledImage();
    EXPECT_EQ(img::orientedUpright(up).bitmap(), up.bitmap());
}

TEST(Image, DisplayedToStoredMapsPixelCentresOntoPixelCentres) {
    for (const auto& [orientation, displayed] : imgtest::orientedLabels()) {
        SCOPED_TRACE(img::exifOrientation(orientation));
        img::OrientationMap m = img::displayedToStored(orientation, 3, 2);
        for (int Y = 0; Y < int(displayed.size()); ++Y)
            for (int X = 0; X < int(displayed[0].size()); ++X) {
                double x = m.a * (X + 0.5) + m.c * (Y + 0.5) + m.tx;
                double y = m.b * (X + 0.5) + m.d * (Y + 0.5) + m.ty;
                // For Right, displayed (0, 0) maps to the stored centre (0.5, 1.5), so 1 * 3 + 0 =
                // label 3.
                EXPECT_EQ(int(y - 0.5) * 3 + int(x - 0.5), displayed[Y][X]);
            }
    }
}

TEST(Image, MalformedPixelsOrSizesGiveNoBitmap) {
    fnd::LogCapture log;
    // 2 x 2 pixels need 16 bytes; this is one short.
    EXPECT_FALSE(Image::fromRGBA(2, 2, img::PixelBytes(15, 0)));
    EXPECT_FALSE(Image::fromRGBA(-1, 2, {}));
    EXPECT_FALSE(Image::filled(0, 5, {1, 2, 3, 4}));
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(Image::filled(2, 1, {1, 2, 3, 4}).pixel(1, 0), (img::Pixel{1, 2, 3, 4}));
}

// size() divides by the scale, so a zero or negative one would give no usable size.
TEST(Image, NonPositiveScaleBecomesOne) {
    fnd::LogCapture log;
    EXPECT_EQ(imgtest::labelledImage(Orientation::Up, 0.0).scale(), 1.0);
    EXPECT_EQ(imgtest::labelledImage(Orientation::Up, -2.0).scale(), 1.0);
}
