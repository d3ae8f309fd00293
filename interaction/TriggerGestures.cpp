// The trigger's gestures beyond the plain tap: a sequence with another
// preset, a dark or single-lens capture, a capture without the ratio crop,
// the countdown and timer mode, and the preset steps.

#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "interaction/TriggerRules.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Animation.h"

namespace app {

// Switches to another preset and remembers the one to return to. From preset 3 a double tap saves
// 3 and loads 1; a triple tap while that return is pending loads 2 and still keeps 3.
void ViewController::shootOnceWithPreset(int presetNumber) {
    // A second multi-tap before the sequence ends must not make its own
    // preset the one to return to: the first return stays pending.
    if (!presetReturnPending) {
        tempForDoubleAndTripleTriggerCameraPresetNumber = currentCameraPresetNumber;
        presetReturnPending = true;
    }
    currentCameraPresetNumber = presetNumber;
    loadAppPreferences();
    setPresetPageControlPage(currentCameraPresetNumber);
}

void ViewController::TriggerButtonDoubleTap() {
    fnd::log("double trigger");
    shootOnceWithPreset(1);
    delayTimer = runLoop.schedule(0.2, false, whileAlive([this] { TriggerPhotoCapture(); }));
}

void ViewController::TriggerButtonTripleTap() {
    fnd::log("triple trigger");
    shootOnceWithPreset(2);
    // Drops the capture a double tap may have scheduled within the last 0.2 seconds, so the two
    // gestures do not both take one.
    delayTimer.invalidate();
    delayTimer = runLoop.schedule(0.2, false, whileAlive([this] { TriggerPhotoCapture(); }));
}

void ViewController::TriggerButtonDownGesture() {
    fnd::log("swiped down");
    // Either effect must be in place before TriggerPhotoCapture is called, so the choice is made
    // first.
    if (appDefaults.stringForKey(keys::swipeDownTriggerPreference) == "darkcam") darkenScreenForCapture();
    else singleCaptureFlag = true;
    TriggerPhotoCapture();
}

void ViewController::TriggerLongPressGestureWithSender(ui::GestureRecognizer& sender) {
    fnd::log("long press");
    fnd::log("sender = " + std::to_string(sender.view() ? sender.view()->tag() : 0));
    switch (sender.state()) {
    case ui::GestureState::Began:
        if (triggerLongPressStarted) return;
        triggerLongPressStarted = true;
        // Set ahead of the call, so the capture started here already finds the flag.
        noRatioTriggerFlag = true;
        TriggerPhotoCapture();
        break;
    case ui::GestureState::Ended:
        fnd::log("Long press ended");
        triggerLongPressStarted = false;
        break;
    default: break;
    }
}

// Has two roles: during a countdown it cancels the capture and keeps the mode; otherwise it moves
// to the next timer mode and adjusts the button, the motion updates and the overlay to it.
void ViewController::TriggerButtonUpGesture() {
    fnd::log("swiped up");
    const int modes = static_cast<int>(cameraTimerModesMatrix.size());
    // An index outside the matrix counts as 0 seconds, which also covers an empty matrix.
    auto secondsOf = [&](int index) { return index >= 0 && index < modes ? cameraTimerModesMatrix[index].seconds : 0; };
    if (triggerTimer.isValid()) {
        triggerCountdownTimer.invalidate();
        triggerTimer.invalidate();
        showTimerOverlay(0.0);
        // Puts the full time of the unchanged mode back, so the next countdown does not start from
        // what was left of this one.
        triggerCountdownSecondsLeft = secondsOf(currentCameraTimerModeIndex);
        // The cancelled capture will not light a darkened screen again.
        if (!multiPhotoTakingStarted) restoreScreenAfterDarkCapture();
        return;
    }
    // With three modes, repeated swipes go 0, 1, 2 and back to 0, the mode without a delayed
    // trigger.
    currentCameraTimerModeIndex = interaction::nextTimerModeIndex(currentCameraTimerModeIndex, modes);
    if (currentCameraTimerModeIndex == 0) {
        howManyDelayedGatedTriggersLeft = 0;
        fnd::log("moving back");
        ui::animate(0.25, [this] { placeTimerButtonOnTrigger(); });
        setTimerButtonTitle("\u2303");
    } else {
        howManyDelayedGatedTriggersLeft = 1;
        const TimerMode mode = cameraTimerModesMatrix[currentCameraTimerModeIndex];
        fnd::log("the trigger mode from matrix : " + mode.label);
        // This mode polls ManageMotionPosition every 0.1 seconds while the motion updates run. The
        // repeating timer does not end by itself; the other branch stops it together with the
        // updates.
        if (mode.label == "H") {
            motionManager.startDeviceMotionUpdates();
            motionManager.startGyroUpdates();
            fnd::log("gyro and motion started");
            motionTimer = runLoop.schedule(0.1, true, whileAlive([this] { ManageMotionPosition(); }));
        } else {
            paintTriggerBorder(cg::Color::black());
            fnd::log("gyro and motion stopped");
            motionManager.stopDeviceMotionUpdates();
            motionManager.stopGyroUpdates();
            motionTimer.invalidate();
            gyroTimer.invalidate();
        }
        // The label is captured by copy, since the local mode may be gone when the second block
        // runs.
        ui::animate(
            0.25, [this] { alignTimerButtonWithTrigger(); }, [this, label = mode.label] { showTimerModeLabel(label); });
        ui::animate(0.25, 0.25, [this] { raiseTimerButtonAboveTrigger(); });
    }
    setTimerOverlayText(std::to_string(secondsOf(currentCameraTimerModeIndex)));
}

void ViewController::alignTimerButtonWithTrigger() {
    ui::Rect frame = cameraTimerButton->frame();
    // Only the height on the screen is matched; the button keeps its x and its size.
    frame.origin.y = cameraTriggerButton->frame().origin.y;
    cameraTimerButton->setFrame(frame);
}

void ViewController::showTimerModeLabel(const std::string& label) {
    setTimerButtonTitle(label);
    cameraTimerButton->setTitleColor(cg::Color::white());
}

void ViewController::raiseTimerButtonAboveTrigger() {
    const ui::Rect trigger = cameraTriggerButton->frame();
    // Centres the button just above the trigger's top edge: a trigger centred at y 700 and 80
    // high, with iPadFactor 1, gives 700 - 40 - 6 = 654.
    cameraTimerButton->setCenter({trigger.center().x, trigger.center().y - 0.5 * trigger.size.height - 6 * iPadFactor});
    cameraTimerButton->setBackgroundColor(activeCaptureButtonColor.withAlpha(0.2));
}

void ViewController::TriggerButtonRightGesture() {
    fnd::log("swiped right");
    stepPreset(true);
}

void ViewController::TriggerButtonLeftGesture() {
    fnd::log("swiped left");
    stepPreset(false);
}

void ViewController::stepPreset(bool toPrevious) {
    // While the filmulator panel is visible the swipe belongs to it, and the preset stays as it
    // is.
    if (frameskinFilmulatorPanelView && frameskinFilmulatorPanelView->alpha() != 0.0) {
        if (toPrevious) FilmLogoButtonRightGesture();
        else FilmLogoButtonLeftGesture();
        return;
    }
    for (const auto& button : cameraLensActivationButton) button->layer().setBorderColor(cg::Color::white());
    const std::optional<int> next =
        interaction::steppedPresetNumber(currentCameraPresetNumber, static_cast<int>(cameraPresetNames.size()),
                                         toPrevious ? interaction::PresetSwipe::Right : interaction::PresetSwipe::Left);
    // Presets do not wrap. At the first one a swipe right finds nothing, and the alert names the
    // direction that still leads somewhere, "swipe left".
    if (!next) {
        displayAlert(fnd::localized(toPrevious ? "swipe left" : "swipe right"));
        hapticFeedback("error");
        return;
    }
    hapticFeedback("select");
    // Read before the number changes, because the key is built from the name of the current
    // preset.
    const bool previousHidden = appDefaults.stringForKey(presetKey(keys::inputButtonsVisible, currentPresetName())) ==
                                "hidden";
    currentCameraPresetNumber = *next;
    const std::string& P = currentPresetName();
    // A preset that shows its lens column also brings back its own preview lens; the column then
    // regains its full size before it slides up. A hidden column is left alone here.
    if (appDefaults.stringForKey(presetKey(keys::inputButtonsVisible, P)) != "hidden") {
        currentPreviewCameraNumber =
            static_cast<int>(appDefaults.integerForKey(presetKey(keys::activeViewfinderSourceNumber, P)));
        dwarfUndwarfInputsWithForceUndwarf(true, false);
        UnhideInputsUp();
    } else if (!previousHidden) {
        fnd::log(toPrevious ? "dont get right" : "dont get left");
    }
    displayAlert(P + " " + fnd::localized("preset"));
    // The swiped preset is the one to keep: a pending return has nothing to undo.
    tempForDoubleAndTripleTriggerCameraPresetNumber = currentCameraPresetNumber;
    presetReturnPending = false;
    setPresetPageControlPage(currentCameraPresetNumber);
    loadAppPreferences();
    setPresetPageControlPage(currentCameraPresetNumber);
    // Comes after loadAppPreferences, so the example is refreshed with the new preset loaded.
    refreshFrameskinFilmulatorExample();
}

}  // namespace app
