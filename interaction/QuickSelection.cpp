// The filter and timer buttons pick an insaturator row by their tap count
// and step through the rows by swipes; with the panel shown the taps switch
// the skin border instead.

#include "app/ViewController.h"
#include "interaction/QuickSelectionRules.h"
#include "platform/foundation/Log.h"
#include "platform/ui/SymbolImage.h"
#include "screen/BundlePictures.h"

namespace app {

namespace {
// A panel that has not been created counts as hidden. While it slides up its alpha is still 1, so
// it counts as shown until the slide ends.
bool panelShown(const ViewController& c) {
    return c.frameskinFilmulatorPanelView && c.frameskinFilmulatorPanelView->alpha() != 0.0;
}
}  // namespace

void ViewController::applyInsaturatorPreset(int row) {
    fnd::log("filter set to : " + std::to_string(row));
    // Wrapping comes before the table is indexed, so callers may pass a row just outside it: with
    // 12 rows, -1 becomes 11 and 12 becomes 0.
    currentFilterPresetNumber =
        interaction::wrappedInsaturatorRow(row, static_cast<int>(insaturatorPresetNames.size()));
    const StringList& names = insaturatorPresetNames[currentFilterPresetNumber];
    const std::string name = names.empty() ? "" : names[0];
    // The lock symbol replaces a picture that could not be shown. If the symbol is missing too, no
    // image is set here.
    if (!screen::showBundlePicture(*cameraFilterButton, bundleFolder, "insaturators/insaturator_" + name + ".png")) {
        if (auto lock = ui::systemSymbolImage("lock", cameraFilterButton->bounds().width()))
            cameraFilterButton->setImage(*lock, ui::ControlState::Normal, "lock");
    }
    refreshInsaturatorBypassButton();
}

void ViewController::storeAndApplyInsaturator(int row) {
    const int rows = static_cast<int>(insaturatorPresetNames.size());
    // The wrapped row is stored while the raw one is passed on below. applyInsaturatorPreset wraps
    // it by the same count, so the stored row and the current one agree.
    appDefaults.setInteger("insaturator_" + std::to_string(currentCameraPresetNumber),
                           interaction::wrappedInsaturatorRow(row, rows));
    appDefaults.synchronize();
    applyInsaturatorPreset(row);
}

// For the taps that have no meaning in the panel: they are ignored while it is shown. Rows 1 and 2
// bypass this method because there they switch the skin border.
void ViewController::quickSelectInsaturator(int row) {
    if (panelShown(*this)) return;
    storeAndApplyInsaturator(row);
}

void ViewController::switchSkinBorders(bool on) {
    const std::string P = currentPresetName();
    for (const char* kind : {"multi", "separate"}) {
        // Stays false for a kind that is not in the list, and its border is then left untouched.
        bool active = false;
        for (std::size_t i = 0; i < cameraOutputFormatButtonStrings.size() && i < cameraOutputModesState.size(); ++i)
            if (cameraOutputFormatButtonStrings[i] == kind) active = cameraOutputModesState[i] == "on";
        const std::string key = std::string(kind) + "PhotoBorder_" + P;
        const bool skin = appDefaults.stringForKey(key) == "skin";
        // Switching on replaces any other border, while switching off changes only "skin" to "no"
        // and so keeps a different border that was chosen elsewhere.
        if (active && on && !skin) appDefaults.setString(key, "skin");
        if (active && !on && skin) appDefaults.setString(key, "no");
    }
    appDefaults.synchronize();
    displayAlert(on ? "skin is on" : "skin is off");
    hapticFeedback(on ? "select" : "warning");
    refreshOutputButtonTitles();
    // The panel is closed in both cases. Its completion also turns the panel's film on for the
    // active outputs, even when the skin has just been switched off.
    if (on) {
        refreshFrameskinFilmulatorExample();
        HideFrameFilmPanel();
    } else {
        HideFrameFilmPanel();
        refreshFrameskinFilmulatorExample();
    }
}

void ViewController::SetFilterTo0() { quickSelectInsaturator(0); }
void ViewController::SetFilterTo1() {
    if (panelShown(*this)) switchSkinBorders(true);
    else storeAndApplyInsaturator(1);
}
void ViewController::SetFilterTo2() {
    if (panelShown(*this)) switchSkinBorders(false);
    else storeAndApplyInsaturator(2);
}
void ViewController::SetFilterTo3() { quickSelectInsaturator(3); }
void ViewController::SetFilterTo4() { quickSelectInsaturator(4); }
void ViewController::SetFilterTo5() { quickSelectInsaturator(5); }
void ViewController::SetFilterTo6() { quickSelectInsaturator(6); }
void ViewController::SetFilterTo7() { quickSelectInsaturator(7); }
void ViewController::SetFilterTo8() { quickSelectInsaturator(8); }
void ViewController::SetFilterTo9() { quickSelectInsaturator(9); }
void ViewController::SetFilterTo10() { quickSelectInsaturator(10); }

void ViewController::HandleFilterButtonLeftGesture() {
    fnd::log("swiped left filter");
    hapticFeedback("select");
    // With the panel shown, the swipe steps the frameskin instead of the insaturator, and the
    // stored insaturator row stays as it is.
    if (panelShown(*this)) {
        FilmPanelExampleButtonLeftGesture();
        return;
    }
    // May run one past the last row; the wrap takes it back to row 0.
    storeAndApplyInsaturator(currentFilterPresetNumber + 1);
}

void ViewController::HandleFilterButtonRightGesture() {
    fnd::log("swiped right filter");
    hapticFeedback("select");
    if (panelShown(*this)) {
        FilmPanelExampleButtonRightGesture();
        return;
    }
    // From row 0 this passes -1, which wraps to the last row.
    storeAndApplyInsaturator(currentFilterPresetNumber - 1);
}

}  // namespace app
