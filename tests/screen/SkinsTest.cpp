// Skins applied and removed: a known skin, an unknown one, "none", and a skin
// whose corner picture is missing.

#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "platform/foundation/Log.h"

namespace screentest {
namespace {

std::string imageOf(const nlohmann::json& t, const std::string& name) {
    const nlohmann::json* entry = findNamed(t, name);
    return entry ? entry->value("image", std::string()) : std::string("(no view)");
}

TEST_F(ScreenTest, AKnownSkinDressesTheScreenAndInsetsThePreview) {
    app::ViewController& c = built(kPhone);
    c.currentCameraPresetNumber = 1;
    c.applyViCaSkin("monique_m3");
    EXPECT_EQ(c.skinName, "monique_m3");
    EXPECT_EQ(defaults().stringForKey("currentUISkin_1"), "monique_m3");
    EXPECT_FALSE(defaults().hasKey("currentUISkin_preset2"));
    const nlohmann::json t = tree();
    EXPECT_EQ(imageOf(t, "cameraTriggerButton"), "vicas/monique_m3/trigger.png");
    EXPECT_EQ(imageOf(t, "cameraViewfinderSkinImage"), "vicas/monique_m3/back.jpg");
    EXPECT_EQ(imageOf(t, "viewfinderSkinUnderneathImage"), "vicas/monique_m3/underneath.jpg");
    EXPECT_EQ(imageOf(t, "viewfinderSkinLB"), "vicas/monique_m3/viewfinder/lb.png");
    // The preview and the underneath picture 5 points inside the frame view.
    EXPECT_TRUE(sameRect(rectOf(findNamed(t, "cameraLivePreviewLayer")->at("screen")), {5, 167, 380, 510}));
    EXPECT_TRUE(sameRect(rectOf(findNamed(t, "viewfinderSkinUnderneathImage")->at("screen")), {5, 167, 380, 510}));
    EXPECT_TRUE(sameRect(c.imageRatioGuideView->frame(), {5, 167, 380, 510}));
    // The thumb: the skin's picture at m / 2.5 square.
    const img::Image thumb = c.variatorSlider->thumbImage(ui::ControlState::Normal);
    ASSERT_TRUE(thumb.hasBitmap());
    EXPECT_DOUBLE_EQ(thumb.size().width, 39);
    EXPECT_DOUBLE_EQ(thumb.size().height, 39);
}

TEST_F(ScreenTest, NoneIsStoredAsNoneAndShowsTheDefaultSkin) {
    app::ViewController& c = built(kPhone);
    c.applyViCaSkin("monique_m3");
    c.applyViCaSkin("none");
    EXPECT_EQ(c.skinName, "vordel");
    EXPECT_EQ(defaults().stringForKey("currentUISkin_0"), "none");
    EXPECT_EQ(imageOf(tree(), "cameraViewfinderSkinImage"), "vicas/vordel/back.jpg");
    EXPECT_FALSE(c.variatorSlider->thumbImage(ui::ControlState::Normal).hasBitmap());
}

TEST_F(ScreenTest, AnUnknownSkinIsStoredAndShowsNothingOfItsOwn) {
    app::ViewController& c = built(kPhone);
    const std::array<ui::Rect, 2> before = {c.viewfinderSkinTB->frame(), c.viewfinderSkinBRC->frame()};
    fnd::LogCapture log;
    c.applyViCaSkin("no_such_skin");
    EXPECT_EQ(c.skinName, "no_such_skin");
    EXPECT_EQ(defaults().stringForKey("currentUISkin_0"), "no_such_skin");
    EXPECT_FALSE(c.cameraViewfinderSkinImage->hasImage());
    EXPECT_FALSE(c.viewfinderSkinTLC->hasImage());
    EXPECT_FALSE(c.cameraTriggerButton->currentImage().hasBitmap());
    // Its corners are missing too: the frame keeps its layout.
    EXPECT_EQ(c.viewfinderSkinTB->frame(), before[0]);
    EXPECT_EQ(c.viewfinderSkinBRC->frame(), before[1]);
    EXPECT_EQ(log.count("a skin corner picture is missing: the viewfinder frame keeps its layout"), 1u);
    // A name that leaves the bundle reads nothing outside it.
    c.applyViCaSkin("../../etc");
    EXPECT_FALSE(c.cameraViewfinderSkinImage->hasImage());
}

// A bundle holding the default skin and a copy of it without its top-right corner.
fs::path bundleWithPartialSkin(const fs::path& home) {
    const fs::path bundle = home / "bundle";
    fs::create_directories(bundle / "vicas");
    fs::copy(fs::path(VORDEL_BUNDLE_DIR) / "vicas" / "vordel", bundle / "vicas" / "vordel",
             fs::copy_options::recursive);
    fs::copy(fs::path(VORDEL_BUNDLE_DIR) / "vicas" / "vordel", bundle / "vicas" / "partial",
             fs::copy_options::recursive);
    fs::remove(bundle / "vicas" / "partial" / "viewfinder" / "trc.png");
    return bundle;
}

TEST_F(ScreenTest, AMissingCornerKeepsThePreviousFrameLayout) {
    app::ViewController& c = built(kPhone, bundleWithPartialSkin(home()));
    std::vector<ui::Rect> before;
    for (const auto& piece : c.viewfinderSkinImage->subviews()) before.push_back(piece->frame());
    fnd::LogCapture log;
    c.applyViCaSkin("partial");
    std::vector<ui::Rect> after;
    for (const auto& piece : c.viewfinderSkinImage->subviews()) after.push_back(piece->frame());
    EXPECT_EQ(after, before);
    EXPECT_EQ(log.count("a skin corner picture is missing: the viewfinder frame keeps its layout"), 1u);
    // The pictures that exist are shown; the missing one leaves its piece empty.
    EXPECT_EQ(c.viewfinderSkinTLC->imageName(), "vicas/partial/viewfinder/tlc.png");
    EXPECT_FALSE(c.viewfinderSkinTRC->hasImage());
    // The other pictures of the bundle are missing: their views stay empty, nothing fails.
    EXPECT_FALSE(c.cameraViewfinderTitleOnSkinImage->hasImage());
}

}  // namespace
}  // namespace screentest
