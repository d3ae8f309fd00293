#include "app/PresetLink.h"
#include "app/SettingsKeys.h"
#include "app/TableLookups.h"
#include "app/ViewController.h"
#include "platform/device/Application.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"

namespace app {

namespace {

// Column 0 of a row, or the first row's when the number lies outside the
// table: a selection out of range never reads past it.
std::string rowName(const NameTable& table, int row) {
    if (table.empty()) return {};
    const bool inside = row >= 0 && static_cast<std::size_t>(row) < table.size();
    const StringList& entry = table[inside ? row : 0];
    return entry.empty() ? std::string() : entry.front();
}

std::string strengthText(const std::optional<float>& value) {
    return value ? fnd::numberText(*value) : std::string("nil");
}

}  // namespace

void ViewController::ExportPresetToURL() {
    fnd::log("exporting");
    const std::string ir =
        exportedTreatmentName(rowName(insaturatorPresetNames, currentFilterPresetNumber), lastShuffleInsaturatorName);
    const std::string fr = exportedTreatmentName(rowName(outputPresetFilmulatorTypesMatrix, currentFilmulatorIndex),
                                                 lastShuffleFilmulatorName);
    const std::string host = appDefaults.stringForKey(keys::presetLinkHost).value_or(kDefaultPresetLinkHost);
    const std::optional<fnd::Url> address = fnd::Url::parse(presetLinkText(host, ir, variatorSliderValue, fr));
    if (!address || !dev::Application::shared().canOpenURL(*address)) return;
    dev::Application::shared().openURL(
        *address, {}, [](bool opened) { fnd::log(std::string("Open url : ") + (opened ? "true" : "false")); });
}

void ViewController::LoadPresetFromURLParametersWithPresetValues(const std::vector<fnd::QueryItem>& items) {
    const PresetLinkValues link = readPresetLinkItems(items);
    fnd::log("insaturator " + link.insaturator.value_or("") + " : mod " + strengthText(link.insaturatorStrength) +
             " - filmulator " + link.filmulator.value_or("") + "  : mod " + strengthText(link.filmulatorStrength));
    const std::string& preset = currentPresetName();

    // A name no row holds, or a missing key, is left out; the valid keys apply.
    if (const std::optional<int> row =
            link.insaturator ? indexOfNamedPresetRow(insaturatorPresetNames, *link.insaturator) : std::nullopt) {
        inputSaturatorBypass = *link.insaturator == "none";
        refreshInsaturatorBypassButton();
        currentFilterPresetNumber = *row;
        appDefaults.setInteger(presetNumberKey(keys::insaturator, currentCameraPresetNumber), *row);
        applyInsaturatorPreset(*row);
    }
    // The one strength of the system; "frm" changes nothing further.
    if (link.insaturatorStrength) {
        variatorSliderValue = *link.insaturatorStrength;
        if (variatorSlider)
            variatorSlider->setValue(*link.insaturatorStrength);  // shows the nearest value of its range
    }

    if (link.filmulator == "none") {
        appDefaults.setString(presetKey(keys::separatePhotoFilmulatorState, preset), "off");
        appDefaults.setString(presetKey(keys::multiPhotoFilmulatorState, preset), "off");
    } else if (const std::optional<int> row =
                   link.filmulator ? indexOfNamedPresetRow(outputPresetFilmulatorTypesMatrix, *link.filmulator)
                                   : std::nullopt) {
        currentFilmulatorIndex = *row;
        const std::string code = outputPresetFilmulatorTypesMatrix[*row].front();
        auto outputIsOn = [this](std::string_view kind) {
            for (std::size_t k = 0; k < cameraOutputFormatButtonStrings.size(); ++k) {
                if (cameraOutputFormatButtonStrings[k] != kind) continue;
                return k < cameraOutputModesState.size() && cameraOutputModesState[k] == "on";
            }
            return false;
        };
        if (outputIsOn("separate")) appDefaults.setString(presetKey(keys::separatePhotoFilmulatorName, preset), code);
        if (outputIsOn("multi")) {
            fnd::log("pijpij " + code);
            appDefaults.setString(presetKey(keys::multiPhotoFilmulatorName, preset), code);
        }
        appDefaults.setString(presetKey(keys::separatePhotoFilmulatorState, preset), "on");
        appDefaults.setString(presetKey(keys::multiPhotoFilmulatorState, preset), "on");
    }
    refreshFilmulatorButtonState();
}

}  // namespace app
