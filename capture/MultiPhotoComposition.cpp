// The multi-photo: the sequence's photos side by side at one height, sized,
// treated, bordered or framed, padded into the multi output's ratio range,
// cached for the editor, saved to the library and shown. The picture is
// encoded once for the cache, and that file also serves as the preview when
// it has the same pixels.

#include <algorithm>
#include <future>

#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "capture/EncodingMemo.h"
#include "capture/FreedMemory.h"
#include "capture/ImageHelpers.h"
#include "capture/MultiPhotoRules.h"
#include "capture/OutputPassRules.h"
#include "capture/OutputRouting.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/CanvasCompositor.h"
#include "platform/graphics/Context.h"

namespace app {
namespace {

constexpr const char* kPreviewCacheFile = "last_photo_taken_preview.image";

// Writes encoded bytes as a cache file, as saveImageToCache does for an image.
bool writeCacheBytes(const std::filesystem::path& documents, const std::vector<std::uint8_t>& bytes,
                     const std::string& name) {
    const std::optional<std::filesystem::path> folder = fnd::safeJoin(documents, capture::kImageCacheFolder);
    const std::optional<std::filesystem::path> file = folder ? fnd::safeJoin(*folder, name) : std::nullopt;
    if (!file) return false;
    std::error_code ec;
    std::filesystem::create_directories(*folder, ec);
    return fnd::writeFileAtomically(*file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

img::Image ViewController::composeMultiPhotoSideBySide(cg::Size canvasSize, const cg::Color& fill, double maxHeight) {
    std::vector<cg::Size> sizes;
    for (const img::Image& photo : capturedImageSequence) sizes.push_back({photo.size().width, photo.size().height});
    const std::vector<double> widths = capture::multiStripWidths(sizes, maxHeight);
    std::optional<cg::CanvasCompositor> canvas =
        cg::CanvasCompositor::create(canvasSize, capturedImageSequence.front().scale(), false, fill);
    if (!canvas) return capturedImageSequence.front();
    // A canvas of another height than the strip's holds the strip scaled to
    // it: each photo is drawn straight into its place, one resampling each.
    const double k = canvasSize.height / maxHeight;
    double x = 0;
    for (std::size_t i = 0; i < capturedImageSequence.size(); ++i) {
        canvas->drawImage(capturedImageSequence[i], cg::Rect(x * k, 0, widths[i] * k, canvasSize.height),
                          cg::BlendMode::normal, 1.0);
        x += widths[i];
    }
    return canvas->makeImage();
}

img::Image ViewController::addSimpleBorderToMultiPhoto(const img::Image& image, int border) {
    return capture::imageWithBorder(cg::Color::white(), border, image).value_or(image);
}

img::Image ViewController::padMultiPhotoHorizontally(const img::Image& image, const cg::Color& colour, double newWidth,
                                                     double height, double leftMargin) {
    return capture::imageOnFilledCanvas(image, {newWidth, height}, colour,
                                        cg::Rect(leftMargin, 0, image.size().width, image.size().height))
        .value_or(image);
}

img::Image ViewController::padMultiPhotoVertically(const img::Image& image, const cg::Color& colour, double width,
                                                   double newHeight, double topMargin) {
    return capture::imageOnFilledCanvas(image, {width, newHeight}, colour,
                                        cg::Rect(0, topMargin, image.size().width, image.size().height))
        .value_or(image);
}

void ViewController::saveMultiPhoto(const img::Image& M) {
    const std::string cacheFile = lastEditorCacheFileName + ".image";
    const img::Size last = capturedImage.hasBitmap() ? capturedImage.size() : M.size();
    // The cache file's encoding is one thread's work (begun with the frame
    // when M is the framed picture), and the file is written by another as
    // soon as its bytes are made; meanwhile the library copy is downscaled,
    // read back from its JPEG and encoded with its metadata. What is logged
    // and committed stays in its order.
    capture::EncodingMemo& memo = encodings();
    std::future<bool> cacheWrite =
        std::async(std::launch::async, [jpeg = memo.begin(M), documents = documentsFolder, cacheFile] {
            const capture::EncodingMemo::Bytes encoded = jpeg.get();
            return encoded && writeCacheBytes(documents, *encoded, cacheFile);
        });
    const std::optional<img::Image> scaled = capture::scaleAndRotateImage(M, std::max(last.width, last.height));
    // The copy read back from its JPEG; when the copy is M itself, these are
    // the pixels of the cache file decoded.
    const std::optional<img::Image> back = img::jpegRoundTrip(scaled.value_or(M), 1.0);
    const std::optional<dev::Location> first =
        capturedImageSequenceGPSCoordinates.empty() ? std::nullopt : capturedImageSequenceGPSCoordinates.front();
    std::optional<PreparedPhotoSave> prepared;
    if (back) prepared = preparePhotoSave(*back, photoMetadata(first));
    // A picture the memo cannot hold (no bitmap) is encoded here, as before.
    const capture::EncodingMemo::Bytes again = memo.holds(M) ? nullptr : memo.bestJpeg(M);
    const bool held = memo.holds(M);
    memo.forget();

    bool cached = cacheWrite.get();
    if (!held) cached = again && writeCacheBytes(documentsFolder, *again, cacheFile);
    fnd::log((cached ? "could save last image " : "couldn't save last image ") + lastEditorCacheFileName);

    addCachedImageFileToAlbum(lastEditorCacheFileName, capture::kImageCacheFolder, "test");

    if (std::optional<photos::AssetCollection> album =
            photoAlbumWithTitle(capture::multiPhotoAlbum(capturedImageSequence.size())))
        assetCollection = album;

    if (!back) {
        fnd::log("multi photo does not read back from its JPEG; no library copy with metadata");
        return;
    }
    fnd::log("multi photo reads back as " + std::to_string(back->pixelWidth()) + " x " +
             std::to_string(back->pixelHeight()));
    commitPhotoSave(std::move(*prepared), [alive = std::weak_ptr<const void>(lifetime_), this](
                                              bool success, const std::optional<photos::Error>& error) {
        if (alive.lock()) logImageSaveResult(success, error);
    });
}

void ViewController::composeAndSaveMultiPhoto(double maxHeight, double totalWidth) {
    if (capturedImageSequence.empty() || !(maxHeight > 0) || !(totalWidth > 0)) {
        fnd::log("multi photo: nothing to compose");
        return;
    }
    const std::string& P = currentPresetName();
    // The strip is composed at the output size at once, rather than at its
    // own size and then redrawn: one canvas and one resampling fewer.
    const double J = totalWidth / maxHeight;
    const double scale = capturedImageSequence.front().scale();
    const auto [ow, oh] = computePhotoOutputSize(totalWidth / scale, maxHeight / scale);
    img::Image M = composeMultiPhotoSideBySide({ow, oh}, cg::Color::white(), maxHeight);

    if (currentFilterPresetNumber > 0 && currentFilterPresetNumber < static_cast<int>(insaturatorPresetNames.size()) &&
        insaturatorPresetNames[currentFilterPresetNumber].size() > 1 &&
        insaturatorPresetNames[currentFilterPresetNumber][1] == "monochamber" && !inputSaturatorBypass) {
        displayAlert("filtering");
        M = applyInsaturator(insaturatorPresetNames[currentFilterPresetNumber][0], M, variatorSliderValue);
    }
    if (appDefaults.stringForKey(outputPresetKey("multi", keys::photoFilmulatorState, P)) != "off")
        M = filmulateImage(
            M, appDefaults.stringForKey(outputPresetKey("multi", keys::photoFilmulatorName, P)).value_or(""),
            variatorSliderValue);

    const int N = computeFrameSize(M.size().width, M.size().height);
    if (frameskinSwitchSelected()) {
        const std::string border =
            appDefaults.stringForKey(outputPresetKey("multi", keys::photoBorder, P)).value_or("");
        if (border == "simple") {
            M = addSimpleBorderToMultiPhoto(M, N);
        } else if (border == "skin" && currentFrameskinSelectionNumber >= 0 &&
                   currentFrameskinSelectionNumber < static_cast<int>(cameraFrameskinMatrix.size())) {
            M = renderFrameskin("", cameraFrameskinMatrix[currentFrameskinSelectionNumber][0], "1", N, M, "none");
        }
    }

    const auto& ranges = outputPresetMultiOutputMinMaxAspectRatios;
    if (currentPresetMultiOutputRatioNumber >= 0 &&
        currentPresetMultiOutputRatioNumber < static_cast<int>(ranges.size())) {
        const AspectRatioRange& range = ranges[currentPresetMultiOutputRatioNumber];
        const cg::Size size{M.size().width, M.size().height};
        if (auto margins =
                capture::whiteMargins(J, static_cast<float>(range.minimum), static_cast<float>(range.maximum), size)) {
            if (margins->origin.x != 0 || margins->canvas.width != size.width)
                M = padMultiPhotoHorizontally(M, cg::Color::white(), margins->canvas.width, size.height,
                                              margins->origin.x);
            else
                M = padMultiPhotoVertically(M, cg::Color::white(), size.width, margins->canvas.height,
                                            margins->origin.y);
        }
    }

    // The treatments' buffers are gone; the saves' are made afresh.
    capture::releaseFreedMemory();
    saveMultiPhoto(M);
    displayAlert(fnd::localized("capture done"));

    const cg::Size preview =
        capture::previewSize({M.size().width, M.size().height}, lastPictureTakenPreviewButtonWidth());
    wholeScreenEditorViewButton->setImage(M);
    const img::Image small = capture::resizedImage(M, preview.width, preview.height).value_or(M);
    bool saved = false;
    if (small.pixelWidth() == M.pixelWidth() && small.pixelHeight() == M.pixelHeight() &&
        cachedFileExistsAndNotEmpty(lastEditorCacheFileName + ".image", capture::kImageCacheFolder)) {
        // The preview is the picture just cached: its file, not a second encoding.
        std::error_code ec;
        const std::filesystem::path folder = documentsFolder / capture::kImageCacheFolder;
        std::filesystem::copy_file(folder / (lastEditorCacheFileName + ".image"), folder / kPreviewCacheFile,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        saved = !ec;
    } else {
        saved = saveImageToCache(small, kPreviewCacheFile, capture::kImageCacheFolder);
    }
    fnd::log(saved ? "could save preview image" : "couldn't save preview image");
    setLastPictureTakenPreviewImage(small);
    revealLastPictureTakenPreview();
}

}  // namespace app
