// The insaturator, filmulator and frameskin buttons switch their treatment;
// the refreshes draw the first two from the state.

#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "interaction/EffectSwitchRules.h"
#include "interaction/OutputStates.h"
#include "platform/foundation/Log.h"
#include "platform/ui/SymbolImage.h"

namespace app {

namespace {
// The output kinds in the order the switches visit them.
constexpr const char* kSwitchOrder[] = {"separate", "multi"};

// The symbol is drawn at the button's present width, so the button needs its size before this is
// called. If no image comes back, the button keeps the one it has.
void showSymbol(ui::Button& button, const std::string& symbol, const cg::Color& tint) {
    if (std::optional<img::Image> image = ui::systemSymbolImage(symbol, button.bounds().width(), tint))
        button.setImage(*image, ui::ControlState::Normal, symbol);
}

cg::Color switchBackground(bool lit) { return (lit ? cg::Color::blue() : cg::Color::white()).withAlpha(0.2); }
}  // namespace

void ViewController::SwitchInsaturatorState() {
    hapticFeedback("select");
    fnd::log("switching input saturator state and update button - bypass true or false");
    // Only this flag changes: unlike the other two switches, this one writes no setting itself and
    // does not depend on which outputs are on.
    inputSaturatorBypass = !inputSaturatorBypass;
    refreshInsaturatorBypassButton();
}

// Draws from the flag alone and changes no state, so it can be repeated freely. A set bypass means
// the treatment is off, hence the slashed bulb.
void ViewController::refreshInsaturatorBypassButton() {
    if (inputSaturatorBypass) {
        showSymbol(*insaturatorButton, "lightbulb.slash", cg::Color::white());
        insaturatorButton->setBackgroundColor(cg::Color::white().withAlpha(0.2));
    } else {
        showSymbol(*insaturatorButton, "lightbulb", selectedPreviewButtonColor);
        insaturatorButton->setBackgroundColor(cg::Color::blue().withAlpha(0.2));
    }
}

void ViewController::SwitchFilmulatorState() {
    hapticFeedback("select");
    fnd::log("switching filmulator state and update button");
    const std::string& P = currentPresetName();
    for (const char* kind : kSwitchOrder) {
        // Each output that is on flips its own stored value, so differing values swap instead of
        // becoming equal: separate "on" and multi "off" turn into "off" and "on".
        if (!interaction::outputKindIsOn(cameraOutputFormatButtonStrings, cameraOutputModesState, kind)) continue;
        const std::string key = outputPresetKey(kind, keys::photoFilmulatorState, P);
        // With nothing stored the first switch writes "off", because an unset state counts as on.
        appDefaults.setString(key, interaction::flippedFilmulatorState(appDefaults.stringForKey(key)));
    }
    appDefaults.synchronize();
    // Both refreshes follow the writes, since the button's look is worked out from the stored
    // states.
    refreshFilmulatorButtonState();
    refreshOutputButtonTitles();
}

// Derives the look from the settings and not from the button, so repeated calls give the same
// result. With separate "on" and multi "off", both active, the button ends up unselected.
void ViewController::refreshFilmulatorButtonState() {
    const std::string& P = currentPresetName();
    auto output = [&](const char* kind) {
        return interaction::FilmulatorOutput{
            interaction::outputKindIsOn(cameraOutputFormatButtonStrings, cameraOutputModesState, kind),
            appDefaults.stringForKey(outputPresetKey(kind, keys::photoFilmulatorState, P))};
    };
    const std::optional<bool> selected = interaction::filmulatorButtonSelected(output("separate"), output("multi"));
    // With both outputs off there is no state to show, and the button keeps its last look.
    if (!selected) return;
    filmulatorButton->setSelected(*selected);
    filmulatorButton->setBackgroundColor(switchBackground(*selected));
}

void ViewController::SwitchFrameskinState() {
    hapticFeedback("select");
    fnd::log("switching frameskin state and update button");
    const std::string& P = currentPresetName();
    for (const char* kind : kSwitchOrder) {
        if (!interaction::outputKindIsOn(cameraOutputFormatButtonStrings, cameraOutputModesState, kind)) continue;
        const std::string key = outputPresetKey(kind, keys::photoBorder, P);
        if (!appDefaults.stringForKey(key)) appDefaults.setString(key, "simple");
        // An unset border passes through "simple" to "skin", and "no" stays "no". A second press
        // leaves "skin" as it is; on and off are kept in the button state stored by
        // toggleFrameskinButtonSelection.
        appDefaults.setString(key, interaction::frameskinSwitchedBorder(appDefaults.stringForKey(key)));
    }
    toggleFrameskinButtonSelection();
    refreshOutputButtonTitles();
}

// Flips the state at each call, so it must run once per switch; calling it just to redraw would
// change the stored setting.
void ViewController::toggleFrameskinButtonSelection() {
    const std::string& P = currentPresetName();
    // Reads the settings anew at each call, so the two log lines show the values before and after
    // the change.
    auto storedStates = [&] {
        return appDefaults.stringForKey(presetKey(keys::separatePhotoBorder, P)).value_or("") + " - " +
               appDefaults.stringForKey(presetKey(keys::frameskinButtonStateForPreset, P)).value_or("");
    };
    fnd::log("refresh frameskin - " + storedStates());
    // The button's present selection is the starting point, not the stored value, so the two must
    // agree before the call.
    const bool on = !frameskinButton->isSelected();
    frameskinButton->setSelected(on);
    // The second button takes over the new value instead of flipping its own, so both match
    // afterwards even if they differed before.
    currentPictureFrameskinButton->setSelected(on);
    frameskinButton->setBackgroundColor(switchBackground(on));
    appDefaults.setString(presetKey(keys::frameskinButtonStateForPreset, P), on ? "on" : "off");
    appDefaults.synchronize();
    fnd::log("after kkkk - " + storedStates());
}

}  // namespace app
