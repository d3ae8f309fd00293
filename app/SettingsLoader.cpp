#include "app/DebugText.h"
#include "app/SettingsDefaults.h"
#include "app/SettingsKeys.h"
#include "app/TableLookups.h"
#include "app/ViewController.h"
#include "platform/foundation/Log.h"

namespace app {

namespace {

// The entry at `index`, or the first one when the index lies outside the
// list, so that a selection out of range cannot read past a table.
template <class T>
const T* entryOrFirst(const std::vector<T>& entries, int index) {
    if (entries.empty()) return nullptr;
    const bool inside = index >= 0 && static_cast<std::size_t>(index) < entries.size();
    return &entries[inside ? index : 0];
}

}  // namespace

void ViewController::loadAppPreferences() {
    appDefaults.synchronize();
    const std::string& current = currentPresetName();

    auto writeMissing = [this](const SettingDefault& row, const std::string& presetName, int presetNumber) {
        const std::string key = row.key(presetName, presetNumber);
        if (appDefaults.stringForKey(key)) return;  // a present value stays, whatever it is
        switch (row.value) {
        case DefaultValue::Text: appDefaults.setString(key, std::string(row.text)); break;
        case DefaultValue::Integer: appDefaults.setInteger(key, row.integer); break;
        case DefaultValue::CurrentGuideMode: {
            const std::string* mode =
                entryOrFirst(activeReferenceOverlayGuideModesNames, activeReferenceOverlayGuideModeCurrentIndex);
            appDefaults.setString(key, mode ? *mode : std::string());
            break;
        }
        case DefaultValue::CurrentFilmCode: {
            const StringList* film = entryOrFirst(outputPresetFilmulatorTypesMatrix, currentFilmulatorIndex);
            appDefaults.setString(key, film && !film->empty() ? film->front() : std::string());
            break;
        }
        }
    };

    for (const SettingDefault& row : globalAndCurrentPresetDefaults()) {
        writeMissing(row, current, currentCameraPresetNumber);
        if (row.base == keys::currentCameraPresetNumber) fnd::log(current);
    }

    for (int preset = 0; preset < static_cast<int>(cameraPresetNames.size()); ++preset) {
        const std::string& name = cameraPresetNames[preset];
        fnd::log("setting loop " + name + " - " +
                 optionalDebugText(appDefaults.stringForKey(presetKey(keys::frameFilmSkin, name))));
        for (const SettingDefault& row : everyPresetDefaults()) writeMissing(row, name, preset);
    }

    // The frameskin selection follows the first preset, whichever is current.
    // A stored name that names no frameskin selects the first one after "none".
    currentFrameskinSelectionNumber =
        indexOfNamedRow(cameraFrameskinMatrix, appDefaults.stringForKey(presetKey(keys::frameFilmSkin, "preset1")))
            .value_or(1);
    currentFilmulatorIndex =
        indexOfNamedRow(outputPresetFilmulatorTypesMatrix,
                        appDefaults.stringForKey(presetKey(keys::multiPhotoFilmulatorName, current)))
            .value_or(0);

    // The timer of an earlier call stays scheduled: each call gives one run.
    waitForPreferencesToLoadTimer =
        runLoop.schedule(0.2, false, whileAlive([this] { DoThingsOnceAppPreferencesAreLoaded(); }));
}

}  // namespace app
