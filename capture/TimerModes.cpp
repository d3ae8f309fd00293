// The trigger and its timer modes: at once ("H"), on the next turn ("0"), or
// after a self-timer with a countdown shown each second.

#include <string>

#include "app/ViewController.h"
#include "platform/foundation/Log.h"

namespace app {

void ViewController::TriggerPhotoCapture() {
    triggerTimer.invalidate();
    triggerCountdownTimer.invalidate();  // a running countdown starts again
    const bool known = currentCameraTimerModeIndex >= 0 &&
                       currentCameraTimerModeIndex < static_cast<int>(cameraTimerModesMatrix.size());
    const TimerMode mode = known ? cameraTimerModesMatrix[currentCameraTimerModeIndex] : TimerMode{"0", 0};

    if (mode.label == "H") {
        fnd::log("H trigger");
        fnd::log("gyro triggered -> go for it");
        CaptureMultiPhoto();
        return;
    }
    const int seconds = mode.seconds;
    showTimerOverlay(seconds > 0 ? 0.5 : 0.0);
    fnd::log("hopla " + std::to_string(seconds));
    triggerTimer = runLoop.schedule(seconds, false, whileAlive([this] { CaptureMultiPhoto(); }));
    triggerCountdownSecondsLeft = seconds;
    triggerCountdownTimer = runLoop.schedule(1.0, true, whileAlive([this] { DisplayCountdownMinusOne(); }));
    setTimerOverlayText(std::to_string(seconds));
}

void ViewController::DisplayCountdownMinusOne() {
    triggerCountdownSecondsLeft -= 1;
    setTimerOverlayText(std::to_string(triggerCountdownSecondsLeft));
    if (triggerCountdownSecondsLeft < 1) {
        triggerCountdownTimer.invalidate();
        showTimerOverlay(0.0);
    }
}

}  // namespace app
