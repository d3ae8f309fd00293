// The frameskin and filmulator panel slides down from the top and back up;
// swipes on its example photo step the frameskin, swipes on the film logo
// step the filmulator, and closing it turns the panel's film on for the
// outputs that are on.

#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "interaction/OutputStates.h"
#include "interaction/PanelRules.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Animation.h"
#include "screen/BundlePictures.h"

namespace app {

namespace {
constexpr double kPanelSlideDuration = 0.5;
// An origin of -12 keeps the top 12 units of the shown panel above the screen's edge.
constexpr double kShownPanelY = -12;
constexpr double kHiddenPanelMargin = 15;  // how far above the screen's top edge the hidden panel lies
constexpr double kPanelStepDelay = 0.1;    // lets the indicator show before the step's work

// Column 0 of a table row, or none for a row the table does not have.
std::optional<std::string> rowName(const NameTable& table, int row) {
    // A row that exists but has no columns counts as missing too, so the read of column 0 below
    // stays in bounds.
    if (row < 0 || static_cast<std::size_t>(row) >= table.size() || table[row].empty()) return std::nullopt;
    return table[row][0];
}
}  // namespace

void ViewController::RevealFrameskinFilmulatorPanel() {
    // The alpha doubles as the panel's open flag: 0 is hidden, 1 is shown. A reveal that comes
    // while the panel is open or still sliding up therefore does nothing.
    if (frameskinFilmulatorPanelView->alpha() != 0.0) return;
    hapticFeedback("select");
    fnd::log("revealing frame film panel");
    // Set outside the animation, so the panel is opaque from the start and only its frame slides.
    // From here on HideFrameFilmPanel accepts a call.
    frameskinFilmulatorPanelView->setAlpha(1.0);
    ui::animate(kPanelSlideDuration, [this] { slideFrameFilmPanelDown(); });
}

void ViewController::HideFrameFilmPanel() {
    // The exact comparison works because the panel code sets the alpha to 0.0 and 1.0 and to
    // nothing in between.
    if (frameskinFilmulatorPanelView->alpha() != 1.0) return;
    fnd::log("hiding frame film panel");
    // Until the completion the alpha stays 1: the panel counts as shown while it slides up.
    ui::animate(
        kPanelSlideDuration, [this] { slideFrameFilmPanelUp(); },
        whileAlive([this] { storePanelFilmulatorForActiveOutputs(); }));
}

void ViewController::slideFrameFilmPanelDown() {
    ui::Rect frame = frameskinFilmulatorPanelView->frame();
    frame.origin.y = kShownPanelY;
    frameskinFilmulatorPanelView->setFrame(frame);
}

void ViewController::slideFrameFilmPanelUp() {
    ui::Rect frame = frameskinFilmulatorPanelView->frame();
    // Measured from the panel's own height: a panel 200 high goes to y = -215, which puts its
    // bottom edge 15 above the screen.
    frame.origin.y = -(frame.height() + kHiddenPanelMargin);
    frameskinFilmulatorPanelView->setFrame(frame);
}

// Runs as the completion of the slide up. Setting the alpha to 0 first marks the panel closed, so
// the next reveal is accepted.
void ViewController::storePanelFilmulatorForActiveOutputs() {
    frameskinFilmulatorPanelView->setAlpha(0.0);
    // An index without a row stores no film, yet the panel is still closed and the button titles
    // are still refreshed.
    const std::optional<std::string> code = rowName(outputPresetFilmulatorTypesMatrix, currentFilmulatorIndex);
    if (!code) fnd::log("no filmulator row " + std::to_string(currentFilmulatorIndex) + ": no output film stored");
    const std::string& P = currentPresetName();
    // The film is stored for these two output kinds only. A kind that is not in the button list
    // counts as off and is skipped.
    for (const char* kind : {"separate", "multi"}) {
        if (!code || !interaction::outputKindIsOn(cameraOutputFormatButtonStrings, cameraOutputModesState, kind))
            continue;
        // Name and state are written together here, whereas stepFilmulator writes the name alone.
        // A film tried out in the panel is thus switched on only once the panel closes.
        appDefaults.setString(outputPresetKey(kind, keys::photoFilmulatorName, P), *code);
        appDefaults.setString(outputPresetKey(kind, keys::photoFilmulatorState, P), "on");
    }
    appDefaults.synchronize();
    refreshOutputButtonTitles();
}

// Starts the indicator but never stops it: the work passed in has to do that. stepFrameskin and
// stepFilmulator both stop it on every path, early return included.
void ViewController::runAfterShortDelayWithIndicator(std::function<void()> work) {
    capturingPhotoProcessActivityIndicator->startAnimating();
    runLoop.after(kPanelStepDelay, whileAlive(std::move(work)));
}

// This tick answers the swipe at once. stepFilmulator plays a second one when the delayed work
// runs.
void ViewController::runAfterShortDelayWithHapticAndIndicator(std::function<void()> work) {
    hapticFeedback("select");
    runAfterShortDelayWithIndicator(std::move(work));
}

// A swipe to the right goes back a row and one to the left goes forward. The filter button's
// swipes call these two handlers as well while the panel is shown.
void ViewController::FilmPanelExampleButtonRightGesture() {
    runAfterShortDelayWithIndicator([this] { selectPreviousFrameskin(); });
}
void ViewController::FilmPanelExampleButtonLeftGesture() {
    runAfterShortDelayWithIndicator([this] { selectNextFrameskin(); });
}
void ViewController::FilmLogoButtonRightGesture() {
    runAfterShortDelayWithHapticAndIndicator([this] { selectPreviousFilmulator(); });
}
void ViewController::FilmLogoButtonLeftGesture() {
    runAfterShortDelayWithHapticAndIndicator([this] { selectNextFilmulator(); });
}

void ViewController::selectPreviousFrameskin() {
    fnd::log("fpeb swiped right");
    stepFrameskin(-1);
}
void ViewController::selectNextFrameskin() {
    fnd::log("fpeb swiped left");
    stepFrameskin(+1);
}

// Moves the frameskin row, redraws the example with it and stores its name for the current preset.
// The picture is made in two stages: the sample photo gets the current film first, then the
// frameskin is put around the result.
void ViewController::stepFrameskin(int step) {
    hapticFeedback("select");
    // The row wraps at both ends: with 5 frameskins, a step of +1 from row 4 gives 0 and a step of
    // -1 from row 0 gives 4.
    currentFrameskinSelectionNumber = interaction::steppedPanelRow(
        currentFrameskinSelectionNumber, static_cast<int>(cameraFrameskinMatrix.size()), step);
    const std::optional<std::string> frameskin = rowName(cameraFrameskinMatrix, currentFrameskinSelectionNumber);
    if (!frameskin) {
        fnd::log("no frameskin row " + std::to_string(currentFrameskinSelectionNumber));
        // Nothing is stored on this path, but the selection number keeps its new value, so the
        // next swipe goes on from there.
        capturingPhotoProcessActivityIndicator->stopAnimating();
        return;
    }
    if (const std::optional<img::Image> sample = screen::bundlePicture(bundleFolder, "back_wide.jpg")) {
        // A film index without a row gives an empty code instead of ending the step, so the
        // frameskin can still be drawn and stored.
        const std::string code = rowName(outputPresetFilmulatorTypesMatrix, currentFilmulatorIndex).value_or("");
        frameskinFilmulatorExamplePhotoButton->setImage(
            renderFrameskin("", *frameskin, "1", 400, filmulateImage(*sample, code, variatorSliderValue), "auto"));
    } else {
        fnd::log("no sample photo: the example stays as it was");
    }
    // Reached with or without the sample photo: a missing picture costs the example, not the
    // user's choice.
    appDefaults.setString(presetKey(keys::frameFilmSkin, currentPresetName()), *frameskin);
    appDefaults.synchronize();
    capturingPhotoProcessActivityIndicator->stopAnimating();
}

void ViewController::selectPreviousFilmulator() {
    fnd::log("logo swiped right");
    fnd::log("switch filmulator -1");
    stepFilmulator(-1);
}
void ViewController::selectNextFilmulator() {
    fnd::log("logo swiped left");
    fnd::log("switch filmulator +1");
    stepFilmulator(+1);
}

// Moves the film row and stores the new film's name for those of the two photo outputs that are
// on.
void ViewController::stepFilmulator(int step) {
    hapticFeedback("select");
    currentFilmulatorIndex = interaction::steppedPanelRow(
        currentFilmulatorIndex, static_cast<int>(outputPresetFilmulatorTypesMatrix.size()), step);
    // The states stay as they are: closing the panel turns the film on.
    if (const std::optional<std::string> code = rowName(outputPresetFilmulatorTypesMatrix, currentFilmulatorIndex)) {
        // The name is stored per output kind and preset, so an output that is off keeps the film
        // it had.
        const std::string& P = currentPresetName();
        for (const char* kind : {"separate", "multi"})
            if (interaction::outputKindIsOn(cameraOutputFormatButtonStrings, cameraOutputModesState, kind))
                appDefaults.setString(outputPresetKey(kind, keys::photoFilmulatorName, P), *code);
        appDefaults.synchronize();
    }
    // Done even when the row has no code, so that the panel is refreshed after every move of the
    // index.
    refreshFilmulatorPanelInfo();
    refreshOutputButtonTitles();
    capturingPhotoProcessActivityIndicator->stopAnimating();
}

}  // namespace app
