// The rig's photos arrive as a phone's do, and the capture pipeline's own
// turning by the device orientation makes them upright.

#include "tests/camera/RigFixture.h"

namespace av::testing {
namespace {

using dev::DeviceOrientation;

// The capture pipeline's turning of a decoded photo: drawn as displayed,
// then turned clockwise by the angle of its table.
img::Image turnedAsThePipelineDoes(const img::Image& photo, int clockwiseQuarterTurns) {
    // Indexed by clockwise quarter turns: 0 leaves the picture, 1 turns it by 90 degrees, 2 by 180
    // and 3 by 270.
    static constexpr img::Orientation kTurn[] = {img::Orientation::Up, img::Orientation::Right, img::Orientation::Down,
                                                 img::Orientation::Left};
    // The first upright() works the photo's own tag into the pixels, so the new tag adds the
    // pipeline's turn instead of replacing the sensor's. The remainder maps a full turn of 4 to 0;
    // the count must not be negative, which is why -pi/2 is written as 3 in the cases below.
    return photo.upright().withOrientation(kTurn[clockwiseQuarterTurns % 4]).upright();
}

struct Shot {
    const char* lens;
    DeviceOrientation held;
    int pipelineQuarterTurns;  // the pipeline's angle for this side and orientation, in clockwise quarter turns
    // The tag expected on the arriving photo. It depends on the side of the camera and not on how
    // the device is held: Right for the back lenses, Left for the front one.
    img::Orientation tag;
};

// gtest finds this by argument-dependent lookup and uses it to name the case in a failure, so it
// has to stay in the namespace of Shot.
void PrintTo(const Shot& shot, std::ostream* os) { *os << shot.lens << " held " << static_cast<int>(shot.held); }

class RigPhotoTest : public RigTest, public ::testing::WithParamInterface<Shot> {};

TEST_P(RigPhotoTest, ArrivesInTheSensorFrameAndTurnsUpright) {
    const Shot shot = GetParam();
    install();
    // Set after install() but before the shot; the rig asks for the orientation through the
    // fixture's callback.
    held = shot.held;
    auto output = runningSession(shot.lens);
    auto delegate = std::make_shared<RecordingDelegate>();
    output->capturePhotoWithSettings(CapturePhotoSettings::photoSettings(), delegate);
    loop.runFor(configuration.captureLatency);
    loop.runPending();
    ASSERT_EQ(delegate->deliveries.size(), 1u);
    ASSERT_TRUE(delegate->deliveries[0].data);

    auto photo = img::decode(*delegate->deliveries[0].data);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->pixelWidth(), kSensor.width) << "the bitmap stays in the landscape sensor frame";
    EXPECT_EQ(photo->pixelHeight(), kSensor.height);
    EXPECT_EQ(photo->orientation(), shot.tag);

    const img::Image upright = turnedAsThePipelineDoes(*photo, shot.pipelineQuarterTurns);
    // Face up, face down and unknown count as portrait here. For the back camera in landscape
    // left, the tag Right turns the 32x24 bitmap into 24x32, and three more quarter turns make it
    // 32x24 again, so the expected width is 32; in portrait it stays 24.
    const bool sideways = shot.held == DeviceOrientation::LandscapeLeft ||
                          shot.held == DeviceOrientation::LandscapeRight;
    EXPECT_EQ(upright.pixelWidth(), sideways ? kSensor.width : kSensor.height);
    // The corners lie farthest from the borders between the quadrants, where compression and
    // scaling blend the colours. Checking all four tells a mirrored picture from a turned one.
    const int w = upright.pixelWidth() - 1, h = upright.pixelHeight() - 1;
    // The true view, never mirrored: the scene as it stands.
    EXPECT_TRUE(near(upright.pixel(0, 0), {255, 0, 0, 255}));
    EXPECT_TRUE(near(upright.pixel(w, 0), {0, 255, 0, 255}));
    EXPECT_TRUE(near(upright.pixel(0, h), {0, 0, 255, 255}));
    EXPECT_TRUE(near(upright.pixel(w, h), {255, 255, 255, 255}));
}

// The pipeline's table: back portrait 0, upside down pi, landscape left
// -pi/2, landscape right +pi/2, face up and down 0; the front the other way
// round sideways, and 2 pi face up and down.
INSTANTIATE_TEST_SUITE_P(
    EverySideAndOrientation, RigPhotoTest,
    ::testing::Values(Shot{"rig-back-wide", DeviceOrientation::Portrait, 0, img::Orientation::Right},
                      Shot{"rig-back-wide", DeviceOrientation::PortraitUpsideDown, 2, img::Orientation::Right},
                      Shot{"rig-back-wide", DeviceOrientation::LandscapeLeft, 3, img::Orientation::Right},
                      Shot{"rig-back-wide", DeviceOrientation::LandscapeRight, 1, img::Orientation::Right},
                      Shot{"rig-back-tele", DeviceOrientation::FaceUp, 0, img::Orientation::Right},
                      Shot{"rig-back-ultrawide", DeviceOrientation::Unknown, 0, img::Orientation::Right},
                      Shot{"rig-front-wide", DeviceOrientation::Portrait, 0, img::Orientation::Left},
                      Shot{"rig-front-wide", DeviceOrientation::PortraitUpsideDown, 2, img::Orientation::Left},
                      Shot{"rig-front-wide", DeviceOrientation::LandscapeLeft, 1, img::Orientation::Left},
                      Shot{"rig-front-wide", DeviceOrientation::LandscapeRight, 3, img::Orientation::Left},
                      Shot{"rig-front-wide", DeviceOrientation::FaceDown, 4, img::Orientation::Left}));

TEST_F(RigTest, PreviewShowsTheBackUprightAndTheFrontMirrored) {
    install();
    auto layerOf = [&](const char* lens) {
        // Each call has a session of its own that ends with the lambda, so the back camera is no
        // longer attached when the front one is tried.
        CaptureSession preview;
        auto input = CaptureDeviceInput::deviceInputWithDevice(device(lens));
        preview.addInput(input);
        CaptureVideoPreviewLayer layer(preview);
        EXPECT_FALSE(layer.currentFrame()) << "no frame before the session runs";
        preview.startRunning();
        auto frame = layer.currentFrame();
        EXPECT_TRUE(frame);
        // A missing frame becomes an empty image, on which the caller's ASSERT_TRUE stops the test
        // before any pixel is read.
        return frame ? frame->upright() : img::Image();
    };
    const img::Image back = layerOf("rig-back-wide");
    ASSERT_TRUE(back);
    EXPECT_LT(back.pixelWidth(), back.pixelHeight()) << "portrait, as the screen";
    EXPECT_TRUE(near(back.pixel(0, 0), {255, 0, 0, 255}));

    const img::Image front = layerOf("rig-front-wide");
    ASSERT_TRUE(front);
    // Red is top left in the scene, so finding it top right, with green on the left, proves the
    // flip. This holds for the preview only: the front camera's photos above must come out
    // unmirrored.
    EXPECT_TRUE(near(front.pixel(front.pixelWidth() - 1, 0), {255, 0, 0, 255})) << "a mirror";
    EXPECT_TRUE(near(front.pixel(0, 0), {0, 255, 0, 255}));
}

TEST(MirroredHorizontally, ComposesWithEveryOrientation) {
    // Four pixels a side give every quadrant 2x2 pixels of its own colour, enough to tell all
    // eight orientations apart. No image is encoded, so the pixels can be compared exactly.
    const img::Image scene = quadrantScene(4).withOrientation(img::Orientation::Up);
    for (int exif = 1; exif <= 8; ++exif) {
        const img::Orientation o = img::orientationFromExif(exif);
        const img::Image shown = scene.withOrientation(o).upright();
        // Mirroring the tag must give the same picture as flipping the displayed result. With a
        // width of 4, column 0 of one has to equal column 3 of the other, also for the
        // orientations that swap the axes.
        const img::Image mirrored = scene.withOrientation(mirroredHorizontally(o)).upright();
        ASSERT_EQ(shown.pixelWidth(), mirrored.pixelWidth());
        const int w = shown.pixelWidth();
        for (int y = 0; y < shown.pixelHeight(); ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(shown.pixel(x, y), mirrored.pixel(w - 1 - x, y)) << "EXIF " << exif;
    }
}

}  // namespace
}  // namespace av::testing
