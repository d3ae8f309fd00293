// The lens column dwarfed after a quiet spell (when the settings application
// asks for it) and restored by the gestures that restart the quiet time and
// when the application leaves the foreground.

#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "platform/ui/Animation.h"

namespace app {

namespace {
constexpr double kDwarfShrink = 1.5;
}

bool ViewController::lensColumnStoredHidden() const {
    return appDefaults.stringForKey(presetKey(keys::inputButtonsVisible, currentPresetName())) == "hidden";
}

void ViewController::dwarfUndwarfInputsWithForceUndwarf(bool forceUndwarf, bool /*noAnimForceDwarf*/) {
    lastTouchedTimerForDwarf.invalidate();
    if (appDefaults.stringForKey(keys::autoHideInputsPreference) != "dwarf") return;
    const bool hidden = lensColumnStoredHidden();
    ui::View& column = *inputSwitchButtonsButton;

    if (!dwarfedInterface && !forceUndwarf && !hidden) {
        dwarfedInterface = true;
        column.setAlpha(0.5);
        ui::Rect frame = column.frame();
        frame.size = {frame.width() / kDwarfShrink, frame.height() / kDwarfShrink};
        column.setFrame(frame);
        ui::animate(0.5, [this] { layoutDwarfedLensButtons(kDwarfShrink); });
        return;
    }

    dwarfedInterface = false;
    const double length = (menusButtonSize + 6 * iPadFactor) * static_cast<double>(cameraLensActivationButton.size());
    // A hidden column gets its full size back but stays where hiding put it.
    if (!hidden) column.setAlpha(1.0);
    ui::animate(0.5, [this, length, hidden] {
        layoutNormalLensButtons(length);
        if (hidden) placeLensColumnHidden();
    });
    if (hidden && !submenuExpirationTimer.isValid()) return;
    lastTouchedTimerForDwarf = runLoop.schedule(static_cast<double>(quiescentUITimerDuration), false,
                                                whileAlive([this] { goToQuiescentUI(); }));
}

void ViewController::goToQuiescentUI() { dwarfUndwarfInputsWithForceUndwarf(false, false); }

void ViewController::ApplicationWillResignActiveWithNotification(const fnd::Notification&) {
    if (lensColumnStoredHidden()) return;
    dwarfUndwarfInputsWithForceUndwarf(true, false);
}

}  // namespace app
