// Timer modes, the checks, the lenses shot one by one and the ordered end of
// a sequence, on the virtual rig and the virtual clock.

#include <algorithm>

#include "tests/capture/CaptureFixture.h"

namespace capturetest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Kind = av::RigCall::Kind;

// The alert lines, in order.
std::vector<std::string> alerts(const fnd::LogCapture& log) {
    // The result keeps the log's order and drops the prefix, so a logged "alert: capture done"
    // comes back as "capture done". Repeated alerts stay repeated, which lets the callers compare
    // whole sequences.
    std::vector<std::string> texts;
    // rfind starting at position 0 can match only at the start of the line, so a line that
    // mentions "alert: " further on is skipped. The 7 is the length of that prefix and must change
    // with it.
    for (const std::string& line : log.lines())
        if (line.rfind("alert: ", 0) == 0) texts.push_back(line.substr(7));
    return texts;
}

// Each case runs a full countdown on its own controller, samples the overlay at the trigger and at
// each whole second, then lets the sequence finish to see the mode, counter, title and border
// reset.
TEST_F(CaptureTest, SelfTimerModesCountDownAndServeOneSequence) {
    struct Case {
        int mode;
        int seconds;
    };
    // Mode index and duration are separate things: index 2 waits 1 s, index 3 waits 3 s and index
    // 4 waits 10 s.
    for (const Case& k : {Case{2, 1}, Case{3, 3}, Case{4, 10}}) {
        SCOPED_TRACE(k.seconds);
        app::ViewController& c = startWithCamera();
        c.currentCameraTimerModeIndex = k.mode;
        c.howManyDelayedGatedTriggersLeft = 1;                           // as a swipe up leaves it
        c.cameraTimerButton->setTitle(std::to_string(k.seconds) + "s");  // as the swipe up shows the mode
        c.cameraTriggerButton->layer().setBorderColor(cg::Color::red());
        const ui::TextView& overlay = *c.cameraTimerDisplayOverlayTextView;
        // Ticks are measured from this reading, so the checks hold whatever the clock shows when a
        // later case begins.
        const double start = loop.now();
        c.TriggerPhotoCapture();
        EXPECT_TRUE(log.contains("hopla " + std::to_string(k.seconds)));
        // The first sample is taken before the loop runs again, so the lists begin with the full
        // count. With the ticks that follow, 3 s gives four samples: 3, 2, 1, 0.
        std::vector<int> shown{c.triggerCountdownSecondsLeft};
        std::vector<std::string> texts{overlay.text()};
        std::vector<double> alphas{overlay.alpha()};
        for (int tick = 1; tick <= k.seconds; ++tick) {
            // Stopping 0.01 s short of each tick catches an early start. For the 3 s mode the last
            // of these checks is at 2.99 s, and the sequence must be running at 3.
            loop.runUntil(start + tick - 0.01);
            EXPECT_FALSE(c.multiPhotoTakingStarted) << "not before " << k.seconds << " s";
            loop.runUntil(start + tick);
            shown.push_back(c.triggerCountdownSecondsLeft);
            texts.push_back(overlay.text());
            alphas.push_back(overlay.alpha());
        }
        std::vector<int> expected;
        std::vector<std::string> expectedTexts;
        for (int s = k.seconds; s >= 0; --s) expected.push_back(s), expectedTexts.push_back(std::to_string(s));
        // One entry for each sample before zero, then the hidden one: the 1 s mode expects 0.5,
        // 0.0.
        std::vector<double> expectedAlphas(k.seconds, 0.5);
        expectedAlphas.push_back(0.0);  // gone at 0
        EXPECT_THAT(shown, ElementsAreArray(expected));
        EXPECT_THAT(texts, ElementsAreArray(expectedTexts));
        EXPECT_THAT(alphas, ElementsAreArray(expectedAlphas));
        EXPECT_FALSE(c.triggerCountdownTimer.isValid()) << "stopped at 0";
        EXPECT_TRUE(c.multiPhotoTakingStarted) << "the sequence starts at " << k.seconds << " s";
        // The mode, counter and button are reset by the end of the sequence, not by its start, so
        // the sequence has to finish before the checks below.
        runUntilIdle();
        EXPECT_EQ(c.currentCameraTimerModeIndex, 0) << "the mode served one sequence";
        EXPECT_EQ(c.howManyDelayedGatedTriggersLeft, 0);
        EXPECT_EQ(c.cameraTimerButton->currentTitle(), "\u2303") << "the timer button back on the trigger";
        EXPECT_EQ(c.cameraTriggerButton->layer().borderColor(), cg::Color::black());
        EXPECT_TRUE(log.contains("moving back"));
        EXPECT_EQ(rig->calls(Kind::Capture).size(), 1u);
        TearDownController();
    }
}

// Mode 0 has no countdown, but the trigger still goes through the loop: the capture begins on the
// next turn and not inside TriggerPhotoCapture.
TEST_F(CaptureTest, ModeZeroStartsOnTheNextTurnAndStays) {
    app::ViewController& c = startWithCamera();
    // The title "0" serves as a marker. A move back to the trigger would replace it with the arrow
    // that the self-timer test expects, so finding "0" at the end shows that no move took place.
    c.cameraTimerButton->setTitle("0");
    c.TriggerPhotoCapture();
    EXPECT_FALSE(c.multiPhotoTakingStarted);
    EXPECT_EQ(c.cameraTimerDisplayOverlayTextView->text(), "0");
    EXPECT_EQ(c.cameraTimerDisplayOverlayTextView->alpha(), 0.0) << "no countdown shown";
    loop.runPending();
    EXPECT_TRUE(c.multiPhotoTakingStarted);
    runUntilIdle();
    EXPECT_EQ(c.cameraTimerDisplayOverlayTextView->alpha(), 0.0);
    EXPECT_EQ(c.currentCameraTimerModeIndex, 0);
    EXPECT_EQ(c.howManyDelayedGatedTriggersLeft, -1) << "keeps falling, never resets";
    EXPECT_EQ(c.cameraTimerButton->currentTitle(), "0") << "no move back for mode 0";
    EXPECT_FALSE(log.contains("moving back"));
}

// A trigger during a countdown replaces the running self-timer instead of adding a second one. The
// first would end at 3.0 s; the second, pressed at 1.5 s, ends at 4.5 s.
TEST_F(CaptureTest, ASecondTriggerRestartsTheCountdown) {
    app::ViewController& c = startWithCamera();
    c.currentCameraTimerModeIndex = 3;  // "3s"
    c.howManyDelayedGatedTriggersLeft = 1;
    c.TriggerPhotoCapture();
    loop.runUntil(1.5);
    EXPECT_EQ(c.cameraTimerDisplayOverlayTextView->text(), "2");
    c.TriggerPhotoCapture();
    EXPECT_EQ(c.cameraTimerDisplayOverlayTextView->text(), "3");
    // This is well past 3.0 s, when the cancelled timer would have fired. The new countdown has
    // ticked at 2.5 and 3.5 s, hence the "1" on the overlay.
    loop.runUntil(4.49);
    EXPECT_FALSE(c.multiPhotoTakingStarted) << "the first self-timer was cancelled";
    EXPECT_EQ(c.cameraTimerDisplayOverlayTextView->text(), "1");
    loop.runUntil(4.5);
    EXPECT_TRUE(c.multiPhotoTakingStarted);
    runUntilIdle();
    EXPECT_EQ(rig->calls(Kind::Capture).size(), 1u) << "one sequence";
    // A leftover first timer would have asked for a capture as well, and the request that came
    // second would have been refused with this alert.
    EXPECT_FALSE(log.contains("sorry capturing already some sequence"));
}

// Mode H waits for a level device rather than for a time. With the level already reached, the
// trigger captures within the call itself, and the end of the sequence shuts down the motion
// updates and their timers.
TEST_F(CaptureTest, ModeHShootsAtOnceThenStopsTheLevel) {
    app::ViewController& c = startWithCamera();
    // The motion updates and the repeating timer are started by hand so that the checks after the
    // sequence have something running to see stopped.
    c.startMotionManager();
    c.motionManager.startDeviceMotionUpdates();
    c.motionTimer = loop.schedule(0.1, true, [&c] { c.ManageMotionPosition(); });
    c.currentCameraTimerModeIndex = 1;
    c.howManyDelayedGatedTriggersLeft = 1;
    c.cameraTimerButton->setTitle("H");
    c.cameraTriggerButton->layer().setBorderColor(cg::Color::red());  // shown level
    // The flag says the level is already reached, so the trigger need not wait for a reading from
    // the motion timer. Its value is checked again at the end, because the border is repainted
    // without touching it.
    c.horizontalGyroAlerted = true;
    c.TriggerPhotoCapture();
    // No loop turn has passed since the trigger, unlike in mode 0, where the same check is still
    // false at this point.
    EXPECT_TRUE(c.multiPhotoTakingStarted) << "without a timer";
    EXPECT_FALSE(c.triggerTimer.isValid());
    EXPECT_TRUE(log.contains("gyro triggered -> go for it"));
    runUntilIdle();
    EXPECT_EQ(c.currentCameraTimerModeIndex, 0);
    EXPECT_EQ(c.cameraTimerButton->currentTitle(), "\u2303");
    EXPECT_EQ(c.cameraTriggerButton->layer().borderColor(), cg::Color::black());
    EXPECT_TRUE(c.horizontalGyroAlerted) << "painted black without changing the flag";
    EXPECT_FALSE(c.motionManager.isDeviceMotionActive());
    EXPECT_FALSE(c.motionManager.isGyroActive());
    EXPECT_FALSE(c.motionTimer.isValid());
    EXPECT_FALSE(c.gyroTimer.isValid());
    EXPECT_TRUE(log.contains("moving back"));
}

// Follows a three-lens sequence from its ordering through the timing of each shot to the alerts
// and the emptied arrays.
TEST_F(CaptureTest, ActivationOrderShootsLensOneTwoZeroWithTheirWaits) {
    app::ViewController& c = startWithCamera({0, 1, 2});
    // The index is the lens and the value its rank. Lens 1 has rank 0, lens 2 rank 1 and lens 0
    // rank 2, so the order is 1, 2, 0. Reading the values as lens numbers would give 2, 0, 1. Lens
    // 3 has a rank too but is not active, so it is left out.
    c.cameraLensActivationOrder = {2, 0, 1, 3};
    const double start = loop.now();
    c.CaptureMultiPhoto();
    EXPECT_THAT(c.captureSequenceCameraNumbers, ElementsAre(1, 2, 0));
    EXPECT_TRUE(c.capturingPhotoProcessActivityIndicator->isAnimating()) << "spins while the sequence runs";
    EXPECT_EQ(c.currentPreviewCameraNumber, 1) << "the session switched to lens 1";
    // Each lens prepares 0.5 s after the photo before it came in (the rig answers 0.05 s after a shot).
    for (const double shot : {0.5, 1.05, 1.6}) {
        // The count is read anew for each shot, so the two checks enclose exactly one new capture
        // within 0.01 s on either side. The times are 0.5, then 0.5 + 0.05 + 0.5 = 1.05, then 1.6.
        const std::size_t before = rig->calls(Kind::Capture).size();
        loop.runUntil(start + shot - 0.01);
        EXPECT_EQ(rig->calls(Kind::Capture).size(), before) << "0.5 s to prepare, shot at " << shot;
        loop.runUntil(start + shot + 0.01);
        EXPECT_EQ(rig->calls(Kind::Capture).size(), before + 1) << "shot at " << shot;
    }
    runUntilIdle();
    EXPECT_THAT(devicesOf(Kind::Capture), ElementsAre("rig-back-wide", "rig-front-wide", "rig-back-ultrawide"));
    EXPECT_THAT(c.capturedImageOriginCameraNumber, ::testing::IsEmpty()) << "emptied at the end";
    EXPECT_FALSE(c.capturingPhotoProcessActivityIndicator->isAnimating());
    // The number counts the lenses still to be shot, including the current one, so it falls from 3
    // to 1. After "processing" there is one "separate photo" for each stored picture.
    EXPECT_THAT(alerts(log),
                ElementsAre("capturing...", "capturing...3", "capturing...2", "capturing...1", "processing",
                            "separate photo", "separate photo", "separate photo", "capture done"));
    // Three shots at 0.5 s waits and the rig's 0.05 s latency.
    EXPECT_NEAR(loop.now() - start, 1.65, 0.06);
}

// Looks at the parallel arrays between two shots, since the end of the sequence empties them.
TEST_F(CaptureTest, EachPhotoKeepsItsDateAndTheLastKnownLocation) {
    location.setAuthorizationStatus(dev::LocationAuthorizationStatus::AuthorizedWhenInUse);
    location.setPosition(dev::Coordinate{48.8584, 2.2945});
    app::ViewController& c = startWithCamera({kWide, kTele});
    c.locationManager.startUpdatingLocation();
    // Lets the position reach the controller before the capture starts; the photo takes the last
    // location known when it comes in.
    loop.runPending();
    c.CaptureMultiPhoto();
    // The first shot is at 0.5 s and its photo in at 0.55 s, while the second shot waits until
    // 1.05 s. At 0.6 s each array therefore holds one entry.
    loop.runFor(0.6);  // the first photo is in, the second not yet
    ASSERT_EQ(c.capturedImageSequence.size(), 1u);
    ASSERT_EQ(c.capturedImageSequenceGPSCoordinates.size(), 1u);
    // The stored location is optional, so it is checked before it is dereferenced below.
    ASSERT_TRUE(c.capturedImageSequenceGPSCoordinates[0]);
    EXPECT_EQ(c.capturedImageSequenceGPSCoordinates[0]->coordinate, (dev::Coordinate{48.8584, 2.2945}));
    EXPECT_EQ(fnd::dateStamp(c.capturedImageSequenceCaptureDate[0]), "261219-102030");
    EXPECT_THAT(c.capturedImageOriginCameraNumber, ElementsAre(kWide));
    // A lens leaves this list once its photo is in, so the list holds the lenses still awaited.
    EXPECT_THAT(c.captureSequenceCameraNumbers, ElementsAre(kTele));
    EXPECT_EQ(c.capturedImageSequence[0].orientation(), img::Orientation::Right) << "kept as received";
    EXPECT_EQ(c.capturedImage.orientation(), img::Orientation::Up) << "the last photo, upright";
}

// The settings text belongs to the whole series and is fixed when the first photo arrives. Both
// the slider and the lens differ by the second photo, so a text built later would show 0.2 or the
// front side.
TEST_F(CaptureTest, TheSeriesTextIsTakenAtTheFirstPhoto) {
    app::ViewController& c = startWithCamera({kWide, kFront});
    c.variatorSliderValue = 0.7f;
    c.CaptureMultiPhoto();
    loop.runFor(0.6);  // the first photo is in
    ASSERT_EQ(c.capturedImageSequence.size(), 1u);
    c.variatorSliderValue = 0.2f;
    runUntilIdle();
    const fs::path folder = documents() / *defaults.stringForKey(app::keys::lastPictureTakenFileFolderName);
    for (const char* name :
         {"original_filtering_choices_separate.txt.txt", "original_filtering_choices_multi.txt.txt"}) {
        // A file that is missing reads as empty text, so the checks below fail with its name
        // instead of dereferencing an empty value.
        const std::string series = fnd::readFile(folder / name).value_or("");
        EXPECT_THAT(series, ::testing::HasSubstr("#variator#0.7#variator#")) << name;
        EXPECT_THAT(series, ::testing::HasSubstr("#camera_side#back#camera_side#")) << "the first photo's lens";
    }
}

TEST_F(CaptureTest, AFirstLensAlreadyInTheSessionStillWaits) {
    app::ViewController& c = startWithCamera({kUltraWide});
    c.CaptureMultiPhoto();
    EXPECT_TRUE(rig->calls(Kind::OpenInput).empty()) << "no switch for the preview lens";
    loop.runFor(0.49);
    EXPECT_TRUE(rig->calls(Kind::Capture).empty());
    loop.runFor(0.02);
    EXPECT_EQ(rig->calls(Kind::Capture).size(), 1u);
}

// Each refusal must leave the busy flag and the lens list as they were and take no photo. The
// cases also fix the order of the checks: with neither access granted, the camera alert alone
// appears, and a missing camera adds its own alert after "please wait".
TEST_F(CaptureTest, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        bool camera, album, busy, noCamera;
        std::vector<std::string> alerts;
    };
    for (const Case& k : {
             Case{"camera access", false, true, false, false, {"authorize camera"}},
             Case{"album access", true, false, false, false, {"authorize album access"}},
             Case{"neither", false, false, false, false, {"authorize camera"}},
             Case{"busy", true, true, true, false, {"please wait"}},
             Case{"no camera", true, true, true, true, {"please wait", "camera error"}},
         }) {
        SCOPED_TRACE(k.name);
        app::ViewController& c = startWithCamera({0, 1});
        c.photoCameraAuthorized = k.camera;
        c.photoAlbumAccessAuthorized = k.album;
        // Setting the controller's flag is not enough: the library's status and its answer to a
        // new request must agree with it, or asking again could grant the access that the case
        // denies.
        const auto status = k.album ? photos::AuthorizationStatus::Authorized : photos::AuthorizationStatus::Denied;
        library().setAuthorizationStatus(status);
        library().setRequestAnswer(status);
        c.multiPhotoTakingStarted = k.busy;
        c.thereIsNoCamera = k.noCamera;
        // Lens 3 is not among the active lenses 0 and 1, so a list rebuilt by the capture could
        // not look the same as this one.
        c.captureSequenceCameraNumbers = {3};
        log.clear();
        c.CaptureMultiPhoto();
        // Two seconds is well beyond the 0.5 s preparation, so a capture that had started in spite
        // of the refusal would show up in the rig's calls.
        loop.runFor(2);
        EXPECT_THAT(alerts(log), ElementsAreArray(k.alerts));
        EXPECT_EQ(c.multiPhotoTakingStarted, k.busy);
        EXPECT_THAT(c.captureSequenceCameraNumbers, ElementsAre(3));
        EXPECT_TRUE(rig->calls(Kind::Capture).empty());
        TearDownController();
    }
}

// The preference decides which lens a single capture takes. "preview_cam" takes the preview lens;
// "darkcam" and the unrecognised "other" both take the first active lens in activation order,
// although two lenses are active.
TEST_F(CaptureTest, SingleCaptureShootsOneLens) {
    struct Case {
        const char* preference;
        int preview;
        const char* shot;
    };
    for (const Case& k : {Case{"preview_cam", kTele, "rig-back-tele"},  // the preview lens, though inactive
                          Case{"darkcam", kTele, "rig-back-wide"},      // the first in activation order
                          Case{"other", kTele, "rig-back-wide"}}) {
        SCOPED_TRACE(k.preference);
        defaults.setString("swipe_down_trigger_preference", k.preference);
        app::ViewController& c = startWithCamera({kWide, kFront});
        c.selectPreviewCamera(k.preview, false);
        rig->clearCalls();
        c.singleCaptureFlag = true;
        c.CaptureMultiPhoto();
        // The flag serves one request: CaptureMultiPhoto clears it before it returns, so the next
        // capture is a full sequence again.
        EXPECT_FALSE(c.singleCaptureFlag);
        runUntilIdle();
        EXPECT_THAT(devicesOf(Kind::Capture), ElementsAre(k.shot));
        // In the last two cases another lens was shot, so the preview has to be switched back to
        // the telephoto lens.
        EXPECT_EQ(c.currentPreviewCameraNumber, k.preview);
        TearDownController();
    }
}

// With nothing to shoot, both the full and the single capture must undo what they had begun: busy
// flag, spinner and single flag. Otherwise the next request would be refused or would run in the
// wrong way.
TEST_F(CaptureTest, NoActiveLensEndsTheCaptureAtOnce) {
    for (bool single : {false, true}) {
        app::ViewController& c = startWithCamera({});
        c.singleCaptureFlag = single;
        // This preference looks for an active lens. "preview_cam" would shoot the preview lens
        // although it is inactive, and the single case would then not be empty.
        defaults.setString("swipe_down_trigger_preference", "darkcam");
        c.CaptureMultiPhoto();
        EXPECT_TRUE(log.contains("no activated capture camera"));
        EXPECT_FALSE(c.multiPhotoTakingStarted) << "a later capture can start";
        EXPECT_FALSE(c.capturingPhotoProcessActivityIndicator->isAnimating());
        EXPECT_FALSE(c.singleCaptureFlag);
        loop.runFor(1);
        EXPECT_TRUE(rig->calls(Kind::Capture).empty());
        // Activating a lens on the same controller shows that the empty attempt left nothing
        // behind that blocks a real capture.
        c.cameraCaptureState[kTele] = "active";
        c.CaptureMultiPhoto();
        runUntilIdle();
        EXPECT_THAT(devicesOf(Kind::Capture), ElementsAre("rig-back-tele"));
        TearDownController();
    }
}

TEST_F(CaptureTest, TheEndRestoresTheSessionAndThePreviewLens) {
    app::ViewController& c = startWithCamera({kUltraWide, kWide});
    // The preview lens is not one of the two lenses to be shot, so the session is certain to have
    // left it by the end and has to be switched back.
    c.selectPreviewCamera(kTele, false);
    c.torchToggleState = true;
    rig->clearCalls();
    c.CaptureMultiPhoto();
    // The preview lens is remembered when the capture starts, before the switches to the shot
    // lenses overwrite the current one.
    EXPECT_EQ(c.previewCameraNumberBeforeCaptures, kTele);
    runUntilIdle();
    EXPECT_EQ(c.currentPreviewCameraNumber, kTele);
    EXPECT_EQ(c.currentPreviewCamera, c.allCameras[kTele]);
    // Exactly one input means that those of the shot lenses were removed. The assertion also
    // guards the index below.
    ASSERT_EQ(c.captureSession.inputs().size(), 1u);
    EXPECT_EQ(c.captureSession.inputs()[0]->device(), c.allCameras[kTele]);
    EXPECT_TRUE(c.captureSession.isRunning());
    EXPECT_TRUE(rig->isStreaming("rig-back-tele"));
    EXPECT_EQ(rig->controls("rig-back-tele").torchMode, av::TorchMode::On) << "the torch applied again";
    EXPECT_EQ(c.cameraPreviewState[kTele], "active") << "preview states untouched by the sequence";
    EXPECT_EQ(defaults.integerForKey("activeViewfinderSourceNumber_preset1"), kTele);
    EXPECT_FALSE(c.multiPhotoTakingStarted);
    EXPECT_TRUE(c.capturedImageSequence.empty());
    EXPECT_TRUE(c.capturedImage.hasBitmap()) << "the last photo stays";
    EXPECT_EQ(events(dev::FeedbackEvent::Kind::Notification, 0), 1) << "success";
    EXPECT_EQ(events(dev::FeedbackEvent::Kind::AlertSound, 4095), 1) << "one vibration";
    EXPECT_DOUBLE_EQ(c.currentPreContrastValue, 1.0);
}

TEST_F(CaptureTest, ThePresetOfADoubleTapReturnsOnlyWithTheMultiOutput) {
    for (bool multiOn : {true, false}) {
        app::ViewController& c = startWithCamera();
        // The first entry is the multi output, which this test varies; the second stays on in both
        // runs, so a separate output alone is not enough to bring the preset back.
        c.cameraOutputModesState = {std::string(multiOn ? "on" : "off"), std::string("on")};
        c.tempForDoubleAndTripleTriggerCameraPresetNumber = 0;
        c.currentCameraPresetNumber = 1;  // the double tap's preset
        c.CaptureMultiPhoto();
        runUntilIdle();
        EXPECT_EQ(c.currentCameraPresetNumber, multiOn ? 0 : 1);
        // The number changes by the end of the sequence, while the application of the preset is
        // counted only after this further wait.
        loop.runFor(0.3);
        EXPECT_EQ(c.presetApplicationRuns, multiOn ? 1 : 0);
        TearDownController();
    }
}

// Three kinds of failure in one sequence: a photo without data, no callback at all, and data that
// does not decode. Each drops its own lens and moves on to the next, so every lens is tried once
// and none is repeated.
TEST_F(CaptureTest, FailedShotsDropTheirLensAndTheSequenceGoesOn) {
    app::ViewController& c = startWithCamera({kUltraWide, kWide, kTele});
    // Outcomes are used in shot order: lens 0 gets no data, lens 1 no answer and lens 3 an
    // undecodable picture.
    rig->scriptShots({av::ShotOutcome::NoData, av::ShotOutcome::Dropped, av::ShotOutcome::Undecodable});
    c.CaptureMultiPhoto();
    c.photoCallbackTimeout = 10;
    // Lens 1 is shot at about 1.05 s and given up 10 s later, so at 5 s the sequence is still
    // waiting for it.
    loop.runFor(5);
    EXPECT_TRUE(c.multiPhotoTakingStarted) << "waiting for the dropped shot";
    runUntilIdle();
    EXPECT_TRUE(log.contains("shot of lens 0 failed: the photo has no data"));
    EXPECT_TRUE(log.contains("shot of lens 1 failed: no photo within 10.0 s"));
    EXPECT_TRUE(log.contains("shot of lens 3 failed: the photo data is no picture"));
    EXPECT_THAT(devicesOf(Kind::Capture), ElementsAre("rig-back-ultrawide", "rig-back-wide", "rig-back-tele"));
    // Nothing was stored: the end skips what needs photos and still restores the rest.
    EXPECT_FALSE(c.multiPhotoTakingStarted);
    EXPECT_FALSE(defaults.hasKey("lastPictureTakenFileFolderName"));
    EXPECT_FALSE(fs::exists(documents() / "image_cache/raw_captures"));
    EXPECT_EQ(c.currentPreviewCameraNumber, kUltraWide);
    EXPECT_EQ(c.captureSession.inputs()[0]->device(), c.allCameras[kUltraWide]);
    EXPECT_TRUE(log.contains("no photo left to take"));
    EXPECT_FALSE(log.contains("will save multi photo 0 which could be a single one.."));
}

// The failure is found when the shot is due and takes the same path as a bad photo. As the only
// lens is dropped, the sequence ends and restores the preview, which brings a photo output back.
TEST_F(CaptureTest, AShotWithoutAPhotoOutputIsAFailedShot) {
    app::ViewController& c = startWithCamera({kUltraWide});
    c.photoOutput.reset();  // the preview lens stays, so nothing attaches a new one
    c.CaptureMultiPhoto();
    runUntilIdle();
    EXPECT_TRUE(log.contains("shot of lens 0 failed: no photo output to take the picture"));
    EXPECT_FALSE(c.multiPhotoTakingStarted);
    EXPECT_TRUE(c.photoOutput) << "the return to the preview lens attaches it again";
}

TEST_F(CaptureTest, ARawFolderThatCannotBeWrittenLosesOnlyTheRawFiles) {
    app::ViewController& c = startWithCamera({kUltraWide, kWide});
    // With both outputs off, the image messages counted below come from the raw files alone.
    c.cameraOutputModesState = {std::string("off"), std::string("off")};
    // An earlier value is stored first, so the test can tell a key left alone from one overwritten
    // with the folder that failed.
    defaults.setString(app::keys::lastPictureTakenFileFolderName, "image_cache/raw_captures/earlier");
    fs::create_directories(documents() / "image_cache");
    // A plain file takes the place of the parent folder, so no folder can be created beneath it.
    // Its own parent must exist first, hence the step before.
    fnd::writeFileAtomically(documents() / "image_cache/raw_captures", "a file where the folders go");
    c.CaptureMultiPhoto();
    loop.runFor(0.6);
    EXPECT_EQ(c.capturedImageSequence.size(), 1u) << "the photo stays in the arrays";
    runUntilIdle();
    const auto& lines = log.lines();
    // Only the start of the line is compared, so whatever follows the folder name in the message
    // does not matter.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("could not create image_cache/raw_captures/261219-102030", 0) == 0;
    })) << "the folder failure is logged";
    // One failure for each of the two photos: the second is still attempted after the first could
    // not be written.
    EXPECT_EQ(log.count("couldn't save image"), 2u);
    EXPECT_EQ(log.count("could save image"), 0u);
    EXPECT_EQ(defaults.stringForKey(app::keys::lastPictureTakenFileFolderName), "image_cache/raw_captures/earlier")
        << "the key keeps its value";
    EXPECT_THAT(devicesOf(Kind::Capture), ElementsAre("rig-back-ultrawide", "rig-back-wide")) << "the sequence went on";
    EXPECT_TRUE(log.contains("will save multi photo 2 which could be a single one.."));
    EXPECT_FALSE(c.multiPhotoTakingStarted);
}

TEST_F(CaptureTest, ALateCallbackIsNeverChargedToTheNextLens) {
    rigConfiguration.captureLatency = 10.4;  // answers after its shot was given up
    app::ViewController& c = startWithCamera({kUltraWide, kWide});
    c.CaptureMultiPhoto();
    loop.runUntil(10.6);  // lens 0 timed out at 10.5; lens 1 prepares
    EXPECT_THAT(c.captureSequenceCameraNumbers, ElementsAre(kWide));
    // Lens 1 is itself shot at 11.0 s, half a second after lens 0 was given up, so the late photo
    // falls into its preparation.
    loop.runUntil(11.0);  // lens 0's photo arrives at 10.9
    EXPECT_TRUE(log.contains("photo 1 came after its shot was given up; ignored"));
    EXPECT_THAT(c.captureSequenceCameraNumbers, ElementsAre(kWide)) << "lens 1 still awaits its own photo";
    EXPECT_TRUE(c.capturedImageSequence.empty());
    runUntilIdle(60);  // lens 1 times out at 21.0: every shot failed
    EXPECT_FALSE(c.multiPhotoTakingStarted);
    // Lens 1 was shot at 11.0 s, so its answer comes 10.4 s later, when no sequence is running. It
    // must not fill the arrays or the last photo.
    loop.runFor(1);  // its photo arrives at 21.4, after the end
    EXPECT_TRUE(log.contains("photo 2 came after its shot was given up; ignored"));
    EXPECT_EQ(rig->calls(Kind::Capture).size(), 2u);
    EXPECT_TRUE(c.capturedImageSequence.empty());
    EXPECT_FALSE(c.capturedImage.hasBitmap());
}

// Three ways out of a dark request: refused while idle, refused during a dark sequence, and
// refused without a camera. The screen may light up again only when no sequence is running.
TEST_F(CaptureTest, ADarkCaptureGivesTheBrightnessBack) {
    defaults.setString("swipe_down_trigger_preference", "darkcam");
    screen.setBrightness(0.8);
    app::ViewController& c = startWithCamera();

    // Refused while no sequence runs: the screen lights up again.
    c.photoCameraAuthorized = false;
    c.darkenScreenForCapture();
    EXPECT_DOUBLE_EQ(screen.brightness(), 0.0);
    c.TriggerPhotoCapture();
    // Mode 0 starts the capture on the next turn, so the refusal, and with it the return of the
    // brightness, happens here and not inside the trigger.
    loop.runPending();
    EXPECT_DOUBLE_EQ(screen.brightness(), 0.8);
    EXPECT_FALSE(c.darkCamState);

    // A second request during a dark sequence keeps it dark and keeps what to restore.
    c.photoCameraAuthorized = true;
    c.darkenScreenForCapture();
    c.TriggerPhotoCapture();
    loop.runPending();
    EXPECT_TRUE(c.multiPhotoTakingStarted);
    // The screen is already at 0.0 here. Saving that value again would replace the remembered 0.8,
    // and the end of the sequence would then restore a black screen.
    c.darkenScreenForCapture();
    c.TriggerPhotoCapture();
    loop.runPending();
    EXPECT_TRUE(log.contains("sorry capturing already some sequence"));
    EXPECT_DOUBLE_EQ(screen.brightness(), 0.0) << "still dark while the sequence runs";
    EXPECT_DOUBLE_EQ(c.screenBrightness, 0.8);
    // The end of the running sequence, not the refused request, gives the brightness back.
    runUntilIdle();
    EXPECT_DOUBLE_EQ(screen.brightness(), 0.8);
    EXPECT_FALSE(c.darkCamState);

    // Without a camera the busy flag stays set, yet no sequence runs: refused and lit again.
    c.thereIsNoCamera = true;
    c.multiPhotoTakingStarted = true;
    c.darkenScreenForCapture();
    c.TriggerPhotoCapture();
    loop.runPending();
    // Both "please wait" and "camera error" are raised in this state, as the refusal cases show;
    // the text display holds the later one.
    EXPECT_EQ(c.alertTextDisplayUITextView->text(), "camera error");
    EXPECT_DOUBLE_EQ(screen.brightness(), 0.8);
}

}  // namespace
}  // namespace capturetest
