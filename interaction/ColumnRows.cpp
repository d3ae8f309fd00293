// Hiding and revealing the lens and output columns: a hidden column slides
// off its edge with its triangle turned over at the bottom and its digest
// drawn in its place. The choice is stored per preset.

#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "interaction/ColumnGeometry.h"
#include "platform/ui/Animation.h"
#include "screen/ControllerMetrics.h"
#include "screen/Drawing.h"

namespace app {

namespace {

// The alpha doubles as the visibility state: hiding sets it to 0 and revealing to 1. Code that
// fades a column for another reason would change what the next toggle does.
bool shown(const ui::View& column) { return column.alpha() != 0; }

}  // namespace

void ViewController::storeColumnVisibility(const char* key, bool visible) {
    // The key includes the preset's name, so a change made under one preset leaves the others as
    // they were.
    appDefaults.setString(presetKey(key, currentPresetName()), visible ? "visible" : "hidden");
    appDefaults.synchronize();
}

void ViewController::HideRevealInputs() {
    if (shown(*inputSwitchButtonsButton)) {
        // Done ahead of HideInputs, which carries the column's current y and size over into its
        // hidden frame.
        dwarfUndwarfInputsWithForceUndwarf(true, false);
        HideInputs();
        // The reveal branch starts this timer to act on a visible column; once the column is
        // hidden, the pending call is dropped.
        lastTouchedTimerForDwarf.invalidate();
        return;
    }
    RevealInputs();
    lastTouchedTimerForDwarf =
        runLoop.schedule(static_cast<double>(quiescentUITimerDuration), false,
                         whileAlive([this] { dwarfUndwarfInputsWithForceUndwarf(false, false); }));
}

void ViewController::HideRevealOutputs() { shown(*outputSwitchButtonsButton) ? HideOutputs() : RevealOutputs(); }

// The lens column decides for both. If it shows, both are hidden, even when the output column was
// hidden already, so the two end up alike.
void ViewController::HideRevealInputsAndOutputs() {
    if (shown(*inputSwitchButtonsButton)) {
        HideInputs();
        HideOutputs();
    } else {
        RevealInputs();
        RevealOutputs();
    }
}

// The same with the output column deciding, so the two methods differ in effect only when one
// column shows and the other does not.
void ViewController::HideRevealOutputsAndInputs() {
    if (shown(*outputSwitchButtonsButton)) {
        HideOutputs();
        HideInputs();
    } else {
        RevealOutputs();
        RevealInputs();
    }
}

// Holds no animation of its own: inside an animation block, as in HideInputs, the changes slide;
// called directly, they are simply set.
void ViewController::placeLensColumnHidden() {
    const screen::Metrics g = screen::metricsOf(*this);
    inputSwitchButtonsButton->setFrame(interaction::hiddenLensColumnFrame(g, inputSwitchButtonsButton->frame()));
    // Turned before it is placed, so that hiddenTriangleFrame works from the frame read after the
    // turn.
    inputButtonsDisplayButton->setTransform(ui::AffineTransform::rotation(interaction::kHiddenInputTriangleAngle));
    inputButtonsDisplayButton->setFrame(interaction::hiddenTriangleFrame(g, inputButtonsDisplayButton->frame()));
    inputSwitchButtonsButton->setAlpha(0);
}

void ViewController::HideInputs() {
    // The digest takes the column's place while it is hidden, so it is brought up to date before
    // the slide starts.
    refreshInputDigest();
    storeColumnVisibility(keys::inputButtonsVisible, false);
    ui::animate(0.5, [this] { placeLensColumnHidden(); });
}

void ViewController::RevealInputs() {
    // The digest's drawing is removed at once, while its text and button fade with the animation.
    screen::removeDrawingSublayers(inputDigestButton->layer());
    storeColumnVisibility(keys::inputButtonsVisible, true);
    ui::animate(0.5, [this] {
        inputSwitchButtonsButton->setFrame(interaction::revealedLensColumnFrame(inputSwitchButtonsButton->frame()));
        inputButtonsDisplayButton->setTransform(ui::AffineTransform::identity());
        // Only the column's y counts here, and the slide leaves it unchanged. With iPadFactor 1
        // and a column at y = 300, the triangle ends at 290; the output side uses a gap of 6.
        inputButtonsDisplayButton->setFrame(interaction::triangleAboveColumn(
            inputSwitchButtonsButton->frame(), inputButtonsDisplayButton->frame(), 10 * iPadFactor));
        inputSwitchButtonsButton->setAlpha(1);
        inputDigestTextView->setAlpha(0);
        inputDigestButton->setAlpha(0);
    });
}

// Follows the same order as HideInputs: digest, stored choice, slide. The placement is written
// inside the block here, since no separate method shares it.
void ViewController::HideOutputs() {
    refreshOutputDigest();
    storeColumnVisibility(keys::outputButtonsVisible, false);
    ui::animate(0.5, [this] {
        const screen::Metrics g = screen::metricsOf(*this);
        outputSwitchButtonsButton->setFrame(
            interaction::hiddenOutputColumnFrame(g, outputSwitchButtonsButton->frame()));
        outputButtonsDisplayButton->setTransform(
            ui::AffineTransform::rotation(interaction::kHiddenOutputTriangleAngle));
        outputButtonsDisplayButton->setFrame(interaction::hiddenTriangleFrame(g, outputButtonsDisplayButton->frame()));
        outputSwitchButtonsButton->setAlpha(0);
    });
}

void ViewController::RevealOutputs() {
    screen::removeDrawingSublayers(outputDigestButton->layer());
    storeColumnVisibility(keys::outputButtonsVisible, true);
    ui::animate(0.5, [this] {
        const screen::Metrics g = screen::metricsOf(*this);
        outputSwitchButtonsButton->setFrame(
            interaction::revealedOutputColumnFrame(g, outputSwitchButtonsButton->frame()));
        // The turn is undone before the frame is read, so the triangle is placed by its upright
        // size.
        outputButtonsDisplayButton->setTransform(ui::AffineTransform::identity());
        outputButtonsDisplayButton->setFrame(interaction::triangleAboveColumn(
            outputSwitchButtonsButton->frame(), outputButtonsDisplayButton->frame(), 6 * iPadFactor));
        outputSwitchButtonsButton->setAlpha(1);
        outputDigestTextView->setAlpha(0);
        outputDigestButton->setAlpha(0);
    });
}

}  // namespace app
