// The capture sequence: the checks that refuse a capture, the lenses to
// shoot, one step per lens (switch, prepare, shoot) and the ordered end.

#include "capture/CaptureSequence.h"

#include <algorithm>

#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "capture/LensTable.h"
#include "platform/device/Haptics.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Animation.h"

namespace capture {

// An unset preference compares unequal to "preview_cam", so it takes the first lens like any other
// value. With the sequence {2, 0} and preview lens 1, "preview_cam" gives {1} and everything else
// gives {2}.
std::vector<int> singleCaptureLenses(const std::vector<int>& sequence, std::optional<int> previewLens,
                                     const std::optional<std::string>& swipeDownPreference) {
    if (swipeDownPreference == "preview_cam") {
        if (previewLens) return {*previewLens};
        return {};
    }
    if (sequence.empty()) return {};
    return {sequence.front()};
}

std::string lensesLeftAlert(const std::string& text, std::size_t lensesLeft) {
    return text + std::to_string(lensesLeft);
}

}  // namespace capture

namespace app {

namespace {

// Logged by CaptureNextPhotoInSequence once a shot is scheduled and again once the sequence has
// ended, but not when a lens has no camera.
constexpr const char* kStepDone = "single next photo picture process done";

}  // namespace

// Works as a gate in front of the sequence: the refusals come first, then the busy flag is set,
// the lens list is built and the first step runs. The flag stays set until the list turns out
// empty here or finishCaptureSequence clears it.
void ViewController::CaptureMultiPhoto() {
    HideFrameFilmPanel();
    checkPhotoLibraryAuthorization();

    if (!photoCameraAuthorized || !photoAlbumAccessAuthorized) {
        displayAlert(fnd::localized(!photoCameraAuthorized ? "authorize camera" : "authorize album access"));
        // A dark capture refused while no sequence runs would leave the screen dark.
        if (!multiPhotoTakingStarted) restoreScreenAfterDarkCapture();
        return;
    }
    if (multiPhotoTakingStarted) {
        fnd::log("sorry capturing already some sequence");
        displayAlert(fnd::localized("please wait"));
        if (thereIsNoCamera) {
            displayAlert(fnd::localized("camera error"));
            // Without a camera the flag is set for good and no sequence runs to light the screen again.
            restoreScreenAfterDarkCapture();
        }
        return;
    }

    multiPhotoTakingStarted = true;
    startCaptureActivityIndicator();
    displayAlert(fnd::localized("capturing..."));
    // The steps overwrite currentPreviewCameraNumber at each lens switch; finishCaptureSequence
    // goes back to this copy.
    previewCameraNumberBeforeCaptures = currentPreviewCameraNumber;

    captureSequenceCameraNumbers = capture::activationOrderedLenses(cameraLensActivationOrder, cameraCaptureState);
    fnd::log(capture::lensListText(captureSequenceCameraNumbers));
    if (singleCaptureFlag) {
        // The list is replaced, not filtered, so the later steps need no special case for a single
        // capture. An empty result, such as "preview_cam" with no preview lens, is caught by the
        // check below.
        captureSequenceCameraNumbers =
            capture::singleCaptureLenses(captureSequenceCameraNumbers, currentPreviewCameraNumber,
                                         appDefaults.stringForKey(keys::swipeDownTriggerPreference));
        // The flag serves one capture; unless it is set again, the next one shoots the whole
        // sequence.
        singleCaptureFlag = false;
    }

    if (captureSequenceCameraNumbers.empty()) {
        // Only damaged settings leave no lens active; the capture ends here
        // rather than keeping the busy flag set for good.
        fnd::log("no activated capture camera");
        multiPhotoTakingStarted = false;
        stopCaptureActivityIndicator();
        restoreScreenAfterDarkCapture();
        return;
    }
    fnd::log("the sequence of photos to be taken: " + capture::lensListText(captureSequenceCameraNumbers));
    CaptureNextPhotoInSequence();
}

// The list is the work still to do: a step reads its front lens without removing it, and an empty
// list ends the sequence. The step only prepares the lens and starts a timer; CapturePhoto then
// takes the picture.
void ViewController::CaptureNextPhotoInSequence() {
    if (captureSequenceCameraNumbers.empty()) {
        finishCaptureSequence();
        fnd::log(kStepDone);
        return;
    }
    fnd::log(capture::lensListText(captureSequenceCameraNumbers));
    // The count still includes the lens about to be shot, so three lenses count down 3, 2, 1.
    displayAlert(capture::lensesLeftAlert(fnd::localized(noRatioTriggerFlag ? "full capture" : "capturing..."),
                                          captureSequenceCameraNumbers.size()));

    const int lens = captureSequenceCameraNumbers.front();
    // The lens number indexes allCameras. The size is cast to int so that the comparison stays
    // signed.
    if (lens < 0 || lens >= static_cast<int>(allCameras.size())) {
        dropFailedShot("lens " + std::to_string(lens) + " has no camera");
        return;
    }
    // An empty currentPreviewCameraNumber differs from every lens, so the first step also attaches
    // a camera when there was no preview.
    if (lens != currentPreviewCameraNumber) {
        // Camera and number change together and before the calls below: setFocusPoint,
        // setTorchMode and setFlashMode act on currentPreviewCamera, and setFocusPoint looks up
        // its stored point by the number.
        currentPreviewCamera = allCameras[lens];
        currentPreviewCameraNumber = lens;
        captureSession.stopRunning();
        attachPreviewCameraToSession();
        measurePreviewLensFormat(lens);
        RemovePointInCamera();
        // The point is forced because it equals the stored one: unforced, setFocusPoint would take
        // it for a repeated touch and reset the lens to the centre.
        if (lens < static_cast<int>(cameraFocusPoint.size()) && cameraFocusPoint[lens] != capture::kNoFocusPoint)
            setFocusPoint(true, cameraFocusPoint[lens].x, cameraFocusPoint[lens].y);
        captureSession.startRunning();
        // Torch before flash: turning the flash on ends by switching the torch off, so the flash
        // wins when both toggles are set.
        setTorchMode(torchToggleState ? "on" : "off");
        setFlashMode(flashToggleState ? "on" : "off");
    }
    updateViewfinderRatioGuides();
    // Every lens gets its time to prepare, also the one already in the session.
    waitToShootTimer = runLoop.schedule(timingForCameraToPrepare, false, whileAlive([this] { CapturePhoto(); }));
    fnd::log("will take a picture");
    fnd::log(kStepDone);
}

// The flash follows the mode the device is in, not flashToggleState, and any mode other than On is
// sent as Off. A camera without flash keeps the default settings.
void ViewController::CapturePhoto() {
    av::CapturePhotoSettings settings = av::CapturePhotoSettings::photoSettings();
    if (currentPreviewCamera && currentPreviewCamera->hasFlash())
        settings.setFlashMode(currentPreviewCamera->flashMode() == av::FlashMode::On ? av::FlashMode::On
                                                                                     : av::FlashMode::Off);
    if (!photoOutput) {
        dropFailedShot("no photo output to take the picture");
        return;
    }
    requestPhoto(settings);
}

// Reached with an empty lens list, whether or not any shot succeeded. The pictures are processed
// and saved before their lists are cleared, and the session returns to the preview lens last.
void ViewController::finishCaptureSequence() {
    displayAlert(fnd::localized("processing"));
    dev::playAlertSound(dev::kSystemSoundIDVibrate);
    stopCaptureActivityIndicator();
    // Only the number goes back here; currentPreviewCamera remains the last lens attached until
    // the end of this method.
    currentPreviewCameraNumber = previewCameraNumberBeforeCaptures;
    hapticFeedback("success");

    fnd::log("no photo left to take");
    if (!capturedImageSequence.empty()) {
        fnd::log("will save multi photo " + std::to_string(capturedImageSequence.size()) +
                 " which could be a single one..");
        double maxHeight = 0.0;
        double totalWidth = 0.0;
        processCapturedImageSequence(maxHeight, totalWidth);

        // When "multi" is missing, the index equals the number of strings. With three strings and
        // three states that is 3, which the bound below refuses.
        const auto multi = std::find(cameraOutputFormatButtonStrings.begin(), cameraOutputFormatButtonStrings.end(),
                                     std::string("multi")) -
                           cameraOutputFormatButtonStrings.begin();
        if (multi < static_cast<std::ptrdiff_t>(cameraOutputModesState.size()) &&
            cameraOutputModesState[multi] == "on") {
            composeAndSaveMultiPhoto(maxHeight, totalWidth);
            deselectTransmodifierSwitch();
            recalculateTransmodulatedImage(lastEditorCacheFileName);
            fnd::log("resetting pre-luminosity value");
            fnd::log("resetting pre-contrast value");
            currentPreLuminosityValue = 0.0;
            currentPreContrastValue = 1.0;
            if (tempForDoubleAndTripleTriggerCameraPresetNumber != currentCameraPresetNumber) {
                currentCameraPresetNumber = tempForDoubleAndTripleTriggerCameraPresetNumber;
                loadAppPreferences();
                setPresetPageControlPage(currentCameraPresetNumber);
            }
        }
    }
    // The dark screen and the lists are put back also when every shot
    // failed, so that the next capture starts from a clean state.
    if (appDefaults.stringForKey(keys::swipeDownTriggerPreference) == "darkcam") restoreScreenAfterDarkCapture();
    // These lists are emptied together so that no entry of this sequence can end up beside the
    // pictures of the next.
    capturedImageSequence.clear();
    capturedImageSequenceCaptureDate.clear();
    capturedImageSequenceGPSCoordinates.clear();
    captureSequenceCameraNumbers.clear();
    capturedImageOriginCameraNumber.clear();
    capturedImageSequenceStamps.clear();

    // Until this line CaptureMultiPhoto refuses a new capture, so a new sequence starts with the
    // lists already empty.
    multiPhotoTakingStarted = false;
    presetReturnPending = false;

    // Each finished sequence uses up one trigger. Only the step from 1 to 0 leaves the timer mode;
    // a count already at 0 goes to -1 and skips the block.
    howManyDelayedGatedTriggersLeft -= 1;
    if (howManyDelayedGatedTriggersLeft == 0) {
        currentCameraTimerModeIndex = 0;
        motionManager.stopDeviceMotionUpdates();
        motionManager.stopGyroUpdates();
        motionTimer.invalidate();
        gyroTimer.invalidate();
        paintTriggerBorder(cg::Color::black());
        fnd::log("moving back");
        ui::animate(0.25, [this] { placeTimerButtonOnTrigger(); });
        setTimerButtonTitle("\u2303");
    }

    // The saved number may be empty or out of range, in which case the session is left as it is.
    if (currentPreviewCameraNumber && *currentPreviewCameraNumber >= 0 &&
        *currentPreviewCameraNumber < static_cast<int>(allCameras.size())) {
        currentPreviewCamera = allCameras[*currentPreviewCameraNumber];
        captureSession.stopRunning();
        attachPreviewCameraToSession();
        captureSession.startRunning();
        setTorchMode(torchToggleState ? "on" : "off");
    }
    updateViewfinderRatioGuides();
}

// darkCamState tells whether screenBrightness holds a value to restore. At brightness 0.8, a
// second call without that check would store 0.0 and the screen would stay dark after the restore.
void ViewController::darkenScreenForCapture() {
    dev::Screen& screen = services.mainScreen();
    // A second request while the screen is dark keeps the brightness to restore.
    if (!darkCamState) screenBrightness = screen.brightness();
    screen.setBrightness(0.0);
    darkCamState = true;
}

// Does nothing unless the screen was darkened, so the exits of a capture can call it without
// checking and a stale brightness is not written.
void ViewController::restoreScreenAfterDarkCapture() {
    if (!darkCamState) return;
    services.mainScreen().setBrightness(screenBrightness);
    darkCamState = false;
}

}  // namespace app
