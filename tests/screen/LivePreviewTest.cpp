// With a camera: the viewfinder laid out from the preview lens's format, and
// the preview layer showing the rig's preview frames.

#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "platform/camera/CaptureDevice.h"
#include "platform/camera/VirtualRig.h"
#include "platform/ui/Render.h"

namespace screentest {
namespace {

class LivePreviewTest : public ScreenTest {
protected:
    ~LivePreviewTest() override { av::setCaptureBackend(nullptr); }

    // The standard rig over the bundle's stills, its back wide lens running in the session.
    void runBackWide(app::ViewController& c) {
        rig_ = std::make_shared<av::VirtualRig>(av::RigConfiguration::standard(VORDEL_BUNDLE_DIR));
        av::setCaptureBackend(rig_);
        auto found = av::CaptureDeviceDiscoverySession::discoverySession({av::DeviceType::BuiltInWideAngleCamera},
                                                                         av::MediaType::Video, av::Position::Back);
        ASSERT_FALSE(found.devices().empty());
        auto input = av::CaptureDeviceInput::deviceInputWithDevice(found.devices()[0]);
        ASSERT_TRUE(input);
        ASSERT_TRUE(c.captureSession.addInput(input));
        c.captureSession.startRunning();
        c.thereIsNoCamera = false;
        c.cameraType = {"wide"};
        c.cameraSide = {"back"};
        c.cameraCaptureState = {"active"};
        c.cameraPreviewState = {"active"};
        c.currentPreviewCameraNumber = 0;
    }

private:
    std::shared_ptr<av::VirtualRig> rig_;
};

TEST_F(LivePreviewTest, TheViewfinderFollowsTheFormatAndShowsTheRigsFrames) {
    app::ViewController& c = controller(kPhone);
    runBackWide(c);
    built(kPhone);
    // A 4032 x 3024 format on 390 x 844: the frame 520 high from y 162, the heading at 112.
    EXPECT_TRUE(sameRect(c.viewfinderSkinImage->frame(), {0, 162, 390, 520}));
    EXPECT_DOUBLE_EQ(c.cameraViewfinderTitleOnSkinImage->frame().y(), 112);
    EXPECT_DOUBLE_EQ(c.cameraOriginalWidthHeightRatio[0], 4032.0 / 3024);
    EXPECT_EQ(c.cameraLensActivationButton.size(), 1u);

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
            const img::Pixel q = upright.pixel(static_cast<int>((x - video.x()) * sx), static_cast<int>((y - video.y()) * sy));
            drawn += p.r + p.g + p.b;
            source += q.r + q.g + q.b;
        }
    EXPECT_NEAR(drawn / n, source / n, 12.0);
}

}  // namespace
}  // namespace screentest
