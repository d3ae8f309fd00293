// The pre-adjustment buttons of the editor's "PreImageSettings" page.

#include "app/ViewController.h"
#include "editor/PreAdjustmentSteps.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"
#include "platform/ui/GestureRecognizer.h"

namespace app {

// The new value is stored before the refresh, so the refresh starts with it. At the upper bound
// the value stays at 3.0, yet the alert and the refresh still happen.
void ViewController::IncreasePreLuminosityValue() {
    fnd::log("increasing pre-luminosity value");
    currentPreLuminosityValue = editor::preAdjustStepUp(currentPreLuminosityValue);
    fnd::log("to " + fnd::numberText(currentPreLuminosityValue));
    displayAlert("lum = " + fnd::numberText(currentPreLuminosityValue));
    refreshLastPictureTakenTreatmentModified();
}

// Same order as for luminosity, but the new value goes to the log alone, without an alert.
void ViewController::IncreasePreContrastValue() {
    fnd::log("increasing pre-contrast value");
    currentPreContrastValue = editor::preAdjustStepUp(currentPreContrastValue);
    fnd::log("to " + fnd::numberText(currentPreContrastValue));
    refreshLastPictureTakenTreatmentModified();
}

void ViewController::DecreasePreLuminosityValue() {
    fnd::log("decreasing pre-luminosity value");
    decreasePreAdjustValue(currentPreLuminosityValue);
}

void ViewController::DecreasePreContrastValue() {
    fnd::log("decreasing pre-contrast value");
    decreasePreAdjustValue(currentPreContrastValue);
}

// Works on the member itself through the reference, so the caller has nothing to store afterwards.
// At -3.0 the field keeps its value and the refresh runs all the same.
void ViewController::decreasePreAdjustValue(double& field) {
    field = editor::preAdjustStepDown(field);
    fnd::log("to " + fnd::numberText(field));
    refreshLastPictureTakenTreatmentModified();
}

void ViewController::ResetPreLuminosityValueAndRefreshWithSender(const ui::GestureRecognizer& sender) {
    resetPreAdjustValue(sender, currentPreLuminosityValue, editor::kPreLuminosityResetValue);
}

// Contrast goes back to 1.0, not 0.0: with both values reset, preStepContrast(0.0, 1.0) returns
// 1.0 instead of none.
void ViewController::ResetPreContrastValueAndRefreshWithSender(const ui::GestureRecognizer& sender) {
    resetPreAdjustValue(sender, currentPreContrastValue, editor::kPreContrastResetValue);
}

void ViewController::resetPreAdjustValue(const ui::GestureRecognizer& gesture, double& field, double value) {
    // The recogniser also reports the moves and the end of the press.
    if (gesture.state() != ui::GestureState::Began) return;
    fnd::log("hop");
    hapticFeedback("select");
    // The address tells which value is being reset, so the field must be one of the two members
    // themselves; a reference to a copy would be logged as contrast.
    fnd::log(&field == &currentPreLuminosityValue ? "resetting pre-luminosity value" : "resetting pre-contrast value");
    field = value;
    refreshLastPictureTakenTreatmentModified();
}

}  // namespace app
