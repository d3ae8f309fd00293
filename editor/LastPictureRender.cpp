// The re-render of the last capture from its raw photos, cached under the
// MD5 name of the text of its settings.

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "capture/ImageHelpers.h"
#include "capture/RawCaptureFolder.h"
#include "editor/CacheKey.h"
#include "editor/JoinedPhotos.h"
#include "editor/PictureMemo.h"
#include "editor/PreAdjustmentSteps.h"
#include "editor/RawPhotoCrop.h"
#include "platform/coreimage/Context.h"
#include "platform/coreimage/Filter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/Paths.h"

namespace app {

namespace {

constexpr const char* kImageCacheFolder = "image_cache";

// Preset tables are looked up with indexes that may not fit them; a row or column out of range
// gives an empty string. The negative test comes first, so the row is never used as an index
// before it is known to be valid.
std::string rowColumn(const NameTable& table, int row, std::size_t column) {
    if (row < 0 || row >= static_cast<int>(table.size()) || column >= table[row].size()) return "";
    return table[row][column];
}

// The entries of documents/folder, or the reason they cannot be listed.
std::optional<std::vector<std::string>> listFolder(const std::filesystem::path& documents, const std::string& folder,
                                                   std::string& error) {
    if (folder.empty()) {
        error = "no raw-capture folder stored";
        return std::nullopt;
    }
    const std::optional<std::filesystem::path> path = fnd::safeJoin(documents, folder);
    if (!path) {
        error = "folder outside the documents folder: " + folder;
        return std::nullopt;
    }
    std::error_code ec;
    // With the error code passed in, a folder that is missing or cannot be opened comes back as a
    // message instead of an exception.
    std::filesystem::directory_iterator it(*path, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    std::vector<std::string> entries;
    for (const auto& entry : it) entries.push_back(entry.path().filename().string());
    return entries;
}

}  // namespace

std::string ViewController::md5HexString(const std::string& text) { return editor::md5HexString(text); }

// Brightness is read from the member while contrast is passed in, since the caller gets it from
// preStepContrast. Saturation 1.0 leaves the colours as they are. If the filter or the render
// gives nothing, the photo is returned unchanged.
img::Image ViewController::applyPreColorControls(const img::Image& image, double contrast) const {
    std::optional<ci::Image> input = ci::Image::fromImage(image);
    if (!input) return image;
    ci::Filter filter = ci::Filter::named("CIColorControls", {{"inputImage", *input},
                                                              {"inputSaturation", 1.0},
                                                              {"inputBrightness", currentPreLuminosityValue},
                                                              {"inputContrast", contrast}});
    std::optional<ci::Image> output = filter.outputImage();
    std::optional<img::Image> rendered = output ? ci::Context().render(*output) : std::nullopt;
    if (!rendered) {
        fnd::log("pre-adjustment gave no picture, keeping the photo");
        return image;
    }
    return *rendered;
}

// Captured pictures are rendered again from their raw photos a moment later; only library pictures
// are treated here, at once.
void ViewController::refreshLastPictureTakenTreatmentModified() {
    fnd::log("refreshing pic");
    if (!loadingFromLibrary) {
        scheduleLastPictureRender("modified", false);
        return;
    }
    // A library picture has no raw captures: the shown picture is treated again.
    img::Image picture = lastPictureTakenPreviewButton->image(ui::ControlState::Normal);
    picture = applyInsaturator(rowColumn(insaturatorPresetNames, currentFilterPresetNumber, 0), picture, 0.0f);
    lastPictureTakenPreviewButton->setImage(picture);
    picture = filmulateImage(picture, rowColumn(outputPresetFilmulatorTypesMatrix, currentFilmulatorIndex, 0),
                             variatorSliderValue);
    lastPictureTakenPreviewButton->setImage(picture);
    wholeScreenEditorViewButton->setImage(picture);
}

// The treatment text is captured by value because the caller's string may be gone when the delayed
// call runs. The indicator started here is stopped by each way out of
// renderLastPictureFromSources.
void ViewController::scheduleLastPictureRender(const std::string& treatment, bool force) {
    fnd::log("refreshing last picture taken wip " + treatment);
    editorProcessActivityIndicator->startAnimating();
    // On the main queue, so renders asked for in quick succession run one
    // after the other and a later one finds the file an earlier one wrote.
    runLoop.after(0.1, whileAlive([this, treatment, force] { renderLastPictureFromSources(treatment, force); }));
}

// Turns the settings into a digest that names the cache file. A file found under that name is
// shown directly; otherwise the raw photos are adjusted, cropped, joined, treated, framed and
// saved under it. On both ways the blend is brought up to date before anything is displayed.
void ViewController::renderLastPictureFromSources(const std::string&, bool force) {
    img::Image joined;
    // Holds joined by reference, so it shows whatever joined contains at the moment of the call.
    // With the transmodifier on, the blend file is shown instead and the preview button keeps its
    // picture.
    const auto display = [this, &joined] {
        if (currentPictureTransmodifierButton->isSelected()) {
            wholeScreenEditorViewButton->setImage(loadRememberedImage("multiImage.image", kImageCacheFolder));
        } else {
            wholeScreenEditorViewButton->setImage(joined);
            lastPictureTakenPreviewButton->setImage(wholeScreenEditorViewButton->image(ui::ControlState::Normal));
        }
        editorProcessActivityIndicator->stopAnimating();
    };

    const std::string folder = appDefaults.stringForKey(keys::lastPictureTakenFileFolderName).value_or("");
    std::string error;
    const std::optional<std::vector<std::string>> entries = listFolder(documentsFolder, folder, error);
    if (!entries) {
        fnd::log("Error: " + error);
        display();
        return;
    }
    const std::vector<std::string> names = editor::rawPhotoNames(*entries);
    if (names.empty()) {
        // Nothing to rebuild from: the picture shown stays.
        fnd::log("no raw photo in " + folder + ", keeping the picture shown");
        editorProcessActivityIndicator->stopAnimating();
        return;
    }

    const auto multi = std::find(cameraOutputFormatButtonStrings.begin(), cameraOutputFormatButtonStrings.end(),
                                 std::string("multi")) -
                       cameraOutputFormatButtonStrings.begin();
    // If "multi" is not in the list, the index equals the list's length; the range test then keeps
    // it from reading past a state list of that length, and multi counts as off.
    const bool multiOn = multi < static_cast<std::ptrdiff_t>(cameraOutputModesState.size()) &&
                         cameraOutputModesState[multi] == "on";
    const std::string series =
        readCachedTextFile(multiOn ? capture::kMultiSeriesTextName : capture::kSeparateSeriesTextName, folder);
    const std::optional<std::string> orientation = editor::markerTagValue(series, "#orientation#");
    if (!orientation) fnd::log("no #orientation# in the series text, the photos stay uncropped");

    const std::string insaturator = rowColumn(insaturatorPresetNames, currentFilterPresetNumber, 0);
    // Decides where the insaturator runs: "multichamber" treats each photo before the join,
    // "monochamber" the joined picture once. Any other value, such as the empty string for an
    // index out of range, skips it.
    const std::string chamber = rowColumn(insaturatorPresetNames, currentFilterPresetNumber, 1);
    const std::string filmulator = rowColumn(outputPresetFilmulatorTypesMatrix, currentFilmulatorIndex, 0);
    const std::string frameskin = rowColumn(cameraFrameskinMatrix, currentFrameskinSelectionNumber, 0);
    const bool insaturatorOn = currentPictureInsaturatorButton->isSelected();
    const bool filmulatorOn = currentPictureFilmulatorButton->isSelected();
    const bool frameskinOn = currentPictureFrameskinButton->isSelected();
    // Read before the settings are gathered, so the key and the treatments below use the same
    // slider value.
    variatorSliderValue = currentPictureVariatorSlider->value();

    // Whatever changes the pixels has to be part of these settings, because their text names the
    // file. A new adjustment left out of them would let the cache return a picture made with its
    // old value.
    const editor::RenderSettings settings{folder,
                                          editor::keyedTreatmentName(insaturator, lastShuffleInsaturatorName),
                                          insaturatorOn,
                                          editor::keyedTreatmentName(filmulator, lastShuffleFilmulatorName),
                                          filmulatorOn,
                                          frameskin,
                                          frameskinOn,
                                          variatorSliderValue,
                                          currentPreLuminosityValue,
                                          currentPreContrastValue};
    const std::string digestName = md5HexString(editor::cacheKeyText(settings));
    // Set before the cache lookup, so that layers stored and blends made from now on refer to this
    // picture whether it is loaded or computed.
    lastEditorCacheFileName = digestName;
    const std::string cacheName = editor::cacheFileName(digestName);

    // force skips only the lookup; the new render is still saved under the same name. An empty
    // file does not count as a hit.
    if (!force && cachedFileExistsAndNotEmpty(cacheName, kImageCacheFolder)) {
        fnd::log("getting image cache");
        joined = loadRememberedImage(cacheName, kImageCacheFolder);
        editorProcessActivityIndicator->stopAnimating();
        // The blend has to be written before display, which loads its file when the transmodifier
        // is on.
        recalculateTransmodulatedImage(digestName);
        display();
        return;
    }

    // Counts only real renders, as a cache hit has returned by now.
    ++editorRendersComputed;
    const std::optional<double> preContrast =
        editor::preStepContrast(currentPreLuminosityValue, currentPreContrastValue);
    std::vector<std::string> files;
    // The photos are loaded in reverse name order, and that is also their order from left to right
    // in the join.
    for (auto name = names.rbegin(); name != names.rend(); ++name) files.push_back(*name + ".image");
    std::vector<img::Image> photos = loadRememberedImages(files, folder);
    for (std::size_t i = 0; i < photos.size(); ++i) {
        // Undoes the reversal, so each photo meets its own marker file: with three names, photo 0
        // belongs to name 2 and photo 2 to name 0.
        const std::string& name = names[names.size() - 1 - i];
        img::Image& photo = photos[i];
        const std::string marker = readCachedTextFile(name + ".image.txt", folder);
        const std::optional<std::string> whr = editor::markerTagValue(marker, "#whr#");
        const double q = whr ? editor::lenientFloat(*whr) : 0.0;
        if (preContrast) {
            fnd::log("pre-adjusting " + name);
            photo = applyPreColorControls(photo, *preContrast);
        }
        const img::Size size = photo.size();
        const std::optional<editor::RawCrop> crop =
            orientation ? editor::rawPhotoCrop(*orientation, q, size.width, size.height) : std::nullopt;
        if (!crop) {
            if (orientation) fnd::log("no capture ratio for " + name + ", the photo stays uncropped");
        } else {
            // If the turn or the crop gives nothing, the photo goes on as it was.
            if (crop->turnUprightFirst)
                if (std::optional<img::Image> upright = capture::rotatedImage(photo, 6.283185f)) photo = *upright;
            // Measured again because the turn may have changed the size, and the crop is centred
            // on the current one: a width of 4000 cropped to 3000 starts at 500.
            const img::Size now = photo.size();
            fnd::log("image sizes = file " + fnd::numberText(now.width) + " x " + fnd::numberText(now.height) +
                     " & proposed crop size = " + fnd::numberText(crop->width) + " x " + fnd::numberText(crop->height));
            if (std::optional<img::Image> cropped = capture::croppedImage(photo, (now.width - crop->width) * 0.5,
                                                                          (now.height - crop->height) * 0.5,
                                                                          crop->width, crop->height))
                photo = *cropped;
        }
        // Runs after the crop, so the treatment works only on the part of the photo that is kept.
        if (chamber == "multichamber" && insaturatorOn) {
            fnd::log("treating photo with insaturator " + insaturator);
            photo = applyInsaturator(insaturator, photo, variatorSliderValue);
        }
    }
    joined = editor::joinedSideBySide(photos);
    // The whole-picture steps below need only joined, so the separate photos are released before
    // them.
    photos.clear();
    if (chamber == "monochamber" && insaturatorOn) {
        fnd::log("treating picture with insaturator " + insaturator);
        joined = applyInsaturator(insaturator, joined, variatorSliderValue);
    }
    if (filmulatorOn) {
        fnd::log("treating picture with filmulator " + filmulator);
        joined = filmulateImage(joined, filmulator, variatorSliderValue);
    }
    if (frameskinOn) {
        fnd::log("framing picture with frameskin " + frameskin);
        // The frameskin render sets the film to the multi output's; the film
        // chosen in the editor stays.
        const int filmulatorIndex = currentFilmulatorIndex;
        // The frame is computed from the treated picture's size, so this has to follow the join.
        const img::Size size = joined.size();
        joined = renderFrameskin("", frameskin, "1", computeFrameSize(size.width, size.height), joined, "none");
        currentFilmulatorIndex = filmulatorIndex;
    }
    // The blend reads the file back: the bytes are decoded as they are
    // written and the pixels kept, so the file is not read again.
    std::optional<img::Image> readBack;
    // JPEG loses detail, so the pixels kept must be those decoded from the bytes, not those of
    // joined; otherwise a blend could differ depending on whether the file was read. The two bytes
    // tested are the start of a JPEG; data in another format is saved but not kept decoded.
    const auto encode = [&] {
        std::optional<std::vector<std::uint8_t>> data = app::encodedForCache(joined);
        if (data && data->size() > 2 && (*data)[0] == 0xFF && (*data)[1] == 0xD8) readBack = img::decode(*data);
        return data;
    };
    if (saveBytesToCache(documentsFolder, cacheName, kImageCacheFolder, encode)) {
        fnd::log("could save image rlptt: " + digestName);
        const std::optional<std::filesystem::path> file = cacheFilePath(cacheName, kImageCacheFolder);
        // The stamp is taken after the save and ties the decoded pixels to this very file.
        const std::optional<editor::FileStamp> stamp = file ? editor::fileStamp(*file) : std::nullopt;
        if (readBack && stamp) pictureMemo().keepDecoded(*file, *stamp, std::move(*readBack));
        // Done only after a successful save, since the blend takes its base from that file.
        recalculateTransmodulatedImage(digestName);
    } else {
        fnd::log("couldn't save image");
    }
    // Reached after a failed save too, so the new render is still shown when the transmodifier is
    // off.
    display();
}

}  // namespace app
