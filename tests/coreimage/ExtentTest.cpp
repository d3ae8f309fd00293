// Where images lie: extents of two-image filters, blurs, crops and transforms,
// and the y-up coordinate system against the bitmaps' top-down rows.

#include "tests/coreimage/Fixtures.h"

using namespace citest;

namespace {

const img::Pixel kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kClear{0, 0, 0, 0};

}  // namespace

TEST(Extents, TwoImagesCoverTheirUnionFromTheBottomLeft) {
    // A 4x2 source over a 2x4 backdrop: 4x4, both anchored at the origin, which
    // is the bottom left, so the wide source fills the bitmap's bottom two rows
    // and the tall backdrop its left two columns.
    auto f = ci::Filter::named("CILightenBlendMode", {{"inputImage", ciImage(filled(4, 2, kRed))},
                                                      {"inputBackgroundImage", ciImage(filled(2, 4, kBlue))}});
    auto out = f.outputImage();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->extent(), cg::Rect(0, 0, 4, 4));
    img::Image bitmap = rendered(*out);
    ASSERT_EQ(bitmap.pixelWidth(), 4);
    ASSERT_EQ(bitmap.pixelHeight(), 4);
    img::Pixel both{255, 0, 255, 255};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            bool inSource = y >= 2, inBackdrop = x < 2;
            img::Pixel expected = inSource && inBackdrop ? both : inSource ? kRed : inBackdrop ? kBlue : kClear;
            EXPECT_TRUE(pixelNear(bitmap.pixel(x, y), expected, 0)) << x << ", " << y;
        }
}

TEST(Extents, BitmapRowsRunTopDownWhileFilterCoordinatesRunUp) {
    // Top row red, bottom row blue: the bottom row lies at y = 0.
    auto image = ciImage(imageOf(1, 2, {kRed, kBlue}));
    EXPECT_TRUE(pixelNear(ci::Context().render(image, cg::Rect(0, 0, 1, 1))->pixel(0, 0), kBlue, 0));
    EXPECT_TRUE(pixelNear(ci::Context().render(image, cg::Rect(0, 1, 1, 1))->pixel(0, 0), kRed, 0));
    // A render rect reaching past the image is transparent there and keeps its size.
    auto wider = ci::Context().render(image, cg::Rect(-1, 0, 2.5, 2));
    ASSERT_TRUE(wider);
    EXPECT_EQ(wider->pixelWidth(), 3);
    EXPECT_TRUE(pixelNear(wider->pixel(0, 0), kClear, 0));
    EXPECT_TRUE(pixelNear(wider->pixel(1, 0), kRed, 0));
    EXPECT_TRUE(pixelNear(wider->pixel(2, 1), kClear, 0));
}

TEST(Extents, BlursGrowByTheirReach) {
    auto image = ciImage(filled(4, 4, kRed));
    struct Case {
        const char* filter;
        double radius;
        cg::Rect extent;
    };
    for (const Case& c :
         {Case{"CIGaussianBlur", 2, cg::Rect(-6, -6, 16, 16)},
          Case{"CIGaussianBlur", 300, cg::Rect(-900, -900, 1804, 1804)},
          Case{"CIGaussianBlur", 0, cg::Rect(0, 0, 4, 4)}, Case{"CIDiscBlur", 3, cg::Rect(-3, -3, 10, 10)}}) {
        auto out = ci::Filter::named(c.filter, {{"inputImage", image}, {"inputRadius", c.radius}}).outputImage();
        ASSERT_TRUE(out) << c.filter;
        EXPECT_EQ(out->extent(), c.extent) << c.filter << " " << c.radius;
    }
    // Point filters keep the extent.
    auto controls = ci::Filter::named("CIColorControls", {{"inputImage", image}}).outputImage();
    EXPECT_EQ(controls->extent(), image.extent());
}

TEST(Extents, CropsAndTransformsMoveTheExtent) {
    auto image = ciImage(imageOf(2, 2, {kRed, kBlue, kBlue, kRed}));
    EXPECT_EQ(image.croppedTo(cg::Rect(1, 0, 5, 5)).extent(), cg::Rect(1, 0, 1, 2));
    EXPECT_EQ(image.translated(3, -1).extent(), cg::Rect(3, -1, 2, 2));
    EXPECT_EQ(image.scaled(2, 3).extent(), cg::Rect(0, 0, 4, 6));

    // A whole-pixel move keeps the pixels as they are.
    img::Image moved = rendered(image.translated(5, 7));
    EXPECT_TRUE(pixelNear(moved.pixel(0, 0), kRed, 0));
    EXPECT_TRUE(pixelNear(moved.pixel(1, 0), kBlue, 0));

    // Doubling a constant-coloured image keeps its colour inside.
    img::Image doubled = rendered(ciImage(filled(2, 2, kBlue)).scaled(2, 2));
    ASSERT_EQ(doubled.pixelWidth(), 4);
    EXPECT_TRUE(pixelNear(doubled.pixel(1, 1), kBlue, 0));
    EXPECT_TRUE(pixelNear(doubled.pixel(2, 2), kBlue, 0));
}

TEST(Extents, InfiniteImagesNeedARect) {
    auto colour = ci::Image::constantColor({0, 1, 0, 1});
    EXPECT_TRUE(colour.isInfinite());
    EXPECT_FALSE(ci::Context().render(colour));
    auto patch = ci::Context().render(colour, cg::Rect(-10, 5, 3, 2));
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->pixelWidth(), 3);
    EXPECT_TRUE(pixelNear(patch->pixel(2, 1), {0, 255, 0, 255}, 0));
    // Blurring a colour without bounds leaves it as it is, still without bounds.
    auto blurred = ci::Filter::named("CIGaussianBlur", {{"inputImage", colour}, {"inputRadius", 8}}).outputImage();
    ASSERT_TRUE(blurred);
    EXPECT_TRUE(blurred->isInfinite());
    EXPECT_TRUE(pixelNear(ci::Context().render(*blurred, cg::Rect(0, 0, 2, 2))->pixel(1, 1), {0, 255, 0, 255}, 1));
    auto cropped = colour.croppedTo(cg::Rect(0, 0, 2, 2));
    EXPECT_FALSE(cropped.isInfinite());
    EXPECT_EQ(rendered(cropped).pixelWidth(), 2);
}

TEST(Extents, OrientationIsAppliedOnlyWhenAsked) {
    // Stored 2x1 (red, blue), tagged as turned a quarter to the right.
    auto stored = imageOf(2, 1, {kRed, kBlue}).withOrientation(img::Orientation::Right);
    EXPECT_EQ(ci::Image::fromImage(stored)->extent(), cg::Rect(0, 0, 2, 1));
    auto upright = ci::Image::fromImage(stored, true);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->extent(), cg::Rect(0, 0, 1, 2));
    // Turned clockwise, the left pixel goes on top.
    img::Image out = rendered(*upright);
    EXPECT_TRUE(pixelNear(out.pixel(0, 0), kRed, 0));
    EXPECT_TRUE(pixelNear(out.pixel(0, 1), kBlue, 0));
    EXPECT_FALSE(ci::Image::fromImage(img::Image()));
}

TEST(Extents, EveryOrientationMatchesTheImageLayer) {
    auto stored = imageOf(3, 2, {kRed, kBlue, kClear, {0, 255, 0, 255}, {9, 9, 9, 255}, {200, 100, 0, 255}});
    for (int exif = 1; exif <= 8; ++exif) {
        auto tagged = stored.withOrientation(img::orientationFromExif(exif));
        img::Image ours = rendered(*ci::Image::fromImage(tagged, true));
        img::Image reference = tagged.upright();
        ASSERT_EQ(ours.pixelWidth(), reference.pixelWidth()) << exif;
        ASSERT_EQ(ours.pixelHeight(), reference.pixelHeight()) << exif;
        for (int y = 0; y < ours.pixelHeight(); ++y)
            for (int x = 0; x < ours.pixelWidth(); ++x)
                EXPECT_EQ(ours.pixel(x, y), reference.pixel(x, y))
                    << "orientation " << exif << " at " << x << ", " << y;
    }
}

TEST(Rendering, ReleasesTheBitmapsItReadOnceDone) {
    std::weak_ptr<const img::Bitmap> watched;
    {
        auto picture = filled(8, 8, {10, 20, 30, 255});
        watched = picture.bitmap();
        auto blurred = ci::Filter::named("CIGaussianBlur", {{"inputImage", ciImage(picture)}, {"inputRadius", 6}});
        auto blend = ci::Filter::named("CISoftLightBlendMode", {{"inputImage", *blurred.outputImage()},
                                                                {"inputBackgroundImage", ciImage(picture)}});
        rendered(*blend.outputImage());
    }
    EXPECT_TRUE(watched.expired());
}
