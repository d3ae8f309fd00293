// Screenshots of the dressed camera screen of a phone and a tablet, written to
// the test's output folder and checked by the tree description and by the
// mean colours of large areas (never by text).

#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "platform/image/Image.h"
#include "platform/ui/Render.h"

namespace screentest {
namespace {

struct Mean {
    double r = 0, g = 0, b = 0;
    double luminance() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
};

// The mean colour of a rectangle of a bitmap (in its pixels).
Mean meanOf(const img::Image& image, double x0, double y0, double x1, double y1) {
    Mean m;
    int n = 0;
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
        for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) {
            const img::Pixel p = image.pixel(x, y);
            m.r += p.r, m.g += p.g, m.b += p.b, ++n;
        }
    if (n) m.r /= n, m.g /= n, m.b /= n;
    return m;
}

::testing::AssertionResult similar(const Mean& a, const Mean& b, double tolerance) {
    if (std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ") against (" << b.r << ", "
                                         << b.g << ", " << b.b << ")";
}

img::Image picture(const std::string& name) {
    std::optional<img::Image> image = img::decodeFile((fs::path(VORDEL_BUNDLE_DIR) / name).string());
    EXPECT_TRUE(image) << name;
    return image ? *image : img::Image();
}

fs::path outputFolder() {
    fs::path folder = VORDEL_TEST_OUTPUT_DIR;
    fs::create_directories(folder);
    return folder;
}

TEST_F(ScreenTest, PhoneScreenshotWithASkin) {
    app::ViewController& c = built(kPhone);
    c.applyViCaSkin("monique_m3");
    const img::Image shot = ui::renderView(*c.view, 2.0);
    ASSERT_EQ(shot.pixelWidth(), 780);
    ASSERT_EQ(shot.pixelHeight(), 1688);
    EXPECT_TRUE(ui::writePNG(shot, outputFolder() / "phone_monique_m3.png"));

    const nlohmann::json t = tree();
    EXPECT_EQ(findNamed(t, "cameraViewfinderSkinImage")->at("image"), "vicas/monique_m3/back.jpg");
    EXPECT_EQ(findNamed(t, "viewfinderSkinUnderneathImage")->at("image"), "vicas/monique_m3/underneath.jpg");

    // The top of the screen shows the skin's background stretched over the screen,
    // under the first layout's mask of the whole screen outside the capture rectangle
    // (black at 0.8) until the first refresh of the guides.
    const img::Image back = picture("vicas/monique_m3/back.jpg");
    const double sx = back.pixelWidth() / 390.0, sy = back.pixelHeight() / 844.0;
    Mean dimmed = meanOf(back, 0, 0, 390 * sx, 30 * sy);
    dimmed.r *= 0.2, dimmed.g *= 0.2, dimmed.b *= 0.2;
    EXPECT_TRUE(similar(meanOf(shot, 0, 0, 780, 60), dimmed, 4));
    // The middle of the viewfinder shows the underneath picture, stretched over the inset preview.
    const img::Image under = picture("vicas/monique_m3/underneath.jpg");
    const double ux = under.pixelWidth() / 380.0, uy = under.pixelHeight() / 510.0;
    EXPECT_TRUE(similar(meanOf(shot, 2 * 100, 2 * 250, 2 * 290, 2 * 450),
                        meanOf(under, 95 * ux, 83 * uy, 285 * ux, 283 * uy), 6));
}

TEST_F(ScreenTest, PhoneMaskDarkensTheBandsOutsideTheCaptureRatio) {
    app::ViewController& c = built(kPhone);
    c.applyViCaSkin("monique_m3");
    const img::Image open = ui::renderView(*c.view, 1.0);
    c.cameraCaptureWidthHeightRatio[0] = 1.0;
    c.updateViewfinderRatioGuides();
    const img::Image masked = ui::renderView(*c.view, 1.0);
    // Above the square (162 to 227) the black mask at 0.8 leaves a fifth of the light.
    const double band = meanOf(masked, 40, 190, 350, 222).luminance() / meanOf(open, 40, 190, 350, 222).luminance();
    EXPECT_NEAR(band, 0.2, 0.05);
    // Inside the square nothing changes.
    EXPECT_TRUE(similar(meanOf(masked, 120, 330, 270, 420), meanOf(open, 120, 330, 270, 420), 1));
}

TEST_F(ScreenTest, TabletScreenshotWithASkin) {
    app::ViewController& c = built(kTablet);
    c.applyViCaSkin("paula_laurel");
    const img::Image shot = ui::renderView(*c.view, 1.0);
    ASSERT_EQ(shot.pixelWidth(), 768);
    ASSERT_EQ(shot.pixelHeight(), 1024);
    EXPECT_TRUE(ui::writePNG(shot, outputFolder() / "tablet_paula_laurel.png"));

    const nlohmann::json t = tree();
    EXPECT_EQ(findNamed(t, "cameraTriggerButton")->at("image"), "vicas/paula_laurel/trigger.png");
    EXPECT_TRUE(sameRect(rectOf(findNamed(t, "cameraLivePreviewLayer")->at("screen")), {5, 5, 758, 1014}));
    // The underneath picture fills the viewfinder over the whole screen, 5 points in.
    const img::Image under = picture("vicas/paula_laurel/underneath.jpg");
    const double ux = under.pixelWidth() / 758.0, uy = under.pixelHeight() / 1014.0;
    EXPECT_TRUE(similar(meanOf(shot, 150, 300, 618, 550), meanOf(under, 145 * ux, 295 * uy, 613 * ux, 545 * uy), 6));
    // The left frame bar covers the left edge with the skin's picture.
    const img::Image bar = picture("vicas/paula_laurel/viewfinder/lb.png");
    const ui::Rect lb = c.viewfinderSkinLB->frame();
    const double bx = bar.pixelWidth() / lb.width(), by = bar.pixelHeight() / lb.height();
    const Mean drawn = meanOf(shot, 5, lb.y() + 100, 35, lb.y() + 400);
    const Mean source = meanOf(bar, 5 * bx, 100 * by, 35 * bx, 400 * by);
    EXPECT_TRUE(similar(drawn, source, 12));
}

}  // namespace
}  // namespace screentest
