// With a camera: the viewfinder laid out from the preview lens's format, and
// the preview layer showing the rig's preview frames.

#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "platform/camera/CaptureDevice.h"
#include "platform/camera/VirtualRig.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Render.h"

namespace screentest {
namespace {

class LivePreviewTest : public ScreenTest {
protected:
    ~LivePreviewTest() override { av::setCaptureBackend(nullptr); }

    // The standard rig over the bundle's stills: discovered, the preview lens attached, the session running.
    app::ViewController& withRig(
        av::RigConfiguration configuration = av::RigConfiguration::standard(VORDEL_BUNDLE_DIR)) {
        rig_ = std::make_shared<av::VirtualRig>(std::move(configuration));
        app::DeviceServices services;
        services.camera = rig_;
        setServices(services);
        app::ViewController& c = controller(kPhone);
        c.discoverCameras();
        c.attachPreviewCameraToSession();
        c.captureSession.startRunning();
        return c;
    }

private:
    std::shared_ptr<av::VirtualRig> rig_;
};

TEST_F(LivePreviewTest, TheViewfinderFollowsTheFormatAndShowsTheRigsFrames) {
    app::ViewController& c = withRig();
    ASSERT_FALSE(c.thereIsNoCamera);
    built(kPhone);
    // A 4032 x 3024 format on 390 x 844: the frame 520 high from y 162, the heading at 112.
    EXPECT_TRUE(sameRect(c.viewfinderSkinImage->frame(), {0, 162, 390, 520}));
    EXPECT_DOUBLE_EQ(c.cameraViewfinderTitleOnSkinImage->frame().y(), 112);
    EXPECT_DOUBLE_EQ(c.cameraOriginalWidthHeightRatio[*c.currentPreviewCameraNumber], 4032.0 / 3024);
    EXPECT_EQ(c.cameraLensActivationButton.size(), c.allCameras.size());
    EXPECT_EQ(c.cameraLensActivationButton.size(), 4u);

    c.applyViCaSkin("vordel");
    const img::Image frame = c.cameraLivePreviewLayer->currentFrame();
    ASSERT_TRUE(frame.hasBitmap());
    // The picture drawn in the middle of the viewfinder is the rig's frame, not the underneath picture.
    const img::Image shot = ui::renderView(*c.view, 1.0);
    const ui::Rect video = c.cameraLivePreviewLayer->videoRect().offsetBy(c.cameraLivePreviewLayer->frame().x(),
                                                                          c.cameraLivePreviewLayer->frame().y());
    const img::Image upright = frame.upright();
    const double sx = upright.pixelWidth() / video.width(), sy = upright.pixelHeight() / video.height();
    double drawn = 0, source = 0;
    int n = 0;
    for (int y = 250; y < 450; y += 4)
        for (int x = 100; x < 290; x += 4, ++n) {
            const img::Pixel p = shot.pixel(x, y);
            const img::Pixel q =
                upright.pixel(static_cast<int>((x - video.x()) * sx), static_cast<int>((y - video.y()) * sy));
            drawn += p.r + p.g + p.b;
            source += q.r + q.g + q.b;
        }
    EXPECT_NEAR(drawn / n, source / n, 12.0);
}

TEST_F(LivePreviewTest, ARigOfTwelveLensesGivesATableOfNineAndNineButtons) {
    av::RigConfiguration twelve = av::RigConfiguration::standard(VORDEL_BUNDLE_DIR);
    const std::vector<av::RigLens> four = twelve.lenses;
    twelve.lenses.clear();
    for (int copy = 0; copy < 3; ++copy)
        for (av::RigLens lens : four) {
            lens.uniqueID += "-" + std::to_string(copy);
            twelve.lenses.push_back(lens);
        }
    fnd::LogCapture log;
    app::ViewController& c = withRig(twelve);
    EXPECT_EQ(c.allCameras.size(), 9u);
    for (std::size_t size : {c.cameraType.size(), c.cameraSide.size(), c.cameraCaptureState.size(),
                             c.cameraPreviewState.size(), c.cameraFocusPoint.size()})
        EXPECT_EQ(size, 9u);
    EXPECT_TRUE(log.contains("more than 9 lenses: the others are left out"));
    built(kPhone);
    EXPECT_EQ(c.cameraNumberForRealOrSimulator, 9);
    ASSERT_EQ(c.cameraLensActivationButton.size(), 9u);
    // Lens tags stop at 8, below the input triangle's 9.
    EXPECT_EQ(c.cameraLensActivationButton.back()->tag(), 8);
    EXPECT_EQ(c.inputButtonsDisplayButton->tag(), 9);
    EXPECT_EQ(c.inputSwitchButtonOrderNumberTextView.size(), 9u);
}

}  // namespace
}  // namespace screentest
