// Discovery, the preview lens and the capture states on the virtual rig.

#include "tests/capture/CaptureFixture.h"

namespace capturetest {
namespace {

using ::testing::ElementsAre;
using Kind = av::RigCall::Kind;

// Drives the controller's lens table against a virtual rig whose lenses a test may change before
// the controller is built. Discovery fills parallel vectors indexed by lens number, and selecting
// a lens then updates those vectors, the session's input and the stored settings together. Two
// states are kept apart throughout: the preview state marks the lens being shown, the capture
// state marks the lenses that take part in a sequence. Results are read from the vectors, the
// rig's record of calls, the defaults and the log.
TEST_F(CaptureTest, DiscoveryNumbersOnlyTheLensesInDiscoveryOrder) {
    av::RigLens dual = rigConfiguration.lenses[1];
    dual.uniqueID = "rig-back-dual";
    dual.type = av::DeviceType::BuiltInDualCamera;
    // Both copies are taken before the insertions, because placing the dual camera in front moves
    // every later index by one.
    av::RigLens depth = rigConfiguration.lenses[3];
    depth.uniqueID = "rig-front-depth";
    depth.type = av::DeviceType::BuiltInTrueDepthCamera;
    // One extra device goes to the front and one to the end, so a table that merely followed the
    // rig's list would be numbered differently.
    rigConfiguration.lenses.insert(rigConfiguration.lenses.begin(), dual);
    rigConfiguration.lenses.push_back(depth);
    app::ViewController& c = controller();
    c.discoverCameras();

    std::vector<std::string> ids;
    for (const auto& device : c.allCameras) ids.push_back(device->uniqueID());
    EXPECT_THAT(ids, ElementsAre("rig-back-ultrawide", "rig-back-wide", "rig-front-wide", "rig-back-tele"));
    EXPECT_THAT(c.cameraType, ElementsAre("ultrawide", "wide", "wide", "tele"));
    EXPECT_THAT(c.cameraSide, ElementsAre("back", "back", "front", "back"));
    EXPECT_THAT(c.cameraCaptureState, ElementsAre("active", "inactive", "inactive", "inactive"));
    EXPECT_THAT(c.cameraPreviewState, ElementsAre("active", "inactive", "inactive", "inactive"));
    // Negative coordinates stand for a lens that has no focus point yet.
    EXPECT_THAT(c.cameraFocusPoint, ::testing::Each(cg::Point{-10, -10}));
    EXPECT_FALSE(c.thereIsNoCamera);
    EXPECT_EQ(c.currentPreviewCameraNumber, 0) << "first launch: the key is missing";
    EXPECT_EQ(c.previewCameraNumberBeforeCaptures, 0);
    EXPECT_EQ(c.currentPreviewCamera, c.allCameras[0]);
    EXPECT_THAT(c.captureSequenceCameraNumbers, ElementsAre(0));
}

// The table has four lenses, so 0 to 3 are valid. 4 is the first number past the end and falls
// back to 0, as do 99 and -1.
TEST_F(CaptureTest, DiscoveryReadsTheStoredPreviewLensAndMendsOneOutOfRange) {
    struct Case {
        std::int64_t stored;
        int preview;
    };
    for (const Case& c : {Case{2, 2}, Case{3, 3}, Case{4, 0}, Case{99, 0}, Case{-1, 0}}) {
        rig.reset();
        // Stored before the controller is built, so the number is in place whenever it gets read.
        // Each round has its own rig and controller and inherits no table.
        defaults.setInteger("activeViewfinderSourceNumber_preset1", c.stored);
        app::AppEnvironment environment{defaults, loop, documents(), home.path() / "bundle"};
        rig = std::make_shared<av::VirtualRig>(rigConfiguration);
        environment.services = app::DeviceServices{rig, haptics, &device, &screen, &location, &motion};
        app::ViewController fresh(environment);
        fresh.discoverCameras();
        EXPECT_EQ(fresh.currentPreviewCameraNumber, c.preview) << c.stored;
        EXPECT_EQ(fresh.cameraPreviewState[c.preview], "active") << c.stored;
        EXPECT_EQ(fresh.cameraCaptureState[0], "active") << "lens 0 is active whatever the preview";
    }
}

TEST_F(CaptureTest, WithoutCamerasTheTableStaysEmpty) {
    rigConfiguration.lenses.clear();
    app::ViewController& c = controller();
    c.discoverCameras();
    EXPECT_TRUE(c.thereIsNoCamera);
    EXPECT_EQ(c.currentPreviewCameraNumber, 0);
    EXPECT_TRUE(c.allCameras.empty());
    EXPECT_TRUE(log.contains("there is no available camera"));
    // With no lens at all a 4000 x 3000 size is reported, so a ratio taken from it is 4/3 and not
    // 0/0. A lens that lacks a format reports 0 x 0 instead.
    EXPECT_EQ(c.currentPreviewFormatDimensions(), std::make_pair(4000.0, 3000.0));
}

TEST_F(CaptureTest, AttachKeepsOneInputAndMakesThePhotoOutputOnce) {
    app::ViewController& c = startWithCamera();
    // Kept to compare after the switch: the output must be the same object, with its settings
    // prepared just once.
    const auto output = c.photoOutput;
    ASSERT_TRUE(output);
    ASSERT_EQ(output->preparedPhotoSettingsArray().size(), 1u);
    EXPECT_EQ(output->preparedPhotoSettingsArray()[0].format().at(av::kVideoCodecKey), av::kVideoCodecTypeJPEG);
    c.currentPreviewCamera = c.allCameras[kTele];
    c.attachPreviewCameraToSession();
    EXPECT_EQ(c.photoOutput, output);
    ASSERT_EQ(c.captureSession.inputs().size(), 1u);
    EXPECT_EQ(c.captureSession.inputs()[0]->device(), c.allCameras[kTele]);
    // Only the lens being left is closed, and it is closed once.
    EXPECT_THAT(devicesOf(Kind::CloseInput), ElementsAre("rig-back-ultrawide"));

    rig->lens("rig-back-wide")->failsInput = true;
    c.currentPreviewCamera = c.allCameras[kWide];
    // The tele lens was attached until now. When the new lens fails, the session does not fall
    // back to it.
    c.attachPreviewCameraToSession();
    EXPECT_TRUE(c.captureSession.inputs().empty()) << "a failed attach leaves no input";
    EXPECT_TRUE(log.contains("could not attach the preview camera: Cannot use Back Camera"));
}

TEST_F(CaptureTest, SelectingThePreviewLensOverTheActiveMatrix) {
    struct Case {
        const char* name;
        int previewBefore;
        bool targetActive;
        int target;
        bool activate;
        bool switched;  // the session's lens changes
        bool targetActiveAfter;
    };
    // Choosing a different lens with activate set can only switch its capture state on. Choosing
    // the current lens with activate set flips that state and leaves the session alone. Without
    // activate the capture state is untouched and the input is opened again, even for the same
    // lens.
    for (const Case& k : {
             Case{"another inactive lens, activate", kUltraWide, false, kTele, true, true, true},
             Case{"another inactive lens, no activate", kUltraWide, false, kTele, false, true, false},
             Case{"another active lens, activate", kUltraWide, true, kTele, true, true, true},
             Case{"the same active lens again toggles it off", kTele, true, kTele, true, false, false},
             Case{"the same inactive lens again toggles it on", kTele, false, kTele, true, false, true},
             Case{"the same lens without activate re-attaches", kTele, false, kTele, false, true, false},
         }) {
        SCOPED_TRACE(k.name);
        // The ultra wide lens stays active in each case, so switching the tele lens off is
        // allowed. As the last active lens it would stay on.
        app::ViewController& c = startWithCamera({kUltraWide});
        c.selectPreviewCamera(k.previewBefore, false);
        // Written straight into the table, so the starting state does not depend on the method
        // under test.
        c.cameraCaptureState[k.target] = k.targetActive ? "active" : "inactive";
        // Drops the openings made while setting up; the count below then belongs to one selection.
        rig->clearCalls();
        c.selectPreviewCamera(k.target, k.activate);
        EXPECT_EQ(c.currentPreviewCameraNumber, k.target);
        // The previous number is updated even when the same lens is chosen again, in which case
        // both numbers are equal.
        EXPECT_EQ(c.previousPreviewCameraNumber, k.previewBefore);
        EXPECT_EQ(rig->calls(Kind::OpenInput).size(), k.switched ? 1u : 0u);
        EXPECT_EQ(c.cameraCaptureState[k.target], k.targetActiveAfter ? "active" : "inactive");
        EXPECT_EQ(c.cameraPreviewState[k.target], "active");
        if (k.previewBefore != k.target) {
            EXPECT_EQ(c.cameraPreviewState[k.previewBefore], "inactive");
        }
        EXPECT_EQ(c.cameraOriginalCaptureSize[k.target], (cg::Size{64, 48}));
        EXPECT_DOUBLE_EQ(c.cameraOriginalWidthHeightRatio[k.target], 64.0 / 48);
        // The choice is stored in every case, including those that leave the session as it was.
        EXPECT_EQ(defaults.integerForKey("activeViewfinderSourceNumber_preset1"), k.target);
        // A fresh controller for the next case.
        TearDownController();
    }
}

TEST_F(CaptureTest, ALensButtonSelectsItsLensByTag) {
    app::ViewController& c = startWithCamera({kUltraWide});
    ui::View button;
    // The button carries the lens number in its tag and nothing else tells the lenses apart.
    button.setTag(kTele);
    // The tele lens is neither shown nor active at this point, so the tap both switches to it and
    // activates it.
    c.SelectCameraWithSender(button);
    EXPECT_EQ(c.currentPreviewCameraNumber, kTele);
    EXPECT_EQ(c.cameraCaptureState[kTele], "active") << "a tap on a lens joins it to the sequence";
    ASSERT_EQ(haptics->events().size(), 1u);
    EXPECT_EQ(haptics->events()[0].kind, dev::FeedbackEvent::Kind::Selection);
    EXPECT_TRUE(log.contains("camera selected"));
}

TEST_F(CaptureTest, TheLastActiveLensIsNeverSwitchedOff) {
    app::ViewController& c = startWithCamera({kWide});
    // Refused because no other lens is active, yet the states are still written to the defaults,
    // one word per lens in table order.
    c.toggleInputCaptureState(kWide);
    EXPECT_EQ(c.cameraCaptureState[kWide], "active");
    EXPECT_EQ(defaults.stringForKey("inputStates_preset1"), "inactive,active,inactive,inactive")
        << "stored again, unchanged";
    // With the front lens on, the wide lens may go off. The front lens is then the last one and
    // the rule protects it in turn.
    c.toggleInputCaptureState(kFront);
    c.toggleInputCaptureState(kWide);
    EXPECT_EQ(c.cameraCaptureState[kWide], "inactive");
    c.toggleInputCaptureState(kFront);
    EXPECT_EQ(c.cameraCaptureState[kFront], "active") << "now the only one";
    EXPECT_EQ(defaults.stringForKey("inputStates_preset1"), "inactive,inactive,active,inactive");
}

// A ratio taken from 0 x 0 would be 0/0, which is not a number and would spread into every size
// computed from it. The stored ratio is therefore left alone when the format gives no size.
TEST_F(CaptureTest, AFormatWithoutSizeKeepsTheLensRatio) {
    rigConfiguration.lenses[2].format = av::VideoDimensions{0, 0};  // back tele, lens 3
    rigConfiguration.lenses[1].format.reset();                      // back wide, lens 1: no format
    app::ViewController& c = startWithCamera();
    c.captureSession.stopRunning();  // a lens without a format would stream at full size
    c.selectPreviewCamera(kTele, false);
    EXPECT_DOUBLE_EQ(c.cameraOriginalWidthHeightRatio[kTele], 1.0) << "the entry value";
    EXPECT_TRUE(log.contains("the format of lens 3 has no size; its ratio stays as it was"));
    // 1.5 is neither the entry value 1.0 nor the usual 4/3, so finding it again proves that
    // nothing was written.
    c.cameraOriginalWidthHeightRatio[kWide] = 1.5;
    c.selectPreviewCamera(kWide, false);
    EXPECT_EQ(c.currentPreviewFormatDimensions(), std::make_pair(0.0, 0.0));
    EXPECT_DOUBLE_EQ(c.cameraOriginalWidthHeightRatio[kWide], 1.5);
    EXPECT_FALSE(std::isnan(c.cameraOriginalWidthHeightRatio[kWide]));

    // The same guard where a sequence measures the lens it switches to.
    c.selectPreviewCamera(kUltraWide, false);
    c.captureSession.startRunning();
    // Makes the sequence visit the tele lens, whose format has no size.
    c.cameraCaptureState[kTele] = "active";
    // The same line was logged by the selection above and would satisfy the check without the
    // sequence.
    log.clear();
    c.CaptureMultiPhoto();
    runUntilIdle();
    EXPECT_TRUE(log.contains("the format of lens 3 has no size; its ratio stays as it was"));
    EXPECT_DOUBLE_EQ(c.cameraOriginalWidthHeightRatio[kTele], 1.0);
    // The measured size is recorded even when it is zero; only the ratio is held back.
    EXPECT_EQ(c.cameraOriginalCaptureSize[kTele], (cg::Size{0, 0}));
}

TEST_F(CaptureTest, SwitchingRestoresTheLensFocusAndTheTorch) {
    app::ViewController& c = startWithCamera();
    // Only this lens gets a focus point, so the later switch to the tele lens shows the case
    // without one.
    c.cameraFocusPoint[kWide] = {0.25, 0.75};
    c.torchToggleState = true;
    c.selectPreviewCamera(kWide, false);
    // A copy of the controls taken after the switch. Focus point and torch belong to the device,
    // so both have to be applied again to the lens being switched to.
    const av::DeviceControls wide = rig->controls("rig-back-wide");
    EXPECT_EQ(wide.focusPointOfInterest, (av::PointOfInterest{0.25, 0.75}));
    EXPECT_EQ(wide.focusMode, av::FocusMode::AutoFocus);
    EXPECT_EQ(wide.torchMode, av::TorchMode::On);
    EXPECT_TRUE(c.torchToggleState);
    rig->clearCalls();
    c.selectPreviewCamera(kTele, false);
    EXPECT_TRUE(log.contains("no focus set"));
    // Continuous focus is what a lens keeps when no point is applied; a restored point would have
    // left AutoFocus here.
    EXPECT_EQ(rig->controls("rig-back-tele").focusMode, av::FocusMode::ContinuousAutoFocus) << "no focus call";
    EXPECT_EQ(rig->controls("rig-back-tele").torchMode, av::TorchMode::On);
}

}  // namespace
}  // namespace capturetest
