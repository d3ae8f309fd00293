// The trigger's gestures, played as touches on the built screen.

#include "InteractionFixture.h"
#include "interaction/TriggerRules.h"
#include "platform/foundation/Locale.h"

namespace interactiontest {
namespace {

using interaction::PresetSwipe;

// Checks the stepping rules as plain functions first, then plays the trigger's gestures on a built
// controller: up for the timer, left and right for presets, down for a special capture, multi-taps
// and long presses. Most gesture tests follow one pattern: touch, let the loop run a little, look
// at the state in mid-sequence, then let runUntilIdle() finish the sequence and check what was
// restored. Log, haptics and screen brightness belong to the fixture, so tests that loop over
// cases account for what earlier cases left there.
TEST(TriggerRules, TimerModesAndPresetSteps) {
    struct Mode {
        int index, count, next;
    };
    // The index steps by one and wraps after the last mode, so 4 of 5 gives 0. Indexes outside the
    // range, such as -3 and 9, also land on 0.
    for (const Mode& m : std::vector<Mode>{{0, 5, 1}, {3, 5, 4}, {4, 5, 0}, {-3, 5, 0}, {9, 5, 0}})
        EXPECT_EQ(interaction::nextTimerModeIndex(m.index, m.count), m.next) << m.index;
    struct Step {
        int current;
        PresetSwipe swipe;
        std::optional<int> next;
    };
    // With three presets the numbers run from 0 to 2. Left goes up and right goes down, and a step
    // past either end yields no value instead of wrapping.
    for (const Step& s : std::vector<Step>{{0, PresetSwipe::Right, std::nullopt},
                                           {0, PresetSwipe::Left, 1},
                                           {2, PresetSwipe::Left, std::nullopt},
                                           {2, PresetSwipe::Right, 1}})
        EXPECT_EQ(interaction::steppedPresetNumber(s.current, 3, s.swipe), s.next) << s.current;
}

TEST_F(InteractionTest, SwipesUpStepTheTimerModesAndCancelACountdown) {
    app::ViewController& c = start();
    std::vector<std::string> texts;
    for (int i = 0; i < 5; ++i) {
        touch().swipe(*c.cameraTriggerButton, SwipeDirection::Up);
        loop.runFor(0.6);
        texts.push_back(c.cameraTimerDisplayOverlayTextView->text());
        if (i == 2) {
            EXPECT_EQ(c.cameraTimerButton->currentTitle(), "3s");
        }
    }
    // The texts belong to modes 1, 2, 3, 4 and 0 in that order. Modes 0 and 1 both show "0", which
    // is why the index is checked as well.
    EXPECT_EQ(texts, (std::vector<std::string>{"0", "1", "3", "10", "0"}));
    EXPECT_EQ(c.currentCameraTimerModeIndex, 0);
    EXPECT_EQ(c.howManyDelayedGatedTriggersLeft, 0);
    EXPECT_EQ(c.cameraTimerButton->currentTitle(), "\u2303");

    // Mode "3s": a tap starts the countdown, a swipe up cancels it and keeps the mode.
    for (int i = 0; i < 3; ++i) touch().swipe(*c.cameraTriggerButton, SwipeDirection::Up);
    // Three steps up from mode 0 reach index 3; a countdown needs a mode with a delay.
    ASSERT_EQ(c.currentCameraTimerModeIndex, 3);
    touch().tap(*c.cameraTriggerButton);
    touch().settle();
    ASSERT_TRUE(c.triggerTimer.isValid());
    touch().swipe(*c.cameraTriggerButton, SwipeDirection::Up);
    EXPECT_FALSE(c.triggerTimer.isValid());
    EXPECT_EQ(c.currentCameraTimerModeIndex, 3);
    EXPECT_EQ(c.cameraTimerDisplayOverlayTextView->alpha(), 0);
    // Cancelling puts the counter back to the mode's full three seconds, ready for the next tap.
    EXPECT_EQ(c.triggerCountdownSecondsLeft, 3);
    // Waits past the three seconds to show that the cancelled countdown does not shoot late.
    loop.runFor(5);
    EXPECT_FALSE(c.multiPhotoTakingStarted);
    EXPECT_EQ(log.count("sorry capturing already some sequence"), 0u);
    // With no countdown left to cancel, the same swipe steps the mode again, from 3 to 4.
    touch().swipe(*c.cameraTriggerButton, SwipeDirection::Up);
    EXPECT_EQ(c.currentCameraTimerModeIndex, 4);
}

TEST_F(InteractionTest, PresetSwipesStepWithinThePresets) {
    app::ViewController& c = start();
    struct Case {
        SwipeDirection swipe;
        int preset;
        std::string alert;
        int errors, selects;
    };
    // The cases run in order on one controller, and the error and selection counts are running
    // totals. A swipe past an end adds an error, keeps the preset and names the opposite
    // direction; a successful one adds a selection.
    const std::vector<Case> cases = {
        {SwipeDirection::Right, 0, fnd::localized("swipe left"), 1, 0},
        {SwipeDirection::Left, 1, "preset2 " + fnd::localized("preset"), 1, 1},
        {SwipeDirection::Left, 2, "preset3 " + fnd::localized("preset"), 1, 2},
        {SwipeDirection::Left, 2, fnd::localized("swipe right"), 2, 2},
        {SwipeDirection::Right, 1, "preset2 " + fnd::localized("preset"), 2, 3},
    };
    for (const Case& k : cases) {
        touch().swipe(*c.cameraTriggerButton, k.swipe);
        loop.runFor(0.3);
        EXPECT_EQ(c.currentCameraPresetNumber, k.preset);
        EXPECT_EQ(c.presetPageControl->currentPage(), k.preset);
        EXPECT_EQ(c.alertTextDisplayUITextView->text(), k.alert);
        EXPECT_EQ(notifications(dev::NotificationFeedbackType::Error), k.errors);
        EXPECT_EQ(selections(), k.selects);
        EXPECT_EQ(c.cameraLensActivationButton[3]->layer().borderColor(), ui::Color::white());
    }
    EXPECT_FALSE(c.singleCaptureFlag);
    EXPECT_FALSE(c.multiPhotoTakingStarted);
}

TEST_F(InteractionTest, MultiTapsShootOneSequenceWithAnotherPresetAndReturn) {
    struct Case {
        int taps;
        int startPreset;
        int shotWith;
    };
    // Two taps shoot with preset number 1 and three with number 2, whatever the current one is.
    // The last case already stands on 1, so the preset stays the same throughout.
    for (const Case& k : std::vector<Case>{{2, 0, 1}, {3, 0, 2}, {2, 1, 1}}) {
        SCOPED_TRACE(k.taps);
        app::ViewController& c = start();
        c.currentCameraPresetNumber = k.startPreset;
        touch().tap(*c.cameraTriggerButton, k.taps);
        touch().settle();
        // Long enough for the delayed capture to begin, short enough to see the borrowed preset
        // before it is handed back.
        loop.runFor(0.3);  // the 0.2 s delay of the capture
        EXPECT_EQ(c.currentCameraPresetNumber, k.shotWith);
        EXPECT_TRUE(c.multiPhotoTakingStarted) << "one sequence, started by the multi-tap";
        runUntilIdle();
        EXPECT_EQ(c.currentCameraPresetNumber, k.startPreset);
        EXPECT_EQ(c.presetPageControl->currentPage(), k.startPreset);
        EXPECT_EQ(log.count("double trigger"), k.taps == 2 ? 1u : 0u);
        EXPECT_EQ(log.count("triple trigger"), k.taps == 3 ? 1u : 0u);
        // The log outlives the controller of one case, so the exact counts above need it emptied
        // for the next.
        log.clear();
    }
}

TEST_F(InteractionTest, ASecondMultiTapDuringTheSequenceKeepsTheReturnToTheFirstPreset) {
    app::ViewController& c = start({0, 1, 3});
    touch().tap(*c.cameraTriggerButton, 2);
    touch().settle();
    loop.runFor(0.3);
    ASSERT_TRUE(c.multiPhotoTakingStarted);
    touch().tap(*c.cameraTriggerButton, 3);  // refused by the running sequence
    touch().settle();
    // The refused triple tap still changes the preset number. The path is 0, then 1, then 2, and
    // the end of the sequence must return to 0, not to the 1 that was current at the second
    // multi-tap.
    EXPECT_EQ(c.currentCameraPresetNumber, 2);
    runUntilIdle();
    EXPECT_EQ(c.currentCameraPresetNumber, 0);
    EXPECT_FALSE(c.presetReturnPending);
}

TEST_F(InteractionTest, APresetSwipeDuringTheSequenceIsKept) {
    app::ViewController& c = start({0, 1, 3});
    touch().tap(*c.cameraTriggerButton, 3);
    touch().settle();
    loop.runFor(0.3);
    ASSERT_TRUE(c.multiPhotoTakingStarted);
    // The triple tap borrowed preset 2, so a swipe to the right steps to 1. A choice made by hand
    // replaces the pending return, and the preset stays at 1 instead of going back to 0.
    touch().swipe(*c.cameraTriggerButton, SwipeDirection::Right);
    EXPECT_EQ(c.currentCameraPresetNumber, 1);
    runUntilIdle();
    EXPECT_EQ(c.currentCameraPresetNumber, 1);
}

TEST_F(InteractionTest, ALongPressFiresOneCaptureWithoutTheRatioCrop) {
    app::ViewController& c = start();
    touch().longPress(*c.cameraTriggerButton, 3.0);
    // Holding for three seconds must not repeat the capture: one log entry for the whole press.
    EXPECT_EQ(log.count("hopla 0"), 1u);
    EXPECT_FALSE(c.triggerLongPressStarted);
    runUntilIdle();
    EXPECT_TRUE(log.contains("Long press ended"));
    touch().longPress(*c.cameraTriggerButton);
    runUntilIdle();
    EXPECT_EQ(log.count("hopla 0"), 2u) << "a new press fires again";
}

TEST_F(InteractionTest, SwipeDownShootsOneLensOrInTheDark) {
    struct Case {
        std::string preference;
        std::size_t shots;
        bool darkened;
    };
    // Three lenses are active. The first two preferences take one picture from a single lens; the
    // dark one captures with all three.
    for (const Case& k : std::vector<Case>{{"preview_cam", 1, false}, {"first", 1, false}, {"darkcam", 3, true}}) {
        SCOPED_TRACE(k.preference);
        app::ViewController& c = start({0, 1, 3});
        defaults.setString(app::keys::swipeDownTriggerPreference, k.preference);
        screen.setBrightness(0.7);
        touch().swipe(*c.cameraTriggerButton, SwipeDirection::Down);
        // Read straight after the swipe, since the screen has to be dark before the first picture
        // is taken.
        EXPECT_EQ(screen.brightness(), k.darkened ? 0.0 : 0.7);
        // Forgets the calls made during setup, so that the count below covers this case's captures
        // alone.
        rig->clearCalls();
        runUntilIdle();
        EXPECT_EQ(rig->calls(av::RigCall::Kind::Capture).size(), k.shots);
        EXPECT_EQ(screen.brightness(), 0.7);
        EXPECT_FALSE(c.darkCamState);
    }
}

TEST_F(InteractionTest, ADarkCaptureAlwaysLightsTheScreenAgain) {
    app::ViewController& c = start();
    defaults.setString(app::keys::swipeDownTriggerPreference, "darkcam");
    screen.setBrightness(0.6);

    // Refused for want of a permission, while no sequence runs.
    c.photoCameraAuthorized = false;
    touch().swipe(*c.cameraTriggerButton, SwipeDirection::Down);
    touch().settle();
    // No sequence starts here, so the brightness cannot wait for a sequence's end to be restored.
    EXPECT_EQ(screen.brightness(), 0.6);
    c.photoCameraAuthorized = true;

    // A second dark capture while the first is pending keeps the brightness to restore.
    for (int i = 0; i < 3; ++i) touch().swipe(*c.cameraTriggerButton, SwipeDirection::Up);  // "3s"
    touch().swipe(*c.cameraTriggerButton, SwipeDirection::Down);
    touch().swipe(*c.cameraTriggerButton, SwipeDirection::Down);
    EXPECT_EQ(screen.brightness(), 0.0);
    // The first swipe saves 0.6 and darkens the screen. The second finds it at 0.0 and must not
    // save that, or the screen would stay dark after the capture.
    EXPECT_EQ(c.screenBrightness, 0.6);
    // The countdown cancelled by a swipe up.
    touch().swipe(*c.cameraTriggerButton, SwipeDirection::Up);
    // The cancelled countdown restores the brightness at once, without the loop having to run.
    EXPECT_EQ(screen.brightness(), 0.6);
    EXPECT_FALSE(c.darkCamState);
}

}  // namespace
}  // namespace interactiontest
