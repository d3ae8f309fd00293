/*
 * Takes each captured photo into the running sequence and keeps a copy on disk. storeCapturedPhoto
 * moves the lens from the waiting list to the finished one, appends to parallel lists of photos,
 * dates, places and stamps, then turns the photo upright and writes it with its marker text. The
 * first photo names the folder and writes the texts of the series; later ones join it. The
 * functions in capture supply names, texts and angles and hold no state. An accepted photo ends by
 * asking for the next shot.
 */
#include "capture/RawCaptureFolder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "capture/ImageHelpers.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/Paths.h"

namespace capture {

std::string markerText(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string text;
    for (const auto& [key, value] : entries) {
        // The line break goes between entries, so the text does not end with one.
        if (!text.empty()) text += '\n';
        // The same tag opens and closes an entry: side with the value back gives #side#back#side#.
        const std::string tag = "#" + key + "#";
        text += tag + value + tag;
    }
    return text;
}

std::string photoMarkerText(double captureWidthHeightRatio, const std::string& side, int deviceOrientation) {
    return markerText({{"whr", fnd::numberText(captureWidthHeightRatio)},
                       {"side", side},
                       {"orientation", std::to_string(deviceOrientation)}});
}

std::string seriesMarkerText(const SeriesChoices& choices) {
    return markerText({{"insaturator", choices.insaturator},
                       {"filmulator", choices.filmulator},
                       {"frameskin_state", choices.frameskinOn ? "1" : "0"},
                       {"frameskin_type", choices.frameskinType},
                       {"frameskin", choices.frameskin},
                       {"variator", fnd::numberText(choices.variator)},
                       {"camera_side", choices.cameraSide},
                       {"orientation", std::to_string(choices.deviceOrientation)}});
}

// Numbers a stamp past those already taken: with s and s_2 taken it gives s_3, with s alone s_2,
// and with neither s itself.
std::string uniqueStamp(const std::string& stamp, const std::vector<std::string>& taken) {
    // 0 means the stamp is free. The bare stamp counts as number 1, which is why the second name
    // ends in _2.
    int highest = 0;
    for (const std::string& name : taken) {
        if (name == stamp) {
            highest = std::max(highest, 1);
        } else if (name.size() > stamp.size() + 1 && name.compare(0, stamp.size(), stamp) == 0 &&
                   name[stamp.size()] == '_') {
            // Only digits count, so s_old is passed over, and at most five of them, so std::stoi
            // stays within an int.
            const std::string suffix = name.substr(stamp.size() + 1);
            if (!suffix.empty() && suffix.size() < 6 &&
                std::all_of(suffix.begin(), suffix.end(), [](char c) { return c >= '0' && c <= '9'; }))
                highest = std::max(highest, std::stoi(suffix));
        }
    }
    return highest == 0 ? stamp : stamp + "_" + std::to_string(highest + 1);
}

// Maps the device orientation numbers 1 to 6 to a turn in radians; a quarter or half turn has the
// opposite sign for the front lens. Other numbers have no angle, and storeCapturedPhoto then keeps
// the photo as it came.
std::optional<float> uprightTurnAngle(int deviceOrientation, bool backLens) {
    switch (deviceOrientation) {
    case 1: return 0.0f;
    case 2: return backLens ? 3.1415925f : -3.1415925f;
    case 3: return backLens ? -1.5707963f : 1.5707963f;
    case 4: return backLens ? 1.5707963f : -1.5707963f;
    case 5:
    // For the front lens this is a full turn, so the picture ends the same way up.
    case 6: return backLens ? 0.0f : 6.283185f;
    default: return std::nullopt;
    }
}

}  // namespace capture

namespace app {

namespace {

// An index outside the table or an empty row gives empty text, so a missing selection still yields
// its marker entry.
std::string columnZero(const NameTable& table, int row) {
    if (row < 0 || row >= static_cast<int>(table.size()) || table[row].empty()) return "";
    return table[row][0];
}

// The folder names already below the raw captures, so a new sequence never
// writes into the folder of an earlier one of the same second.
std::vector<std::string> existingFolders(const std::filesystem::path& rawCaptures, const std::string& stamp) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code nothing is thrown for a folder that cannot be opened: if the raw
    // captures folder does not exist yet, the loop ends at once and the list is empty.
    for (std::filesystem::directory_iterator it(rawCaptures, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Matching the start also takes in numbered names such as s_2, which uniqueStamp has to
        // count past.
        if (name.rfind(stamp, 0) == 0) names.push_back(name);
    }
    return names;
}

}  // namespace

// Must run while the photo's lens is still at the front of captureSequenceCameraNumbers, since
// that position is what ties the photo to its lens.
void ViewController::storeCapturedPhoto(const img::Image& photo) {
    if (captureSequenceCameraNumbers.empty()) {
        fnd::log("a photo arrived outside a sequence; ignored");
        return;
    }
    capturedImage = photo;
    const int lens = captureSequenceCameraNumbers.front();
    capturedImageOriginCameraNumber.push_back(lens);
    captureSequenceCameraNumbers.erase(captureSequenceCameraNumbers.begin());

    // Appended before the turn below, so the sequence holds the photo as it came while the cached
    // file gets the upright one.
    capturedImageSequence.push_back(capturedImage);
    capturedImageSequenceCaptureDate.push_back(fnd::wallNow());
    capturedImageSequenceGPSCoordinates.push_back(locationManager.location());
    // Tested after the append, so the first photo of a sequence sees a size of 1.
    const bool first = capturedImageSequence.size() == 1;

    const std::string stamp = fnd::dateStamp(capturedImageSequenceCaptureDate.back());
    const std::filesystem::path rawCaptures = documentsFolder / capture::kRawCapturesFolder;
    // The first photo checks the folders on disk; later ones share its folder and need only differ
    // within the sequence. If folder s exists, the sequence starts at s_2 and its next photo in
    // the same second becomes s_3.
    const std::string name =
        capture::uniqueStamp(stamp, first ? existingFolders(rawCaptures, stamp) : capturedImageSequenceStamps);
    capturedImageSequenceStamps.push_back(name);
    fnd::log("file name for cache - " + name);
    // Taken after the push_back, which may move the strings and would leave an earlier reference
    // dangling.
    const std::string& firstName = capturedImageSequenceStamps.front();
    const std::string folder = capture::kRawCapturesFolder + firstName;
    lastEditorCacheFileName = firstName;

    // A lens number outside the table counts as a back lens, which also decides the sign of the
    // turn.
    const std::string side = lens >= 0 && lens < static_cast<int>(cameraSide.size()) ? cameraSide[lens] : "back";
    // Read once, so that the series text, the turn and the photo's marker agree even if the device
    // moves meanwhile.
    const int orientation = static_cast<int>(services.currentDevice().orientation());

    if (first) {
        std::error_code error;
        std::filesystem::create_directories(documentsFolder / folder, error);
        if (error) fnd::log("could not create " + folder + ": " + error.message());
        capture::SeriesChoices choices;
        choices.insaturator = columnZero(insaturatorPresetNames, currentFilterPresetNumber);
        choices.filmulator = columnZero(outputPresetFilmulatorTypesMatrix, currentFilmulatorIndex);
        choices.frameskinOn = frameskinSwitchSelected();
        choices.frameskinType =
            appDefaults.stringForKey(presetKey(keys::multiPhotoBorder, currentPresetName())).value_or("");
        choices.frameskin = columnZero(cameraFrameskinMatrix, currentFrameskinSelectionNumber);
        choices.variator = variatorSliderValue;
        choices.cameraSide = side;
        choices.deviceOrientation = orientation;
        const std::string series = capture::seriesMarkerText(choices);
        writeCachedTextFile(capture::kSeparateSeriesTextName, series, folder);
        writeCachedTextFile(capture::kMultiSeriesTextName, series, folder);
    }

    fnd::log("orientation is = " + std::to_string(orientation));
    if (const std::optional<float> angle = capture::uprightTurnAngle(orientation, side == "back")) {
        // If the turn fails, the photo is cached unturned.
        if (std::optional<img::Image> upright = capture::rotatedImage(capturedImage, *angle)) capturedImage = *upright;
    } else {
        fnd::log("no orientation");
    }

    if (saveImageToCache(capturedImage, name + ".image", folder)) {
        fnd::log("could save image");
        // Set only after the image is written, so a failed write leaves the setting on the earlier
        // folder.
        appDefaults.setString(keys::lastPictureTakenFileFolderName, folder);
        fnd::log("sub path of raw file = " + folder);
        const double ratio = lens >= 0 && lens < static_cast<int>(cameraCaptureWidthHeightRatio.size())
                                 ? cameraCaptureWidthHeightRatio[lens]
                                 : 1.0;
        writeCachedTextFile(name + ".image.txt", capture::photoMarkerText(ratio, side, orientation), folder);
    } else {
        fnd::log("couldn't save image");
    }
    // Reached after a failed cache write too, so that one bad write does not stop the sequence.
    CaptureNextPhotoInSequence();
}

}  // namespace app
