// Discovery, sessions, device settings under the lock, photo delivery and
// the faults a test can script.

#include "platform/foundation/Log.h"
#include "tests/camera/RigFixture.h"

namespace av::testing {
namespace {

using ::testing::ElementsAre;

// The order is significant: the discovery test expects its results grouped by type in this
// sequence. A requested type that the rig lacks, such as the TrueDepth camera here, simply adds no
// device.
const std::vector<DeviceType> kLensTableTypes{DeviceType::BuiltInUltraWideCamera, DeviceType::BuiltInWideAngleCamera,
                                              DeviceType::BuiltInTelephotoCamera, DeviceType::BuiltInDualCamera,
                                              DeviceType::BuiltInTrueDepthCamera};

std::vector<std::string> idsOf(const CaptureDeviceDiscoverySession& session) {
    std::vector<std::string> ids;
    for (const auto& device : session.devices()) ids.push_back(device->uniqueID());
    return ids;
}

TEST_F(RigTest, DiscoversByRequestedTypeThenBackBeforeFront) {
    // Listed by the rig front first, to show that the order is the discovery's own.
    std::rotate(configuration.lenses.begin(), configuration.lenses.begin() + 3, configuration.lenses.end());
    // The rotation by three brings the front lens to index 0 and moves the ultra-wide from 0 to 1,
    // so the dual camera is a copy of the ultra-wide lens with its own ID and type. It goes in
    // last and must also come out last, because its type is requested after the telephoto.
    RigLens dual = configuration.lenses[1];
    dual.uniqueID = "rig-back-dual";
    dual.type = DeviceType::BuiltInDualCamera;
    configuration.lenses.push_back(dual);
    install();

    auto all =
        CaptureDeviceDiscoverySession::discoverySession(kLensTableTypes, MediaType::Video, Position::Unspecified);
    EXPECT_THAT(idsOf(all),
                ElementsAre("rig-back-ultrawide", "rig-back-wide", "rig-front-wide", "rig-back-tele", "rig-back-dual"));
    // Index 3 is the telephoto, since the wide-angle type fills two places, back at 1 and front at
    // 2.
    EXPECT_EQ(rawName(all.devices()[3]->deviceType()), "AVCaptureDeviceTypeBuiltInTelephotoCamera");

    auto front = CaptureDeviceDiscoverySession::discoverySession(kLensTableTypes, MediaType::Video, Position::Front);
    EXPECT_THAT(idsOf(front), ElementsAre("rig-front-wide"));
    auto tele = CaptureDeviceDiscoverySession::discoverySession({DeviceType::BuiltInTelephotoCamera}, MediaType::Video,
                                                                Position::Unspecified);
    ASSERT_EQ(tele.devices().size(), 1u);
    // Compares the shared pointers, not the IDs. Two separate discoveries must return the same
    // object, which other tests rely on when they look a device up again with device() and compare
    // or reuse it.
    EXPECT_EQ(tele.devices()[0], all.devices()[3]) << "one object per device";
}

TEST_F(RigTest, AnEmptyRigHasNoCamera) {
    // Changes to the configuration come before install(), which builds the rig from it.
    configuration.lenses.clear();
    install();
    EXPECT_TRUE(
        CaptureDeviceDiscoverySession::discoverySession(kLensTableTypes, MediaType::Video, Position::Unspecified)
            .devices()
            .empty());
}

// The camera layer knows no bundle of its own: the program sets the rig over the folder it chose.
TEST_F(RigTest, NoBackendSetIsAMachineWithoutACamera) {
    setCaptureBackend(nullptr);
    EXPECT_TRUE(
        CaptureDeviceDiscoverySession::discoverySession(kLensTableTypes, MediaType::Video, Position::Unspecified)
            .devices()
            .empty());
}

TEST_F(RigTest, ReportsTheActiveFormatOrNone) {
    // Index 2 is the telephoto lens. The others keep the format that the fixture passed to the
    // standard configuration, so only this one reports none.
    configuration.lenses[2].format.reset();
    install();
    auto format = device("rig-back-wide")->activeFormat();
    ASSERT_TRUE(format);
    EXPECT_EQ(format->dimensions, kSensor);
    EXPECT_FALSE(device("rig-back-tele")->activeFormat());
}

TEST_F(RigTest, APhotoArrivesOnALaterTurnAfterTheLatency) {
    install();
    auto output = runningSession("rig-back-wide");
    auto delegate = std::make_shared<RecordingDelegate>();
    auto settings = CapturePhotoSettings::photoSettingsWithFormat({{kVideoCodecKey, kVideoCodecTypeJPEG}});
    output->capturePhotoWithSettings(settings, delegate);
    EXPECT_TRUE(delegate->deliveries.empty()) << "never synchronously";
    // The two halves add up to exactly the configured latency, so the first check falls inside the
    // wait and the second at its end. The runPending() after them drains work posted at that last
    // moment.
    loop.runFor(configuration.captureLatency / 2);
    EXPECT_TRUE(delegate->deliveries.empty());
    loop.runFor(configuration.captureLatency / 2);
    loop.runPending();
    ASSERT_EQ(delegate->deliveries.size(), 1u);
    EXPECT_FALSE(delegate->deliveries[0].error);
    auto captures = rig->calls(RigCall::Kind::Capture);
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0].device, "rig-back-wide");
    // The settings ID ties the rig's recorded request to the object the test passed in, so a
    // capture started with other settings would fail here.
    EXPECT_EQ(captures[0].request.settingsID, settings.uniqueID());
}

TEST_F(RigTest, ScriptedFaultsReachTheDelegateOnTheLoop) {
    install();
    // Three outcomes are scripted for four shots. They are used up in order, and the fourth shot
    // falls back to an ordinary photo.
    rig->scriptShots({ShotOutcome::NoData, ShotOutcome::Undecodable, ShotOutcome::Dropped});
    auto output = runningSession("rig-back-wide");
    auto delegate = std::make_shared<RecordingDelegate>();
    for (int shot = 0; shot < 4; ++shot) {
        output->capturePhotoWithSettings(CapturePhotoSettings::photoSettings(), delegate);
        // One second of virtual time is meant to outlast the latency, so each shot is settled
        // before the next is taken and deliveries keep the order of the script.
        loop.runFor(1.0);
        loop.runPending();
    }
    // The dropped third shot leaves no entry, so indices and shots part ways: delivery 0 is the
    // one without data, 1 the undecodable one, and 2 the fourth shot.
    ASSERT_EQ(delegate->deliveries.size(), 3u) << "the dropped shot never answers";
    EXPECT_FALSE(delegate->deliveries[0].data);
    EXPECT_TRUE(delegate->deliveries[0].error);
    // An undecodable shot still carries bytes. Having data is therefore no proof of a picture, and
    // a receiver has to check the decoding as well.
    ASSERT_TRUE(delegate->deliveries[1].data);
    EXPECT_FALSE(img::decode(*delegate->deliveries[1].data));
    ASSERT_TRUE(delegate->deliveries[2].data) << "after the script, photos again";
    EXPECT_TRUE(img::decode(*delegate->deliveries[2].data));
}

TEST_F(RigTest, ALensWithoutItsStillAnswersWithoutData) {
    // Index 1 is the back wide lens, and the path names a file that the fixture never writes. The
    // device can still be discovered and its session still runs; the loss shows only in an empty
    // preview and in a photo that arrives with an error.
    configuration.lenses[1].still = folder / "gone [1].jpg";
    install();
    auto output = runningSession("rig-back-wide");
    CaptureVideoPreviewLayer layer(session);
    EXPECT_FALSE(layer.currentFrame());
    auto delegate = std::make_shared<RecordingDelegate>();
    output->capturePhotoWithSettings(CapturePhotoSettings::photoSettings(), delegate);
    loop.runFor(1.0);
    loop.runPending();
    ASSERT_EQ(delegate->deliveries.size(), 1u);
    EXPECT_FALSE(delegate->deliveries[0].data);
    EXPECT_TRUE(delegate->deliveries[0].error);
}

TEST_F(RigTest, AShotWithoutARunningCameraAnswersAnError) {
    install();
    auto output = runningSession("rig-back-wide");
    // The input and output stay attached, so the stopped session is the only thing that can make
    // the shot fail.
    session.stopRunning();
    auto delegate = std::make_shared<RecordingDelegate>();
    output->capturePhotoWithSettings(CapturePhotoSettings::photoSettings(), delegate);
    EXPECT_TRUE(delegate->deliveries.empty());
    // The clock is not advanced here, unlike in the other photo tests: the refusal waits for a
    // turn of the loop but not for the capture latency, and the rig is never asked to capture.
    loop.runPending();
    ASSERT_EQ(delegate->deliveries.size(), 1u);
    EXPECT_FALSE(delegate->deliveries[0].data);
    EXPECT_TRUE(delegate->deliveries[0].error);
    EXPECT_TRUE(rig->calls(RigCall::Kind::Capture).empty());
}

TEST_F(RigTest, AFlashTheCameraLacksIsNotFired) {
    install();
    auto output = runningSession("rig-front-wide");
    auto settings = CapturePhotoSettings::photoSettings();
    settings.setFlashMode(FlashMode::On);
    auto delegate = std::make_shared<RecordingDelegate>();
    output->capturePhotoWithSettings(settings, delegate);
    loop.runFor(1.0);
    loop.runPending();
    ASSERT_EQ(delegate->deliveries.size(), 1u);
    EXPECT_EQ(delegate->deliveries[0].flash, FlashMode::Off);
    // The mode is already Off in the request that the rig receives, so it is lowered before the
    // camera is asked and not merely corrected in the result. Using at(0) turns a missing capture
    // into an exception, which the test framework reports as a failure.
    EXPECT_EQ(rig->calls(RigCall::Kind::Capture).at(0).request.flashMode, FlashMode::Off);
}

TEST_F(RigTest, TheSessionStreamsOneCameraWhileRunning) {
    install();
    auto wide = CaptureDeviceInput::deviceInputWithDevice(device("rig-back-wide"));
    auto tele = CaptureDeviceInput::deviceInputWithDevice(device("rig-back-tele"));
    ASSERT_TRUE(session.addInput(wide));
    EXPECT_FALSE(session.addInput(tele)) << "one camera at a time";
    // Adding an input only attaches the camera; streaming needs a running session too.
    EXPECT_FALSE(rig->isStreaming("rig-back-wide"));
    session.startRunning();
    EXPECT_TRUE(rig->isStreaming("rig-back-wide"));
    session.removeInput(wide);
    EXPECT_FALSE(rig->isStreaming("rig-back-wide"));
    // The session was never stopped, so the new input starts streaming at once without a second
    // startRunning(). Removing the wide camera first is what makes room for this one.
    ASSERT_TRUE(session.addInput(tele));
    EXPECT_TRUE(rig->isStreaming("rig-back-tele"));
    EXPECT_EQ(session.runningDevice(), device("rig-back-tele"));
}

TEST_F(RigTest, AFailedInputGivesNoInputAndAReason) {
    configuration.lenses[1].failsInput = true;
    install();
    std::string error;
    EXPECT_FALSE(CaptureDeviceInput::deviceInputWithDevice(device("rig-back-wide"), &error));
    EXPECT_FALSE(error.empty());
    // The string still holds the reason from the failed call, so only the returned input is
    // checked here.
    EXPECT_TRUE(CaptureDeviceInput::deviceInputWithDevice(device("rig-back-tele"), &error));
}

TEST_F(RigTest, SettingsChangeOnlyUnderTheLockAndWhenSupported) {
    install();
    auto wide = device("rig-back-wide");
    // Has to exist before the first refusal, which comes on the next line, to collect what the
    // setters log.
    fnd::LogCapture log;
    EXPECT_FALSE(wide->setTorchMode(TorchMode::On)) << "no lock";
    ASSERT_TRUE(wide->lockForConfiguration());
    EXPECT_TRUE(wide->setTorchMode(TorchMode::On));
    EXPECT_TRUE(wide->setFocusPointOfInterest({0.25, 0.75}));
    // The x of 1.5 lies beyond 1, so the call is refused even under the lock, and the earlier
    // point {0.25, 0.75} stays in force, as the rig's controls confirm below.
    EXPECT_FALSE(wide->setFocusPointOfInterest({1.5, 0.5})) << "outside the normalised square";
    wide->unlockForConfiguration();
    EXPECT_EQ(wide->torchMode(), TorchMode::On);
    EXPECT_EQ(rig->controls("rig-back-wide").torchMode, TorchMode::On);
    EXPECT_EQ(rig->controls("rig-back-wide").focusPointOfInterest, (PointOfInterest{0.25, 0.75}));

    auto front = device("rig-front-wide");
    EXPECT_FALSE(front->hasFlash());
    EXPECT_FALSE(front->isFocusPointOfInterestSupported());
    ASSERT_TRUE(front->lockForConfiguration());
    EXPECT_FALSE(front->setFlashMode(FlashMode::On));
    EXPECT_FALSE(front->setFocusPointOfInterest({0.5, 0.5}));
    // Focus and exposure points are separate abilities: the front camera refuses the first and
    // accepts the second under the same lock.
    EXPECT_TRUE(front->setExposurePointOfInterest({0.5, 0.5}));
    front->unlockForConfiguration();
    EXPECT_EQ(front->flashMode(), FlashMode::Off);
    // The three are torch and focus point on the wide camera and exposure point on the front one.
    // The count follows accepted setters, not locks, of which there were two.
    EXPECT_EQ(rig->calls(RigCall::Kind::ApplyControls).size(), 3u) << "only the accepted changes reach the camera";
    EXPECT_EQ(rig->calls(RigCall::Kind::Unlock).size(), 2u);
    EXPECT_FALSE(log.lines().empty()) << "every refusal is logged";
}

TEST_F(RigTest, AFailedLockChangesNothing) {
    configuration.lenses[1].failsLock = true;
    install();
    auto wide = device("rig-back-wide");
    std::string error;
    EXPECT_FALSE(wide->lockForConfiguration(&error));
    EXPECT_FALSE(error.empty());
    // After a failed lock the setter behaves as if no lock had been tried: it returns false, the
    // old value stays and the rig hears nothing.
    EXPECT_FALSE(wide->setFlashMode(FlashMode::On));
    EXPECT_EQ(wide->flashMode(), FlashMode::Off);
    EXPECT_TRUE(rig->calls(RigCall::Kind::ApplyControls).empty());
}

TEST_F(RigTest, AFixedFocusLensStartsInAModeItHas) {
    install();
    auto ultrawide = device("rig-back-ultrawide");
    // Asks the device about its own initial mode. As the next check shows that this lens lacks
    // continuous autofocus, a default of that mode for every camera would fail here.
    EXPECT_TRUE(ultrawide->isFocusModeSupported(ultrawide->focusMode()));
    EXPECT_FALSE(ultrawide->isFocusModeSupported(FocusMode::ContinuousAutoFocus));
}

TEST_F(RigTest, AccessAnswersArePostedToTheMainLoop) {
    configuration.authorization = AuthorizationStatus::NotDetermined;
    configuration.grantsAccess = false;
    install();
    EXPECT_EQ(CaptureDevice::authorizationStatusForMediaType(MediaType::Video), AuthorizationStatus::NotDetermined);
    std::vector<bool> answers;
    CaptureDevice::requestAccessForMediaType(MediaType::Video, [&](bool granted) { answers.push_back(granted); });
    EXPECT_TRUE(answers.empty()) << "never synchronously";
    loop.runPending();
    EXPECT_THAT(answers, ElementsAre(false));
    EXPECT_EQ(CaptureDevice::authorizationStatusForMediaType(MediaType::Video), AuthorizationStatus::Denied);

    // Puts the rig back to undecided, this time with consent, so that the next request is asked
    // afresh instead of meeting the earlier denial.
    rig->setAuthorization(AuthorizationStatus::NotDetermined, true);
    CaptureDevice::requestAccessForMediaType(MediaType::Video, [&](bool granted) { answers.push_back(granted); });
    loop.runPending();
    // The list keeps the first answer, so an exact match also shows that the first callback was
    // not called a second time.
    EXPECT_THAT(answers, ElementsAre(false, true));
    EXPECT_EQ(CaptureDevice::authorizationStatusForMediaType(MediaType::Video), AuthorizationStatus::Authorized);
}

TEST_F(RigTest, PreparedSettingsAnswerOnTheLoop) {
    install();
    auto output = CapturePhotoOutput::create();
    bool prepared = false;
    output->setPreparedPhotoSettingsArray({CapturePhotoSettings::photoSettings()},
                                          [&](bool ok, std::optional<CaptureError>) { prepared = ok; });
    // The array can be read back at once, while the completion waits for a turn of the loop. No
    // session or input is needed for either.
    EXPECT_EQ(output->preparedPhotoSettingsArray().size(), 1u);
    EXPECT_FALSE(prepared);
    loop.runPending();
    EXPECT_TRUE(prepared);
}

}  // namespace
}  // namespace av::testing
