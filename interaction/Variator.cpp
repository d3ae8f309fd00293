// The variator: two sliders (the camera screen's and the editor's) set the
// one treatment strength in steps of 0.1, mark its landmarks with haptics and
// colour their tracks by it. The shuffle freeze keeps the pick a "shuffle"
// insaturator or filmulator last made.

#include "app/ViewController.h"
#include "interaction/VariatorRules.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"

namespace app {

namespace {
// The phase of the event's first touch, logged; none without touches.
std::optional<ui::TouchPhase> loggedSliderPhase(const ui::Event& event) {
    if (event.touches.empty()) return std::nullopt;
    const ui::TouchPhase phase = event.touches.front().phase;
    if (phase == ui::TouchPhase::Moved) fnd::log("moved");
    if (phase == ui::TouchPhase::Began) fnd::log("began");
    if (phase == ui::TouchPhase::Ended) fnd::log("ended");
    return phase;
}

std::optional<float> sliderValue(const ui::Control& sender) {
    if (const auto* slider = dynamic_cast<const ui::Slider*>(&sender)) return slider->value();
    fnd::log("the variator's handler was sent a control that is no slider");
    return std::nullopt;
}
}  // namespace

void ViewController::updateVariatorMetaSliderContextWithSender(ui::Control& sender, const ui::Event& event) {
    const std::optional<float> raw = sliderValue(sender);
    if (!raw) return;
    // Applied after the current event, in the order of the events.
    if (loggedSliderPhase(event) == ui::TouchPhase::Moved)
        runLoop.async(whileAlive([this, raw = *raw] { applyVariatorSliderValue(raw); }));
}

void ViewController::updateEditorVariatorMetaSliderContextWithSender(ui::Control& sender, const ui::Event& event) {
    const std::optional<float> raw = sliderValue(sender);
    if (!raw) return;
    const std::optional<ui::TouchPhase> phase = loggedSliderPhase(event);
    if (phase == ui::TouchPhase::Moved)
        runLoop.async(whileAlive([this, raw = *raw] { applyEditorVariatorSliderValue(raw); }));
    if (phase == ui::TouchPhase::Ended) {
        variatorSlider->setValue(currentPictureVariatorSlider->value());
        refreshLastPictureTakenTreatmentModified();
    }
}

void ViewController::applyVariatorValue(float raw, const std::string& logLead) {
    const float v = interaction::roundedVariatorValue(raw);
    if (v != variatorSliderValue) {
        variatorSliderValue = v;
        if (const std::optional<std::string> landmark = interaction::variatorLandmarkHaptic(v))
            hapticFeedback(*landmark);
    }
    refreshVariatorSliderColors();
    fnd::log(logLead + fnd::numberText(v) + " - " + fnd::numberText(raw));
}

void ViewController::applyVariatorSliderValue(float raw) {
    applyVariatorValue(raw, "Slider value = ");
    // The camera slider keeps its raw position; the editor's shows the step.
    currentPictureVariatorSlider->setValue(variatorSliderValue);
}

void ViewController::applyEditorVariatorSliderValue(float raw) { applyVariatorValue(raw, "editor slider value = "); }

void ViewController::refreshVariatorSliderColors() {
    const interaction::VariatorTrackColors colours = interaction::variatorTrackColors(variatorSliderValue);
    for (ui::Slider* slider : {variatorSlider.get(), currentPictureVariatorSlider.get()}) {
        slider->setMinimumTrackTintColor(colours.minimum);
        slider->setMaximumTrackTintColor(colours.maximum);
    }
}

void ViewController::FreezeShuffleValueForInsaturator() {
    fnd::log("freezing insaturator value");
    const auto [row, name] =
        interaction::shuffleFreezeChoice(insaturatorPresetNames, currentFilterPresetNumber, lastShuffleInsaturatorName);
    hapticFeedback("select");
    // Not stored: the next preset application brings the stored row back.
    applyInsaturatorPreset(row);
    displayAlert(name + " Set");
}

void ViewController::FreezeShuffleValueForFilmulator() {
    fnd::log("freezing filmulator value");
    const auto [row, code] = interaction::shuffleFreezeChoice(outputPresetFilmulatorTypesMatrix, currentFilmulatorIndex,
                                                              lastShuffleFilmulatorName);
    hapticFeedback("select");
    currentFilmulatorIndex = row;
    displayAlert(code + " Set");
}

}  // namespace app
