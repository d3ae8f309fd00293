// The per-image output pass: each capture of the sequence is cropped to its
// lens's ratio, sized, turned upright, and made into a separate photo and a
// piece of the multi strip, as the outputs say.

#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "capture/EncodingMemo.h"
#include "capture/FreedMemory.h"
#include "capture/ImageHelpers.h"
#include "capture/OutputPassRules.h"
#include "capture/OutputRouting.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"

namespace app {
namespace {

// The JPEG round trip that every saved photo goes through; the read-back
// check is that it decodes.
std::optional<img::Image> readBackJPEG(const img::Image& image, const char* what) {
    std::optional<img::Image> back = img::jpegRoundTrip(image, 1.0);
    if (back)
        fnd::log(std::string(what) + " reads back as " + std::to_string(back->pixelWidth()) + " x " +
                 std::to_string(back->pixelHeight()));
    else fnd::log(std::string(what) + " does not read back from its JPEG; not saved");
    return back;
}

}  // namespace

// Points assetCollection at the originals album and leaves it there, so the output pass sets the
// separate album again before it saves the separate photo.
void ViewController::saveOriginalCopy(const img::Image& copy, const std::optional<dev::Location>& location) {
    assetCollection = photoAlbumWithTitle(capture::kOriginalsAlbum);
    std::optional<img::Image> back = readBackJPEG(copy, "original copy");
    if (!back) return;
    saveImageWithMetadata(
        *back, photoMetadata(location),
        [alive = std::weak_ptr<const void>(lifetime_), this](bool success, const std::optional<photos::Error>& error) {
            // The save may finish after the controller is gone. The captured this is touched only
            // if the weak lifetime_ still locks.
            if (alive.lock()) logImageSaveResult(success, error);
        });
}

// The order matters: filter, filmulation, border, then white margins, so the margins lie outside
// the border. A border or margin step that yields no image keeps the one before it.
img::Image ViewController::finishSeparatePhoto(const img::Image& photo, double workingRatio) {
    const std::string& P = currentPresetName();
    img::Image S = photo;
    // Preset 0 applies no filter. Unlike the two multi-photo filters, this one does not look at
    // the preset's second entry, so any other preset in range is applied.
    if (currentFilterPresetNumber > 0 && currentFilterPresetNumber < static_cast<int>(insaturatorPresetNames.size()) &&
        !inputSaturatorBypass) {
        displayAlert("filtering");
        S = applyInsaturator(insaturatorPresetNames[currentFilterPresetNumber][0], S, variatorSliderValue);
    }
    // Only the stored word "off" skips filmulation. A missing setting counts as on, and a missing
    // name is passed as an empty string.
    if (appDefaults.stringForKey(outputPresetKey("separate", keys::photoFilmulatorState, P)) != "off")
        S = filmulateImage(
            S, appDefaults.stringForKey(outputPresetKey("separate", keys::photoFilmulatorName, P)).value_or(""),
            variatorSliderValue);

    // The frame is measured on the treated photo before a border is added, and both border kinds
    // use the same N.
    const int N = computeFrameSize(S.size().width, S.size().height);
    if (frameskinSwitchSelected()) {
        const std::string border =
            appDefaults.stringForKey(outputPresetKey("separate", keys::photoBorder, P)).value_or("");
        if (border == "simple") {
            S = capture::imageWithBorder(cg::Color::white(), N, S).value_or(S);
        } else if (border == "skin" && currentFrameskinSelectionNumber >= 0 &&
                   currentFrameskinSelectionNumber < static_cast<int>(cameraFrameskinMatrix.size())) {
            S = renderFrameskin("", cameraFrameskinMatrix[currentFrameskinSelectionNumber][0], "1", N, S, "none");
        }
    }

    const auto& ranges = outputPresetSeparateOutputMinMaxAspectRatios;
    // A ratio number outside the list means no padding at all.
    if (currentPresetSeparateOutputRatioNumber >= 0 &&
        currentPresetSeparateOutputRatioNumber < static_cast<int>(ranges.size())) {
        const AspectRatioRange& range = ranges[currentPresetSeparateOutputRatioNumber];
        const cg::Size size{S.size().width, S.size().height};
        // The ratio tested is the one the caller worked out before any border, while the canvas is
        // built around the bordered size.
        if (auto margins = capture::whiteMargins(workingRatio, static_cast<float>(range.minimum),
                                                 static_cast<float>(range.maximum), size))
            S = capture::imageOnFilledCanvas(S, margins->canvas, cg::Color::white(), cg::Rect(margins->origin, size))
                    .value_or(S);
    }
    return S;
}

// The caller must have set assetCollection already, because the plain route saves straight into
// it. The plain route also passes no metadata, so no location goes with it.
void ViewController::saveSeparatePhoto(const img::Image& photo) {
    const std::string format =
        appDefaults.stringForKey(outputPresetKey("separate", keys::photoFileFormat, currentPresetName())).value_or("");
    std::optional<img::Image> back = readBackJPEG(photo, "separate photo");
    if (!back) return;
    encodings().keepReadBack(photo, *back);
    if (capture::separatePhotoRoute(format) == capture::SeparatePhotoRoute::PlainImage) {
        saveImageToAlbum(*back, assetCollection);
        return;
    }
    // Every separate photo of a sequence carries the first capture's location, or none when no
    // coordinates were recorded.
    const std::optional<dev::Location> first =
        capturedImageSequenceGPSCoordinates.empty() ? std::nullopt : capturedImageSequenceGPSCoordinates.front();
    saveImageWithMetadata(
        *back, photoMetadata(first),
        [alive = std::weak_ptr<const void>(lifetime_), this](bool success, const std::optional<photos::Error>& error) {
            if (alive.lock()) logImageSaveResult(success, error);
        });
}

// Works through the sequence in place: each finished piece replaces its capture in
// capturedImageSequence, which composeMultiPhotoSideBySide later draws. maxHeight and totalWidth
// belong to the caller and are not reset here.
void ViewController::processCapturedImageSequence(double& maxHeight, double& totalWidth) {
    const bool separateOn =
        capture::outputKindIsOn(cameraOutputFormatButtonStrings, cameraOutputModesState, "separate");
    const bool multiOn = capture::outputKindIsOn(cameraOutputFormatButtonStrings, cameraOutputModesState, "multi");
    const std::string originals = appDefaults.stringForKey(keys::saveOriginalCopyPreference).value_or("no");
    const std::optional<dev::Location> firstLocation =
        capturedImageSequenceGPSCoordinates.empty() ? std::nullopt : capturedImageSequenceGPSCoordinates.front();
    const std::size_t count = capturedImageSequence.size();

    for (std::size_t i = 0; i < count; ++i) {
        img::Image X = capturedImageSequence[i];
        // A skipped capture keeps its slot, so later indices still match
        // capturedImageOriginCameraNumber.
        if (!X.hasBitmap()) {
            fnd::log("output pass: capture " + std::to_string(i) + " has no picture");
            continue;
        }
        // A capture with no recorded lens gets -1, which fails the range checks below: both ratios
        // become 1.0 and the side counts as not front.
        const int lens = i < capturedImageOriginCameraNumber.size() ? capturedImageOriginCameraNumber[i] : -1;
        const bool known = lens >= 0 && lens < static_cast<int>(cameraCaptureWidthHeightRatio.size()) &&
                           lens < static_cast<int>(cameraOriginalWidthHeightRatio.size());
        const double c = known ? cameraCaptureWidthHeightRatio[lens] : 1.0;
        const double n = known ? cameraOriginalWidthHeightRatio[lens] : 1.0;
        const bool front = lens >= 0 && lens < static_cast<int>(cameraSide.size()) && cameraSide[lens] == "front";
        // Read once per capture, so that the copies and the photo are turned for the same
        // orientation even if the device moves meanwhile.
        const dev::DeviceOrientation held = services.currentDevice().orientation();
        // The copies are turned exactly as the photo is.
        const float angle = capture::uprightTurn(held, front, c, {X.size().width, X.size().height}).angle;
        auto uprightCopy = [&](const img::Image& image) {
            const img::Size s = image.size();
            img::Image copy = capture::scaleAndRotateImage(image, std::max(s.width, s.height)).value_or(image);
            return capture::rotatedImage(copy, angle).value_or(copy);
        };

        // The flag is copied before it is cleared, so the last capture is still handled like the
        // others. In a sequence of three it is cleared at i = 2, and all three skip the crop, the
        // sizing and the original copies.
        const bool noRatio = noRatioTriggerFlag;
        if (noRatio && i + 1 == count) noRatioTriggerFlag = false;
        if (!noRatio) {
            // The full-size copy must be taken before X is cropped. It carries the location at
            // this moment, whereas the cropped copy carries the sequence's first.
            if (originals == "full_size") saveOriginalCopy(uprightCopy(X), locationManager.location());

            const img::Size s = X.size();
            const capture::PixelRect crop = capture::captureRatioCrop(s.width, s.height, c, n);
            const double k = X.scale();
            X = capture::croppedImage(X, crop.x / k, crop.y / k, crop.width / k, crop.height / k).value_or(X);
            capturedImageSequence[i] = X;

            if (originals == "cropped") saveOriginalCopy(uprightCopy(X), firstLocation);

            // The output size is computed from the cropped picture, so this has to follow the
            // crop.
            const auto [w, h] = computePhotoOutputSize(X.size().width, X.size().height);
            X = capture::resizedImage(X, w, h).value_or(X);
            capturedImageSequence[i] = X;
        }

        // Worked out again because cropping and sizing may have changed the dimensions since the
        // copies' angle was found; the working ratio goes on to the separate photo's margins.
        const capture::UprightTurn turn = capture::uprightTurn(held, front, c, {X.size().width, X.size().height});
        X = capture::rotatedImage(X, turn.angle).value_or(X);
        capturedImageSequence[i] = X;

        if (separateOn) {
            // S stays apart from capturedImageSequence, so the separate photo's filter, border and
            // margins do not reach the multi strip.
            const img::Image S = finishSeparatePhoto(X, turn.workingRatio);
            // Set right before the save, since an original copy may have left assetCollection on
            // the originals album.
            assetCollection = photoAlbumWithTitle(capture::kSeparateAlbum);
            saveSeparatePhoto(S);
            displayAlert(fnd::localized("separate photo"));
            wholeScreenEditorViewButton->setImage(S);
            setLastPictureTakenPreviewImage(S);
            revealLastPictureTakenPreview();
            deselectTransmodifierSwitch();
            recalculateTransmodulatedImage(lastEditorCacheFileName);
        } else {
            // Even with no separate photo to save, the album is moved off the originals.
            assetCollection = photoAlbumWithTitle(capture::kSeparateAlbum);
        }

        if (multiOn) {
            // A "multichamber" preset filters each piece here, while "monochamber" filters the
            // whole strip once it is composed. The size check guards the read of the second entry.
            if (currentFilterPresetNumber > 0 &&
                currentFilterPresetNumber < static_cast<int>(insaturatorPresetNames.size()) &&
                insaturatorPresetNames[currentFilterPresetNumber].size() > 1 &&
                insaturatorPresetNames[currentFilterPresetNumber][1] == "multichamber" && !inputSaturatorBypass) {
                displayAlert("filtering");
                capturedImageSequence[i] =
                    applyInsaturator(insaturatorPresetNames[currentFilterPresetNumber][0], X, variatorSliderValue);
            }
            // Measured after the filter, so the strip's totals come from the very picture that
            // will be drawn.
            const img::Size s = capturedImageSequence[i].size();
            capture::addToMultiStrip(maxHeight, totalWidth, s.width, s.height);
        }
    }
    // What the separate photos left freed is not what the multi-photo reuses.
    capture::releaseFreedMemory();
}

}  // namespace app
