// The pure rules of the output: crops, turns, margins, the multi strip, the
// preview size and where each kind of photo goes.

#include <cmath>

#include <gtest/gtest.h>

#include "capture/MultiPhotoRules.h"
#include "capture/OutputPassRules.h"
#include "capture/OutputRouting.h"

namespace capture {
namespace {

// The displayed size after a crop of a sensor-frame capture (bitmap H x W).
cg::Size croppedDisplayedSize(double W, double H, double c, double n) {
    // Clips the crop to the bitmap and swaps the axes, because the bitmap lies on its side: its
    // width is H and its height is W, so the displayed width is the clipped bitmap height. With W
    // 3024, H 4032 and c 1, the crop {504, 0, 3024, 4032} gives min(3024, 3528) = 3024 and
    // min(4032, 3024) = 3024, a square.
    const PixelRect r = captureRatioCrop(W, H, c, n);
    const double bitmapWidth = std::min(r.width, H - r.x), bitmapHeight = std::min(r.height, W - r.y);
    return {bitmapHeight, bitmapWidth};
}

TEST(OutputPassRules, CropToTheCaptureRatio) {
    const double n = 4032.0 / 3024.0;
    struct Case {
        double c;
        cg::Size displayed;
    };
    // A ratio above n (1.3333) keeps the long side and narrows the short one: 4032 / 2 = 2016. A
    // ratio below n keeps the short side and cuts the long one: 1.33 gives 3024 * 1.33 = 4021.92.
    // The ratio n itself leaves the full picture.
    for (const Case& k :
         {Case{2, {2016, 4032}}, Case{1, {3024, 3024}}, Case{n, {3024, 4032}}, Case{1.33, {3024, 4032 * 1.33 / n}}}) {
        SCOPED_TRACE(k.c);
        const cg::Size s = croppedDisplayedSize(3024, 4032, k.c, n);
        EXPECT_NEAR(s.width, k.displayed.width, 1e-6);
        EXPECT_NEAR(s.height, k.displayed.height, 1e-6);
    }
    // The offset is (4032 - 3024) / 2 = 504. The height of 4032 is more than the 3024 rows of the
    // bitmap, which is why the helper above clips before it compares.
    EXPECT_EQ(captureRatioCrop(3024, 4032, 1, n), (PixelRect{504, 0, 3024, 4032})) << "centred";
}

TEST(OutputPassRules, UprightTurnByHowTheDeviceIsHeld) {
    using O = dev::DeviceOrientation;
    // The angles are compared exactly, as floats. h is one float step below pi rounded to a float,
    // and q is half of h, so a turn computed from a more precise pi would fail here.
    const float q = 1.5707963f, h = 3.1415925f;
    const double c = 1.5;
    struct Case {
        O held;
        float back, front;
        double ratio;
    };
    // The front camera turns by the opposite sign of the back one. The working ratio is 1 / 1.5
    // when held upright or unknown and 1.5 in landscape; the size {30, 40} has no influence, or
    // 0.75 would show up.
    for (const Case& k :
         {Case{O::Portrait, 0, 0, 1 / c}, Case{O::PortraitUpsideDown, h, -h, 1 / c}, Case{O::LandscapeLeft, -q, q, c},
          Case{O::LandscapeRight, q, -q, c}, Case{O::Unknown, 0, 0, 1 / c}}) {
        SCOPED_TRACE(static_cast<int>(k.held));
        EXPECT_EQ(uprightTurn(k.held, false, c, {30, 40}).angle, k.back);
        EXPECT_EQ(uprightTurn(k.held, true, c, {30, 40}).angle, k.front);
        EXPECT_DOUBLE_EQ(uprightTurn(k.held, false, c, {30, 40}).workingRatio, k.ratio);
    }
    // Face up or down: redrawn upright, the ratio is the picture's own shape.
    for (O held : {O::FaceUp, O::FaceDown}) {
        EXPECT_EQ(uprightTurn(held, false, c, {3000, 4000}).angle, 0.0f);
        EXPECT_DOUBLE_EQ(uprightTurn(held, true, c, {3000, 4000}).workingRatio, 0.75);
    }
}

TEST(OutputPassRules, WhiteMarginsBringTheRatioIntoTheRange) {
    // 0.75 lies below 0.8, so the canvas widens to 4000 * 0.8 = 3200 and the photo sits (3200 -
    // 3000) / 2 = 100 from the left. The width is compared loosely because 0.8f is not exactly
    // 0.8.
    auto m = whiteMargins(0.75, 0.8f, 1.91f, {3000, 4000});
    ASSERT_TRUE(m);
    EXPECT_NEAR(m->canvas.width, 3200, 1e-3);
    EXPECT_EQ(m->canvas.height, 4000);
    EXPECT_NEAR(m->origin.x, 100, 1e-3);
    EXPECT_EQ(m->origin.y, 0);

    // Equal bounds of 1 force a square. The ratio is too wide, so the height grows to 4500 and the
    // photo starts at (4500 - 3000) / 2 = 750.
    m = whiteMargins(1.5, 1.0f, 1.0f, {4500, 3000});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->canvas, (cg::Size{4500, 4500}));
    EXPECT_EQ(m->origin, (cg::Point{0, 750}));

    m = whiteMargins(2.08, 0.8f, 1.91f, {2080, 1000});
    ASSERT_TRUE(m);
    EXPECT_DOUBLE_EQ(m->canvas.height, 2080 / static_cast<double>(1.91f)) << "the bound as a 32-bit float";

    EXPECT_FALSE(whiteMargins(0.75, 0, 0, {3000, 4000})) << "a 0 bound: no change";
    // One zero bound is enough to switch the margins off. Without that rule 0.75 would count as
    // above the upper bound of 0, and the canvas height would divide by zero.
    EXPECT_FALSE(whiteMargins(0.75, 0.5f, 0, {3000, 4000}));
    EXPECT_FALSE(whiteMargins(1.2, 0.8f, 1.91f, {3000, 4000})) << "inside the range";
    // The decision uses the working ratio, the canvas the photo's size.
    m = whiteMargins(0.5, 0.8f, 1.91f, {1000, 1000});
    ASSERT_TRUE(m);
    EXPECT_NEAR(m->canvas.width, 800, 1e-3);
}

TEST(OutputPassRules, TheMultiStripOfMixedPortraitAndLandscapePhotos) {
    struct Case {
        std::vector<cg::Size> photos;
        double maxHeight, totalWidth;
    };
    // Photos are scaled to the tallest one, then set side by side: 4032 x 3024 becomes 5376 wide
    // at height 4032, and 5376 + 3024 = 8400. In the second case the taller photo comes last, so
    // the width gathered so far has to be rescaled from 4032 to 5376 before 3024 is added.
    for (const Case& k :
         {Case{{{3024, 4032}, {4032, 3024}}, 4032, 8400}, Case{{{4032, 3024}, {3024, 4032}}, 4032, 8400},
          Case{{{100, 50}}, 50, 100}, Case{{{100, 50}, {100, 100}, {30, 100}}, 100, 330},
          Case{{{10, 30}, {11, 20}}, 30, 10 + 17}}) {  // 16.5 rounds away from zero
        // Both values are running totals that addToMultiStrip updates in place, so they start at
        // zero for each strip.
        double maxHeight = 0, totalWidth = 0;
        for (const cg::Size& p : k.photos) addToMultiStrip(maxHeight, totalWidth, p.width, p.height);
        EXPECT_EQ(maxHeight, k.maxHeight);
        EXPECT_EQ(totalWidth, k.totalWidth);
    }
    // The single widths must add up to the total gathered above, 3024 + 5376 = 8400, and must
    // round 16.5 to 17 in the same way, or the photos would not fill the strip.
    EXPECT_EQ(multiStripWidths({{3024, 4032}, {4032, 3024}}, 4032), (std::vector<double>{3024, 5376}));
    EXPECT_EQ(multiStripWidths({{11, 20}}, 30), (std::vector<double>{17}));
}

TEST(OutputPassRules, PreviewSize) {
    // The longer side is brought to the button width and the other follows: 4032 * 60 / 8400 =
    // 28.8.
    EXPECT_EQ(previewSize({8400, 4032}, 60), (cg::Size{60, 28.8}));
    EXPECT_EQ(previewSize({4032, 8400}, 60), (cg::Size{28.8, 60}));
    EXPECT_EQ(previewSize({60, 20}, 60), (cg::Size{60, 20})) << "f is 1";
    EXPECT_EQ(previewSize({600, 200}, 0), (cg::Size{600, 200})) << "no button width";
}

TEST(OutputRouting, EveryOutputKind) {
    struct Case {
        const char* format;
        SeparatePhotoRoute route;
    };
    // Only "png" gets the plain image. Unknown names and the empty one fall through to JPEG with
    // metadata, so a new format needs its own case to be routed differently.
    for (const Case& k :
         {Case{"png", SeparatePhotoRoute::PlainImage}, Case{"jpg max", SeparatePhotoRoute::JpegWithMetadata},
          Case{"jpg med", SeparatePhotoRoute::JpegWithMetadata}, Case{"jpg low", SeparatePhotoRoute::JpegWithMetadata},
          Case{"jpg min", SeparatePhotoRoute::JpegWithMetadata}, Case{"tiff", SeparatePhotoRoute::JpegWithMetadata},
          Case{"", SeparatePhotoRoute::JpegWithMetadata}})
        EXPECT_EQ(separatePhotoRoute(k.format), k.route) << k.format;
    // The count picks the album: one, two, and three or more.
    EXPECT_STREQ(multiPhotoAlbum(1), "Vordel separate");
    EXPECT_STREQ(multiPhotoAlbum(2), "Vordel dualphotos");
    EXPECT_STREQ(multiPhotoAlbum(3), "Vordel multiphotos");
    EXPECT_STREQ(multiPhotoAlbum(5), "Vordel multiphotos");

    const std::vector<std::string> kinds{"multi", "separate"};
    // States belong to kinds by position, so "separate" reads the second state. In the last check
    // the list has one entry, and the missing second one counts as off.
    EXPECT_TRUE(outputKindIsOn(kinds, {std::string("off"), std::string("on")}, "separate"));
    EXPECT_FALSE(outputKindIsOn(kinds, {std::string("off"), std::string("on")}, "multi"));
    EXPECT_FALSE(outputKindIsOn(kinds, {std::string("on")}, "separate")) << "no state: off";
}

}  // namespace
}  // namespace capture
