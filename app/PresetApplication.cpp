#include "app/DebugText.h"
#include "app/PresetRules.h"
#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"

namespace app {

namespace {

template <class T>
void growTo(std::vector<T>& list, std::size_t size) {
    if (list.size() < size) list.resize(size);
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
    const auto states = entriesPerSlot(splitStoredList(stored(presetKey(keys::inputStates, preset))), lensCount, "inactive");
    const auto ratios = lensRatioTexts(splitStoredList(stored(presetKey(keys::cameraCaptureWidthHeightRatio, preset))), lensCount);
    growTo(cameraCaptureState, lensCount);
    growTo(cameraCaptureWidthHeightRatio, lensCount);
    growTo(cameraLensActivationOrder, lensCount);
    for (int i = 0; i < lensCount; ++i) {
        cameraCaptureState[i] = states[i];
        cameraCaptureWidthHeightRatio[i] = ratioValue(ratios[i]);
        fnd::log("rr " + ratios[i] + " " + fnd::numberText(cameraCaptureWidthHeightRatio[i]));
        const std::string orderKey = cameraLensActivationOrderKey(i, preset);
        if (appDefaults.hasKey(orderKey)) {
            cameraLensActivationOrder[i] = static_cast<int>(appDefaults.integerForKey(orderKey));
            fnd::log("prints order number");
        }
    }

    // Outputs: one state per output kind; a short list gives "off".
    const auto outputs = entriesPerSlot(splitStoredList(stored(presetKey(keys::outputStates, preset))),
                                        static_cast<int>(cameraOutputFormatButtonStrings.size()), "off");
    cameraOutputModesState.assign(outputs.begin(), outputs.end());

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

    currentPresetSeparateOutputRatioNumber =
        ratioRowOrCurrent(outputPresetSeparateOutputMinMaxAspectRatios,
                          stored(presetKey(keys::separatePhotoFileRatio, preset)), currentPresetSeparateOutputRatioNumber);
    currentPresetMultiOutputRatioNumber =
        ratioRowOrCurrent(outputPresetMultiOutputMinMaxAspectRatios, stored(presetKey(keys::multiPhotoFileRatio, preset)),
                          currentPresetMultiOutputRatioNumber);
    activeReferenceOverlayGuideModeCurrentIndex =
        indexOrFirst(activeReferenceOverlayGuideModesNames, stored(presetKey(keys::referenceOverlayGuide, preset)));
    fnd::log("reference guides index = " + std::to_string(activeReferenceOverlayGuideModeCurrentIndex));

    noteServiceCall("updateViewfinderRatioGuides");
    updateViewfinderRatioGuides();
    const long long previewLens = appDefaults.integerForKey(presetKey(keys::activeViewfinderSourceNumber, preset));
    noteServiceCall("selectPreviewCamera");
    selectPreviewCamera(lensNumberOrFirst(previewLens, lensCount), false);
    fnd::log("..");
    noteServiceCall("refreshOutputDigest");
    refreshOutputDigest();
    noteServiceCall("refreshInputDigest");
    refreshInputDigest();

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
