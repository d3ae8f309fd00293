#include "app/SettingsDefaults.h"

#include "app/SettingsKeys.h"

namespace app {

namespace {

using enum KeySuffix;
using enum DefaultValue;

constexpr SettingDefault kGlobalAndCurrentPreset[] = {
    {keys::saveOriginalCopyPreference, None, Text, "no"},
    {keys::lastPictureTakenFileFolderName, None, Text, "-"},
    {keys::currentCameraPresetNumber, None, Integer, {}, 0},
    {keys::currentPreset, None, Text, "preset1"},
    {keys::appVersion, None, Text, "0"},
    {keys::swipeDownTriggerPreference, None, Text, "preview_cam"},
    {keys::autoHideInputsPreference, None, Text, "off"},
    {keys::currentUISkin, PresetNumber, Text, "none"},
    {keys::inputButtonsVisible, PresetName, Text, "visible"},
    {keys::outputButtonsVisible, PresetName, Text, "visible"},
    {keys::inputStates, PresetName, Text, "active,inactive,inactive,inactive,inactive,inactive"},
    {keys::outputStates, PresetName, Text, "on,off,off,off,off,off"},
    {keys::cameraCaptureWidthHeightRatio, PresetName, Text, "1.33,1.33,1.33,1.33,1.33,1.33"},
    {keys::separatePhotoFileFormat, PresetName, Text, "jpg max"},
    {keys::multiPhotoFileFormat, PresetName, Text, "jpg max"},
    {keys::separatePhotoFileRatio, PresetName, Text, "="},
    {keys::multiPhotoFileRatio, PresetName, Text, "="},
    {keys::multiPhotoBorder, PresetName, Text, "skin"},
    {keys::separatePhotoBorder, PresetName, Text, "skin"},
    {keys::separatePhotoFilmulatorName, PresetName, Text, "no"},
    {keys::multiPhotoFilmulatorName, PresetName, Text, "no"},
    {keys::separatePhotoFilmulatorState, PresetName, Text, "off"},
    {keys::multiPhotoFilmulatorState, PresetName, Text, "off"},
    {keys::frameSizePreference, None, Text, "5_%"},
    {keys::photoSizePreference, None, Text, "megapixel"},
    {keys::megapixelPhotoSizePreference, None, Text, "24"},
    {keys::maximumPixelDimensionPreference, None, Text, "3000"},
    {keys::minimumPixelDimensionPreference, None, Text, "3000"},
};

constexpr SettingDefault kEveryPreset[] = {
    {keys::frameFilmSkin, PresetName, Text, "paula6"},
    {keys::frameskinButtonStateForPreset, PresetName, Text, "off"},
    {keys::referenceOverlayGuide, PresetName, CurrentGuideMode, {}},
    {keys::multiPhotoFilmulatorState, PresetName, Text, "off"},
    {keys::multiPhotoFilmulatorName, PresetName, CurrentFilmCode, {}},
    {keys::separatePhotoFilmulatorState, PresetName, Text, "off"},
    {keys::separatePhotoFilmulatorName, PresetName, CurrentFilmCode, {}},
    {keys::multiPhotoBorder, PresetName, Text, "off"},
    {keys::separatePhotoBorder, PresetName, Text, "off"},
    {keys::multiPhotoFileFormat, PresetName, Text, "jpg max"},
    {keys::separatePhotoFileFormat, PresetName, Text, "jpg max"},
};

}  // namespace

std::string SettingDefault::key(std::string_view presetName, int presetNumber) const {
    switch (suffix) {
    case PresetName: return presetKey(base, presetName);
    case PresetNumber: return presetNumberKey(base, presetNumber);
    case None: break;
    }
    return std::string(base);
}

std::span<const SettingDefault> globalAndCurrentPresetDefaults() { return kGlobalAndCurrentPreset; }
std::span<const SettingDefault> everyPresetDefaults() { return kEveryPreset; }

}  // namespace app
