#pragma once
// Names of the settings store's keys, in one place so that every subsystem
// builds them the same way. P is a preset's name ("preset1"), N its number as
// decimal text ("0"), L a lens number.

#include <string>
#include <string_view>

namespace app {

namespace keys {

// Global keys.
inline constexpr const char* saveOriginalCopyPreference = "save_original_copy_preference";
inline constexpr const char* lastPictureTakenFileFolderName = "lastPictureTakenFileFolderName";
inline constexpr const char* currentCameraPresetNumber = "currentCameraPresetNumber";
inline constexpr const char* currentPreset = "currentPreset";
inline constexpr const char* appVersion = "appVersion";
inline constexpr const char* swipeDownTriggerPreference = "swipe_down_trigger_preference";
inline constexpr const char* autoHideInputsPreference = "auto_hide_inputs_preference";
inline constexpr const char* frameSizePreference = "frame_size_preference";
inline constexpr const char* photoSizePreference = "photo_size_preference";
inline constexpr const char* megapixelPhotoSizePreference = "megapixel_photo_size_preference";
inline constexpr const char* maximumPixelDimensionPreference = "maximum_pixel_dimension_preference";
inline constexpr const char* minimumPixelDimensionPreference = "minimum_pixel_dimension_preference";
inline constexpr const char* saveGPSCoordinates = "save_GPS_coordinates";
// The web host of exported preset links; never written by the loader, so the
// built-in host holds until someone sets another.
inline constexpr const char* presetLinkHost = "preset_link_host";

// Bases of the keys that end in "_" + N (presetNumberKey).
inline constexpr const char* insaturator = "insaturator";
inline constexpr const char* currentUISkin = "currentUISkin";

// Bases of the keys that end in "_" + P (presetKey).
inline constexpr const char* inputButtonsVisible = "inputButtonsVisible";
inline constexpr const char* outputButtonsVisible = "outputButtonsVisible";
inline constexpr const char* inputStates = "inputStates";
inline constexpr const char* outputStates = "outputStates";
inline constexpr const char* cameraCaptureWidthHeightRatio = "cameraCaptureWidthHeightRatio";
inline constexpr const char* separatePhotoFileFormat = "separatePhotoFileFormat";
inline constexpr const char* multiPhotoFileFormat = "multiPhotoFileFormat";
inline constexpr const char* separatePhotoFileRatio = "separatePhotoFileRatio";
inline constexpr const char* multiPhotoFileRatio = "multiPhotoFileRatio";
inline constexpr const char* multiPhotoBorder = "multiPhotoBorder";
inline constexpr const char* separatePhotoBorder = "separatePhotoBorder";
inline constexpr const char* separatePhotoFilmulatorName = "separatePhotoFilmulatorName";
inline constexpr const char* multiPhotoFilmulatorName = "multiPhotoFilmulatorName";
inline constexpr const char* separatePhotoFilmulatorState = "separatePhotoFilmulatorState";
inline constexpr const char* multiPhotoFilmulatorState = "multiPhotoFilmulatorState";
inline constexpr const char* frameFilmSkin = "frameFilmSkin";
inline constexpr const char* frameskinButtonStateForPreset = "frameskinButtonStateForPreset";
inline constexpr const char* referenceOverlayGuide = "referenceOverlayGuide";
inline constexpr const char* activeViewfinderSourceNumber = "activeViewfinderSourceNumber";
inline constexpr const char* inputSubStates = "inputSubStates";
inline constexpr const char* outputSubStates = "outputSubStates";

// Fields of the per-output keys: output kind + field + "_" + P (outputPresetKey).
inline constexpr const char* photoFileFormat = "PhotoFileFormat";
inline constexpr const char* photoFileRatio = "PhotoFileRatio";
inline constexpr const char* photoBorder = "PhotoBorder";
inline constexpr const char* photoFilmulatorName = "PhotoFilmulatorName";
inline constexpr const char* photoFilmulatorState = "PhotoFilmulatorState";

}  // namespace keys

// base + "_" + P: "inputStates_preset1".
std::string presetKey(std::string_view base, std::string_view presetName);
// base + "_" + N: "insaturator_0", "currentUISkin_2".
std::string presetNumberKey(std::string_view base, int presetNumber);
// kind + field + "_" + P: ("multi", keys::photoBorder, "preset1") gives "multiPhotoBorder_preset1".
std::string outputPresetKey(std::string_view outputKind, std::string_view field, std::string_view presetName);
// "referenceOverlayGuideVisibility" + P, without "_".
std::string referenceOverlayGuideVisibilityKey(std::string_view presetName);
// "cameraLensActivationOrder" + L + "_" + P.
std::string cameraLensActivationOrderKey(int lensNumber, std::string_view presetName);

}  // namespace app
