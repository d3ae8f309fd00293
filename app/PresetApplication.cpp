#include "app/DebugText.h"
#include "app/PresetRules.h"
#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"
#include "platform/ui/Animation.h"

namespace app {

namespace {

template <class T>
void growTo(std::vector<T>& list, std::size_t size) {
    if (list.size() < size) list.resize(size);
}

// The entry at `index` when the list has one: views and lens facts the
// screen or discovery has not made read as absent.
template <class T>
const T* at(const std::vector<T>& list, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? &list[index] : nullptr;
}

}  // namespace

// Pushes the current preset's stored values into the controller and the
// screen. Every value comes from the store at firing time; a damaged entry
// reads as its default rather than past a table's end.
void ViewController::DoThingsOnceAppPreferencesAreLoaded() {
    ++presetApplicationRuns;
    const std::string& preset = currentPresetName();
    auto stored = [this](const std::string& key) { return appDefaults.stringForKey(key); };
    const std::optional<std::string> inputsVisible = stored(presetKey(keys::inputButtonsVisible, preset));
    const std::optional<std::string> outputsVisible = stored(presetKey(keys::outputButtonsVisible, preset));
    fnd::log(optionalDebugText(inputsVisible) + " " + optionalDebugText(outputsVisible));

    // Lenses: state, ratio and place in the capture order.
    const int lensCount = std::max(cameraNumberForRealOrSimulator, 0);
    const auto states =
        entriesPerSlot(splitStoredList(stored(presetKey(keys::inputStates, preset))), lensCount, "inactive");
    const auto ratios =
        lensRatioTexts(splitStoredList(stored(presetKey(keys::cameraCaptureWidthHeightRatio, preset))), lensCount);
    growTo(cameraCaptureState, lensCount);
    growTo(cameraCaptureWidthHeightRatio, lensCount);
    growTo(cameraLensActivationOrder, lensCount);
    const double f = iPadFactor;
    for (int i = 0; i < lensCount; ++i) {
        const std::string* side = at(cameraSide, i);
        const std::string* type = at(cameraType, i);
        const std::shared_ptr<ui::Button>* button = at(cameraLensActivationButton, i);
        cameraCaptureState[i] = states[i];
        paintLensButtonCaptureState(i);
        cameraCaptureWidthHeightRatio[i] = ratioValue(ratios[i]);
        fnd::log("rr " + ratios[i] + " " + fnd::numberText(cameraCaptureWidthHeightRatio[i]));
        if (button) {
            const LensTitle text = lensButtonTitle(cameraCaptureWidthHeightRatio[i], fnd::localized(side ? *side : ""),
                                                   fnd::localized(type ? *type : ""), thereIsNoCamera);
            ui::AttributedString title(text.text);
            title.setForegroundColor(ui::Color::white());
            title.setFont(ui::Font::systemFont((f + 1) * 17 * 0.5));
            title.setFont(ui::Font::systemFont((f + 1) * 12 * 0.5), {0, text.ratioLength});
            title.setAlignment(ui::TextAlignment::Center);
            (*button)->setAttributedTitle(title);
            (*button)->setContentHorizontalAlignment(ui::ContentAlignment::Center);
        }
        const std::string orderKey = cameraLensActivationOrderKey(i, preset);
        if (appDefaults.hasKey(orderKey)) {
            cameraLensActivationOrder[i] = static_cast<int>(appDefaults.integerForKey(orderKey));
            if (const auto* badge = at(inputSwitchButtonOrderNumberTextView, i))
                (*badge)->setText(std::to_string(static_cast<long long>(cameraLensActivationOrder[i]) + 1));
            fnd::log("prints order number");
        }
    }

    // Outputs: one state per output kind; a short list gives "off".
    const auto outputs = entriesPerSlot(splitStoredList(stored(presetKey(keys::outputStates, preset))),
                                        static_cast<int>(cameraOutputFormatButtonStrings.size()), "off");
    cameraOutputModesState.assign(outputs.begin(), outputs.end());
    for (int k = 0; k < static_cast<int>(outputs.size()); ++k) {
        if (const auto* button = at(cameraOutputFormatButton, k))
            (*button)->setBackgroundColor(outputs[k] == "on" ? activeCaptureButtonColor.withAlpha(0.5)
                                                             : cg::Color::black().withAlpha(0.5));
    }

    noteServiceCall("refreshOutputButtonTitles");
    refreshOutputButtonTitles();
    fnd::log("once pref loaded - key = inputButtonsVisible" + preset + " : " + optionalDebugText(inputsVisible));
    fnd::log("once pref loaded - key = outputButtonsVisible" + preset + " : " + optionalDebugText(outputsVisible));
    if (inputsVisible == "hidden") {
        noteServiceCall("HideInputs");
        HideInputs();
    } else {
        noteServiceCall("RevealInputs");
        RevealInputs();
    }
    if (outputsVisible == "hidden") {
        noteServiceCall("HideOutputs");
        HideOutputs();
    } else {
        noteServiceCall("RevealOutputs");
        RevealOutputs();
    }

    currentPresetSeparateOutputRatioNumber = ratioRowOrCurrent(outputPresetSeparateOutputMinMaxAspectRatios,
                                                               stored(presetKey(keys::separatePhotoFileRatio, preset)),
                                                               currentPresetSeparateOutputRatioNumber);
    currentPresetMultiOutputRatioNumber = ratioRowOrCurrent(outputPresetMultiOutputMinMaxAspectRatios,
                                                            stored(presetKey(keys::multiPhotoFileRatio, preset)),
                                                            currentPresetMultiOutputRatioNumber);
    activeReferenceOverlayGuideModeCurrentIndex =
        indexOrFirst(activeReferenceOverlayGuideModesNames, stored(presetKey(keys::referenceOverlayGuide, preset)));
    fnd::log("reference guides index = " + std::to_string(activeReferenceOverlayGuideModeCurrentIndex));
    if (referenceOverlayGuideView) {
        if (stored(referenceOverlayGuideVisibilityKey(preset)) == "visible") {
            ui::animate(0.5, [this] { referenceOverlayGuideView->setAlpha(1.0); });
        } else {
            referenceOverlayGuideView->setAlpha(0.0);
        }
    }

    noteServiceCall("updateViewfinderRatioGuides");
    updateViewfinderRatioGuides();
    const long long previewLens = appDefaults.integerForKey(presetKey(keys::activeViewfinderSourceNumber, preset));
    noteServiceCall("selectPreviewCamera");
    selectPreviewCamera(lensNumberOrFirst(previewLens, lensCount), false);
    fnd::log("..");
    if (outputSwitchButtonsButton && outputSwitchButtonsButton->alpha() == 0) {
        noteServiceCall("refreshOutputDigest");
        refreshOutputDigest();
    }
    if (inputSwitchButtonsButton && inputSwitchButtonsButton->alpha() == 0) {
        noteServiceCall("refreshInputDigest");
        refreshInputDigest();
    }

    const long long row = appDefaults.integerForKey(presetNumberKey(keys::insaturator, currentCameraPresetNumber));
    const bool knownRow = row >= 0 && static_cast<std::size_t>(row) < insaturatorPresetNames.size();
    noteServiceCall("applyInsaturatorPreset");
    applyInsaturatorPreset(knownRow ? static_cast<int>(row) : 0);
    noteServiceCall("refreshInsaturatorBypassButton");
    refreshInsaturatorBypassButton();
    noteServiceCall("refreshFilmulatorButtonState");
    refreshFilmulatorButtonState();
    noteServiceCall("refreshFrameskinButtons");
    refreshFrameskinButtons();
    noteServiceCall("refreshVariatorSliderColors");
    refreshVariatorSliderColors();
    noteServiceCall("checkPhotoLibraryAuthorization");
    checkPhotoLibraryAuthorization();
    noteServiceCall("applyViCaSkin");
    applyViCaSkin(stored(presetNumberKey(keys::currentUISkin, currentCameraPresetNumber)).value_or("none"));
    fnd::log("refresh frameskin - " + stored(presetKey(keys::separatePhotoBorder, preset)).value_or("") + " - " +
             stored(presetKey(keys::frameskinButtonStateForPreset, preset)).value_or(""));
    if (frameskinButton) {
        const bool on = stored(presetKey(keys::frameskinButtonStateForPreset, preset)) == "on";
        frameskinButton->setSelected(on);
        frameskinButton->setBackgroundColor(on ? cg::Color::blue().withAlpha(0.2) : cg::Color::white().withAlpha(0.2));
    }

    // The raw captures of the last sequence live only until here.
    noteServiceCall("removeAllCachedFiles");
    removeAllCachedFiles("image_cache/raw_captures/");
    for (const char* album : {"Vordel separate", "Vordel dualphotos", "Vordel multiphotos", "Vordel originals"}) {
        noteServiceCall("fetchOrCreatePhotoAlbum");
        fetchOrCreatePhotoAlbum(album);
    }
    noteServiceCall("MoveEditorToolsToNumber");
    MoveEditorToolsToNumber(2);
}

}  // namespace app
