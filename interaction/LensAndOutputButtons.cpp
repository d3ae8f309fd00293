// The gestures of the lens and output columns, their triangles and the
// submenu buttons, told apart by the tag of the view that carries them.

#include <algorithm>

#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "interaction/ButtonTags.h"
#include "interaction/OutputStates.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"

namespace app {

namespace {
// A recognizer without a view gives -1 rather than a null dereference.
int tagOf(const ui::GestureRecognizer& sender) { return sender.view() ? sender.view()->tag() : -1; }

// The control a tag names on this screen, checked against the lists it indexes.
interaction::TaggedControl tagged(const ViewController& c, int tag) {
    // The smaller of the two numbers is used: with 3 cameras but only 2 buttons, 2 lenses are
    // passed on.
    const int lenses =
        std::min<int>(c.cameraNumberForRealOrSimulator, static_cast<int>(c.cameraLensActivationButton.size()));
    return interaction::taggedControl(tag, lenses, static_cast<int>(c.cameraOutputFormatButtonStrings.size()),
                                      static_cast<int>(c.cameraPresetInputRatioStrings.size()),
                                      static_cast<int>(c.currentOutputPresetSubMenuChoicesStrings.size()));
}
}  // namespace

void ViewController::HandleSingleTapWithSender(ui::GestureRecognizer& sender) {
    hapticFeedback("select");
    const interaction::TaggedControl t = tagged(*this, tagOf(sender));
    // The tick has already been played, whatever the tag turned out to be. A single tap on an
    // output has no case here; outputs are handled by the double tap, the long press and
    // SelectSingleOutputWithSender.
    switch (t.kind) {
    case interaction::TagKind::Lens: soloLens(t.index); break;
    case interaction::TagKind::InputSubmenu: chooseInputRatio(t.index); break;
    case interaction::TagKind::OutputSubmenu: chooseOutputSetting(t.index); break;
    default: break;
    }
}

void ViewController::HandleDoubleTapWithSender(ui::GestureRecognizer& sender) {
    hapticFeedback("select");
    const interaction::TaggedControl t = tagged(*this, tagOf(sender));
    if (t.kind == interaction::TagKind::Lens) toggleInputCaptureState(t.index);
    if (t.kind == interaction::TagKind::Output) toggleOutput(t.index);
}

void ViewController::HandleTripleTapWithSender(ui::GestureRecognizer& sender) {
    hapticFeedback("select");
    const interaction::TaggedControl t = tagged(*this, tagOf(sender));
    // Makes the same preview call as soloLens, but without switching the active lenses off first.
    if (t.kind == interaction::TagKind::Lens) selectPreviewCamera(t.index, true);
}

// Makes one lens the only choice by clearing the active ones and then handing the lens to
// selectPreviewCamera. The chosen lens is cleared along with the others if it was active, so the
// call after the loop has to come last.
void ViewController::soloLens(int lens) {
    for (int i = 0; i < cameraNumberForRealOrSimulator && i < static_cast<int>(cameraCaptureState.size()); ++i) {
        if (cameraCaptureState[i] != "active") continue;
        if (i < static_cast<int>(cameraLensActivationButton.size())) {
            // A lens without an entry in the side list is treated as not being a front one. A lens
            // without a button skips the painting but still becomes inactive.
            const bool front = i < static_cast<int>(cameraSide.size()) && cameraSide[i] == "front";
            cameraLensActivationButton[i]->setBackgroundColor(
                (front ? cg::Color::orange() : inactiveCaptureButtonColor).withAlpha(0.2));
        }
        cameraCaptureState[i] = "inactive";
    }
    selectPreviewCamera(lens, true);
}

// Every change of the output states ends here, after the member has been updated: the text is
// built from the member, not from an argument. Two outputs with the first on and the second unset
// are stored as "on,off".
void ViewController::storeOutputStates() {
    appDefaults.setString(
        presetKey(keys::outputStates, currentPresetName()),
        interaction::outputStatesText(cameraOutputModesState, cameraOutputFormatButtonStrings.size()));
    appDefaults.synchronize();
    refreshFrameskinFilmulatorExample();
    refreshInsaturatorBypassButton();
    refreshFilmulatorButtonState();
}

// The index is unsigned, so a negative one passed in becomes huge and is dropped by the first
// test. An output without a state is painted as off.
void ViewController::paintOutputButton(std::size_t i) {
    if (i >= cameraOutputFormatButton.size()) return;
    const bool on = i < cameraOutputModesState.size() && cameraOutputModesState[i] == "on";
    cameraOutputFormatButton[i]->setBackgroundColor(
        (on ? activeCaptureButtonColor : cg::Color::black()).withAlpha(0.5));
}

// Switching off the only active output leaves the states unchanged. The repaint and the store
// still run then, with the same values.
void ViewController::toggleOutput(int i) {
    cameraOutputModesState =
        interaction::toggledOutput(cameraOutputModesState, cameraOutputFormatButtonStrings.size(), i);
    paintOutputButton(i);
    storeOutputStates();
}

void ViewController::SelectSingleOutputWithSender(ui::Control& sender) {
    hapticFeedback("select");
    const interaction::TaggedControl t = tagged(*this, sender.tag());
    if (t.kind != interaction::TagKind::Output) return;
    cameraOutputModesState = interaction::singleOutput(cameraOutputFormatButtonStrings.size(), t.index);
    // All buttons are repainted, not just the chosen one, because any of the others may have been
    // on before.
    for (std::size_t j = 0; j < cameraOutputFormatButton.size(); ++j) {
        cameraOutputFormatButton[j]->layer().setBorderColor(cg::Color::white());
        paintOutputButton(j);
    }
    storeOutputStates();
}

// Opens the submenu that belongs to the pressed control. longPressStarted is set when a press
// opens one and cleared when a press ends, so a second press that begins in between opens nothing.
void ViewController::HandleLongPressWithSender(ui::GestureRecognizer& sender) {
    // Handled before the tag is looked at, so the end of a press on any control clears the flag.
    if (sender.state() == ui::GestureState::Ended) {
        longPressStarted = false;
        return;
    }
    if (sender.state() != ui::GestureState::Began) return;
    hapticFeedback("select");
    if (longPressStarted) return;
    const interaction::TaggedControl t = tagged(*this, tagOf(sender));
    using interaction::TagKind;
    // The output triangle names no output kind: its press only plays the haptic.
    if (t.kind != TagKind::Lens && t.kind != TagKind::InputTriangle && t.kind != TagKind::Output) return;
    // Set only after the tag has been accepted: a press on an unsuitable control must not block
    // the next one.
    longPressStarted = true;
    if (t.kind == TagKind::Output) {
        // The output is recorded before its submenu opens, since the submenu's own tags carry the
        // choice and not the output it is for.
        longPressOutputButtonTapped = t.index;
        HideOutputsDownAndShowOutputSubmenu();
        displayAlert(fnd::localized("output settings"));
        return;
    }
    dwarfUndwarfInputsWithForceUndwarf(true, false);
    HideInputsDownAndShowInputSubmenu();
    // The input triangle stands for all lenses and has no lens index of its own. The method
    // therefore returns before the preview call, which needs one.
    setAllInputs = t.kind == TagKind::InputTriangle;
    if (setAllInputs) return;
    selectPreviewCamera(t.index, false);
    displayAlert(fnd::localized("input ratio"));
}

// Exchanges the order values of two neighbouring lenses. With orders 0, 1, 2, a swipe up on lens 1
// gives 1, 0, 2. At either end there is no neighbour and nothing is changed or stored.
void ViewController::reorderLens(int lens, bool up) {
    const std::optional<int> other =
        interaction::reorderNeighbour(lens, static_cast<int>(cameraLensActivationOrder.size()), up);
    if (!other) return;
    std::swap(cameraLensActivationOrder[lens], cameraLensActivationOrder[*other]);
    // Only the two exchanged entries are relabelled and stored. The label counts from 1 and the
    // stored value from 0, so order 0 is shown as "1". A missing label does not keep the value
    // from being stored.
    for (int i : {lens, *other}) {
        if (i < static_cast<int>(inputSwitchButtonOrderNumberTextView.size()))
            inputSwitchButtonOrderNumberTextView[i]->setText(std::to_string(cameraLensActivationOrder[i] + 1));
        appDefaults.setInteger("cameraLensActivationOrder" + std::to_string(i) + "_" + currentPresetName(),
                               cameraLensActivationOrder[i]);
    }
    appDefaults.synchronize();
    if (outputSwitchButtonsButton->alpha() == 0) refreshOutputDigest();
}

void ViewController::HandleSwipeUpGestureWithSender(ui::GestureRecognizer& sender) {
    const interaction::TaggedControl t = tagged(*this, tagOf(sender));
    if (t.kind == interaction::TagKind::Lens) reorderLens(t.index, true);
}

void ViewController::HandleSwipeDownGestureWithSender(ui::GestureRecognizer& sender) {
    const interaction::TaggedControl t = tagged(*this, tagOf(sender));
    if (t.kind == interaction::TagKind::Lens) reorderLens(t.index, false);
}

// The two submenus answer to opposite swipes, the input one to the left and the output one to the
// right. On other controls these swipes do nothing.
void ViewController::HandleSwipeLeftGestureWithSender(ui::GestureRecognizer& sender) {
    if (tagged(*this, tagOf(sender)).kind == interaction::TagKind::InputSubmenu) UnhideInputsUp();
}

void ViewController::HandleSwipeRightGestureWithSender(ui::GestureRecognizer& sender) {
    if (tagged(*this, tagOf(sender)).kind == interaction::TagKind::OutputSubmenu) UnhideOutputsUp();
}

}  // namespace app
