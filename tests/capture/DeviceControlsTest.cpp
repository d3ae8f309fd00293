// Flash, torch and focus on each lens of the rig, the level indicator and
// the haptic kinds as the recording sink hears them.

#include <numbers>

#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/capture/CaptureFixture.h"

namespace capturetest {
namespace {

using Kind = av::RigCall::Kind;

// A long press on a flash button wired as the camera screen wires it; the
// recogniser calls the controller when the press begins and when it ends.
void longPressFlashButton(app::ViewController& c, fnd::RunLoop& loop) {
    // The window is given the test's own loop, the one that runs on the virtual clock, so the
    // press and its handling belong to the same time as the rest of the test.
    auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 400, 800), &loop);
    auto root = std::make_shared<ui::View>();
    window->setRootView(root);
    auto button = std::make_shared<ui::View>();
    button->setFrame(ui::Rect(100, 100, 60, 60));
    root->addSubview(button);
    // This view only delivers the gesture. The colours the tests check are read from the
    // controller's own flashToggleButton, which is another view.
    button->addGestureRecognizer(std::make_shared<ui::LongPressGestureRecognizer>(
        [&c](ui::GestureRecognizer& press) { c.ToggleTorchWithGesture(press); }));
    ui::TouchInjector touch(*window);
    touch.longPress(*button);
    touch.settle();
}

// Every lock of the lens was released again.
void expectLocksReleased(const av::VirtualRig& rig, const std::string& id) {
    // A balance, not a check of order: Lock, Unlock, Lock, Unlock ends at 0, while Lock, Lock,
    // Unlock ends at 1 and fails. It covers the calls since the last clearCalls, so clearing while
    // a lock is held would leave the count at -1.
    int held = 0;
    for (const auto& call : rig.calls())
        if (call.device == id && call.kind == Kind::Lock) ++held;
        else if (call.device == id && call.kind == Kind::Unlock) --held;
    EXPECT_EQ(held, 0) << id;
}

// Each lens goes through one torch press, flash on and flash off. On the front lens the
// controller's states still toggle while the device modes stay Off, and hasFlash and hasTorch
// choose between the two outcomes.
TEST_F(CaptureTest, FlashAndTorchPerLens) {
    struct Case {
        int lens;
        const char* id;
        bool hasFlash, hasTorch;
    };
    for (const Case& k : {Case{kUltraWide, "rig-back-ultrawide", true, true}, Case{kWide, "rig-back-wide", true, true},
                          Case{kFront, "rig-front-wide", false, false}, Case{kTele, "rig-back-tele", true, true}}) {
        SCOPED_TRACE(k.id);
        app::ViewController& c = startWithCamera();
        c.selectPreviewCamera(k.lens, false);
        // Drops whatever the lens switch recorded, so the lock balance at the end covers only the
        // torch press and the two flash toggles.
        rig->clearCalls();

        longPressFlashButton(c, loop);
        EXPECT_TRUE(c.torchToggleState) << "toggled once per press, with or without a torch";
        EXPECT_EQ(rig->controls(k.id).torchMode, k.hasTorch ? av::TorchMode::On : av::TorchMode::Off);
        // Bound once and read again after each toggle, so the controller has to restyle this same
        // button rather than put a new one in its place.
        const ui::Button& button = *c.flashToggleButton;
        if (k.hasTorch) {
            EXPECT_EQ(button.layer().borderColor(), ui::Color::white());
        }

        // Where there is a torch it is still lit from the press, so this one call must both turn
        // the flash on and put the torch out.
        c.ToggleFlash();
        EXPECT_TRUE(c.flashToggleState);
        EXPECT_EQ(rig->controls(k.id).flashMode, k.hasFlash ? av::FlashMode::On : av::FlashMode::Off);
        EXPECT_EQ(rig->controls(k.id).torchMode, av::TorchMode::Off) << "flash switches the torch off";
        // On the front lens the press left the state true and nothing resets it, so true is
        // expected there; on the other three it has gone back to false.
        EXPECT_EQ(c.torchToggleState, !k.hasFlash) << "the state follows only where the flash is";
        if (k.hasFlash) {
            EXPECT_EQ(button.backgroundColor(), ui::Color::white());
            EXPECT_EQ(button.layer().borderColor(), ui::Color::black()) << "the torch shown off";
        }

        c.ToggleFlash();
        EXPECT_FALSE(c.flashToggleState);
        EXPECT_EQ(rig->controls(k.id).flashMode, av::FlashMode::Off);
        if (k.hasFlash) {
            EXPECT_EQ(button.backgroundColor(), ui::Color::darkGray());
        }
        // The log is not cleared between lenses, so a bad line from one round fails the later
        // rounds too, under their trace names. The first failure names the lens to look at.
        for (const std::string& line : log.lines()) {
            EXPECT_EQ(line.find("not supported"), std::string::npos) << "only supported modes are set: " << line;
            EXPECT_EQ(line.find("without a configuration lock"), std::string::npos) << "set under the lock: " << line;
        }
        expectLocksReleased(*rig, k.id);
        // Without this, controller() would hand out the same object again, and startWithCamera
        // sets neither toggle state itself. A torch state left true by the front lens could then
        // turn the first press on the tele lens into a switch-off. The reference c is dead after
        // this line.
        TearDownController();
    }
}

TEST_F(CaptureTest, TheFlashOfEveryShotFollowsTheDevice) {
    app::ViewController& c = startWithCamera({kWide, kFront});
    // The states are written directly instead of through ToggleFlash, so no device has been
    // touched when the sequence starts and the modes found later come from the sequence.
    c.flashToggleState = true;
    c.torchToggleState = true;  // both on: the switch applies the torch, then the flash that puts it out
    c.CaptureMultiPhoto();
    runUntilIdle();
    const auto shots = rig->calls(Kind::Capture);
    // Shots come in activation order, which startWithCamera sets to the lens number: wide (1),
    // then front (2). The assert ends the test before the indexing below if a shot is missing.
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].request.flashMode, av::FlashMode::On) << "the wide lens has a flash";
    EXPECT_EQ(shots[1].request.flashMode, av::FlashMode::Off) << "the front lens has none";
    EXPECT_FALSE(c.torchToggleState) << "shot with the flash; the torch stays off";
    EXPECT_TRUE(c.flashToggleState);
    EXPECT_EQ(rig->controls("rig-back-wide").torchMode, av::TorchMode::Off);
    EXPECT_EQ(rig->controls("rig-back-ultrawide").torchMode, av::TorchMode::Off) << "the preview lens of before";
}

TEST_F(CaptureTest, AFailedLockChangesNothingAndHoldsNoLock) {
    // Must come before startWithCamera, because the rig is built from this configuration on the
    // first call to controller().
    rigConfiguration.lenses[0].failsLock = true;  // the ultra-wide, lens 0
    app::ViewController& c = startWithCamera();
    c.ToggleFlash();
    EXPECT_TRUE(log.contains("error"));
    // startWithCamera cleared the recorded calls as its last step, so an empty list here speaks
    // for ToggleFlash alone, and the one further down for the focus call as well.
    EXPECT_TRUE(rig->calls(Kind::ApplyControls).empty());
    EXPECT_TRUE(rig->calls(Kind::Unlock).empty());
    c.setFocusPoint(false, 0.3, 0.4);
    EXPECT_EQ(c.cameraFocusPoint[kUltraWide], (cg::Point{0.3, 0.4})) << "stored before the lock";
    EXPECT_TRUE(rig->calls(Kind::ApplyControls).empty());
}

TEST_F(CaptureTest, WithoutACameraTheFlashButtonOnlyAlerts) {
    // Emptied before controller() builds the rig. startWithCamera is not used here, since it would
    // go on to mark lens 0 active and start the session.
    rigConfiguration.lenses.clear();
    app::ViewController& c = controller();
    c.discoverCameras();
    c.ToggleFlash();
    EXPECT_EQ(c.alertTextDisplayUITextView->text(), "camera error");
    EXPECT_FALSE(c.flashToggleState);
    // Cleared before each next step, otherwise the alert left by the step before would satisfy the
    // next check.
    c.alertTextDisplayUITextView->setText("");
    longPressFlashButton(c, loop);
    EXPECT_EQ(c.alertTextDisplayUITextView->text(), "camera error");
    EXPECT_FALSE(c.torchToggleState);
    c.alertTextDisplayUITextView->setText("");
    c.focusAtViewfinderPoint({100, 100});
    EXPECT_EQ(c.alertTextDisplayUITextView->text(), "camera error");
    c.setTorchMode("on");  // on return to the foreground: nothing to light
    EXPECT_FALSE(c.torchToggleState);
}

TEST_F(CaptureTest, FocusPointsAndTheirResetPerLens) {
    struct Case {
        int lens;
        const char* id;
        av::FocusMode setFocus, resetFocus;
    };
    // The ultra-wide has a fixed focus: it meters at the point but keeps its focus mode.
    for (const Case& k : {Case{kWide, "rig-back-wide", av::FocusMode::AutoFocus, av::FocusMode::ContinuousAutoFocus},
                          Case{kUltraWide, "rig-back-ultrawide", av::FocusMode::Locked, av::FocusMode::Locked}}) {
        SCOPED_TRACE(k.id);
        app::ViewController& c = startWithCamera();
        c.selectPreviewCamera(k.lens, false);
        // The reset message is looked for below. Without this the second lens would find the one
        // logged for the first.
        log.clear();
        c.setFocusPoint(false, 0.3, 0.6);
        // This is a copy of the device's values at this moment, which is why it is fetched again
        // after the next call.
        av::DeviceControls controls = rig->controls(k.id);
        EXPECT_EQ(controls.focusMode, k.setFocus);
        EXPECT_EQ(controls.exposureMode, av::ExposureMode::AutoExpose);
        EXPECT_EQ(controls.exposurePointOfInterest, (av::PointOfInterest{0.3, 0.6}));
        EXPECT_EQ(c.cameraFocusPoint[k.lens], (cg::Point{0.3, 0.6}));

        // Only 0.02 away from the stored point on each axis, which counts as the same spot. The
        // second tap therefore resets the lens to the centre instead of moving the point.
        c.setFocusPoint(false, 0.32, 0.58);  // the same spot again
        controls = rig->controls(k.id);
        EXPECT_EQ(controls.focusMode, k.resetFocus);
        EXPECT_EQ(controls.exposureMode, av::ExposureMode::ContinuousAutoExposure);
        EXPECT_EQ(controls.exposurePointOfInterest, (av::PointOfInterest{0.5, 0.5}));
        // The stored value after a reset lies far outside the 0 to 1 range of real points, so no
        // later tap can be taken for a repeat of it. That is why the third call below sets the
        // point again.
        EXPECT_EQ(c.cameraFocusPoint[k.lens], (cg::Point{-10, -10}));
        EXPECT_TRUE(log.contains("same focus point - reset to center continuous autofocus"));

        c.setFocusPoint(false, 0.32, 0.58);  // a third time sets it again
        EXPECT_EQ(c.cameraFocusPoint[k.lens], (cg::Point{0.32, 0.58}));
        // The point equals the stored one exactly, so without the force flag this call would be a
        // repeat and reset the lens to the centre.
        c.setFocusPoint(true, 0.32, 0.58);  // forced: applied, never a repeat
        EXPECT_EQ(c.cameraFocusPoint[k.lens], (cg::Point{0.32, 0.58}));
        for (const std::string& line : log.lines()) {
            EXPECT_EQ(line.find("not supported"), std::string::npos) << "only supported modes are asked: " << line;
            EXPECT_EQ(line.find("without a configuration lock"), std::string::npos) << "set under the lock: " << line;
        }
        // Here the balance also takes in the lens switch, as the calls are not cleared after
        // selectPreviewCamera.
        expectLocksReleased(*rig, k.id);
        TearDownController();
    }
}

TEST_F(CaptureTest, TheFocusCircleIsDrawnAndRemoved) {
    app::ViewController& c = startWithCamera({kWide});
    c.selectPreviewCamera(kWide, false);
    c.setFocusPoint(false, 0.25, 0.75);
    const cg::Rect box = c.focusCircleLayer->path().boundingBox();
    EXPECT_NEAR(box.width(), 60, 1e-6) << "radius 30, not scaled by the idiom";
    EXPECT_EQ(c.focusCircleLayer->fillColor(), cg::Color::black().withAlpha(0.2));
    EXPECT_EQ(c.focusCircleLayer->strokeColor(), cg::Color::white().withAlpha(0.5));
    EXPECT_DOUBLE_EQ(c.focusCircleLayer->lineWidth(), 0.5);
    // A sequence's lens switch restores the stored point on that lens.
    c.cameraCaptureState[kTele] = "active";
    // Written straight into the table, with no call to the device, so the point read from the tele
    // lens after the run was put there by the sequence.
    c.cameraFocusPoint[kTele] = {0.6, 0.1};
    c.CaptureMultiPhoto();
    runUntilIdle();
    EXPECT_EQ(rig->controls("rig-back-tele").focusPointOfInterest, (av::PointOfInterest{0.6, 0.1}));
}

TEST_F(CaptureTest, TheLevelTapsOnlyOnAChange) {
    // Attitudes are in radians; 5 * deg is about 0.087.
    constexpr double deg = std::numbers::pi / 180;
    app::ViewController& c = startWithCamera();
    device.setOrientation(dev::DeviceOrientation::LandscapeLeft);
    dev::MotionSimulation& world = motion;
    c.ManageMotionPosition();
    EXPECT_TRUE(log.contains("no motion?")) << "before the updates start";
    c.motionManager.startDeviceMotionUpdates();

    world.setAttitude({5 * deg, 0, 0});
    c.ManageMotionPosition();  // the flag starts shown: the first poll off level taps lightly
    EXPECT_FALSE(c.horizontalGyroAlerted);
    // Half a degree counts as level and one degree no longer does. The first poll here taps
    // heavily and raises the flag; the second finds it already raised and stays silent.
    world.setAttitude({0.5 * deg, 0, 0});
    c.ManageMotionPosition();
    c.ManageMotionPosition();
    EXPECT_TRUE(c.horizontalGyroAlerted);
    world.setAttitude({1.0 * deg, 0, 0});
    c.ManageMotionPosition();
    EXPECT_FALSE(c.horizontalGyroAlerted);
    EXPECT_EQ(events(dev::FeedbackEvent::Kind::Impact, 2), 1) << "one heavy tap";
    EXPECT_EQ(events(dev::FeedbackEvent::Kind::Impact, 0), 2) << "two light taps";

    c.multiPhotoTakingStarted = true;  // a sequence runs: colours change, no taps
    world.setAttitude({0, 0, 0});
    c.ManageMotionPosition();
    EXPECT_TRUE(c.horizontalGyroAlerted);
    // Still the one heavy and two light taps from before, although the flag has changed once more.
    // Counting all events also rules out a tap of some other kind.
    EXPECT_EQ(haptics->events().size(), 3u);
}

TEST_F(CaptureTest, TheMotionManagerStartsTheGyroPoll) {
    app::ViewController& c = controller();
    c.startMotionManager();
    EXPECT_TRUE(c.motionManager.isGyroActive());
    EXPECT_DOUBLE_EQ(c.motionManager.gyroUpdateInterval(), 1.0 / 60);
    EXPECT_TRUE(c.gyroTimer.isValid());
    EXPECT_DOUBLE_EQ(c.gyroTimer.interval(), 0.01);
    // Stops the running poll before the timer is replaced below.
    c.gyroTimer.invalidate();

    motion.setGyroAvailable(false);
    // The same controller as c, since the fixture keeps one until it is torn down. The timer and
    // the gyro updates of the first start are therefore undone by hand before the second.
    app::ViewController& again = controller();
    again.gyroTimer = {};
    again.motionManager.stopGyroUpdates();
    again.startMotionManager();
    EXPECT_TRUE(log.contains("gyro is not available"));
    EXPECT_FALSE(again.gyroTimer.isValid());
}

TEST_F(CaptureTest, EachHapticKindPlaysOnItsOwnGenerator) {
    app::ViewController& c = controller();
    using K = dev::FeedbackEvent::Kind;
    struct Case {
        const char* kind;
        K played;
        int value;
    };
    // For impacts the value rises with strength, from light 0 to heavy 2. The last three rows show
    // that an empty or unknown kind falls back to the selection event instead of failing or
    // staying silent.
    for (const Case& k :
         {Case{"select", K::Selection, 0}, Case{"heavy impact", K::Impact, 2}, Case{"medium impact", K::Impact, 1},
          Case{"light impact", K::Impact, 0}, Case{"success", K::Notification, 0}, Case{"warning", K::Notification, 1},
          Case{"error", K::Notification, 2}, Case{"", K::Selection, 0}, Case{"Select", K::Selection, 0},
          Case{"boom", K::Selection, 0}}) {
        haptics->clear();
        // Played twice so that the generators of two calls can be compared; the clear above keeps
        // the count at exactly two for each kind.
        c.hapticFeedback(k.kind);
        c.hapticFeedback(k.kind);
        ASSERT_EQ(haptics->events().size(), 2u) << k.kind;
        EXPECT_EQ(haptics->events()[0].kind, k.played) << k.kind;
        EXPECT_EQ(haptics->events()[0].value, k.value) << k.kind;
        EXPECT_NE(haptics->events()[0].generator, haptics->events()[1].generator) << "a new generator each call";
    }
}

}  // namespace
}  // namespace capturetest
