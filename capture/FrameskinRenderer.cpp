// A frameskin drawn around a photo from the bundle's frame art: eight pieces,
// an optional texture overlay and an info text. Every drawing is written to
// the image cache; example renders ("auto") are served from it.

#include "app/SettingsKeys.h"
#include "app/TableLookups.h"
#include "app/ViewController.h"
#include "capture/EncodingMemo.h"
#include "capture/FrameskinArt.h"
#include "capture/FrameskinGeometry.h"
#include "capture/ImageHelpers.h"
#include "capture/OutputRouting.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/CanvasCompositor.h"
#include "platform/graphics/Context.h"

namespace app {
namespace {

// The frame art of the bundle, decoded once for every photo that it frames.
std::optional<img::Image> bundlePicture(ViewController& c, const std::string& name, const char* type) {
    // The name "none" in place of a path means the bundle has no such file. The caller decides
    // what that costs: a missing piece ends the framing, a missing overlay leaves out the texture.
    const std::string path = c.bundleResourcePath(name, type);
    if (path == "none") return std::nullopt;
    if (!c.frameskinArt) c.frameskinArt = std::make_shared<capture::FrameskinArt>();
    return c.frameskinArt->picture(path);
}

// The bytes saveImageToCache writes, from the picture's JPEG when there is one.
capture::EncodingMemo::Bytes cacheBytes(capture::EncodingMemo::Bytes jpeg, const img::Image& picture) {
    // A null JPEG falls back to PNG, and a null result tells the writer that neither encoding
    // worked.
    if (jpeg) return jpeg;
    std::optional<std::vector<std::uint8_t>> png = img::encodePNG(picture);
    return png ? std::make_shared<const std::vector<std::uint8_t>>(std::move(*png)) : nullptr;
}

}  // namespace

// Gives back the photo itself when the mode is not a drawing one, the skin is "none", a piece is
// missing or no canvas can be made, so the caller has a picture on each of these paths.
img::Image ViewController::renderFrameskin(const std::string& cacheNameIn, const std::string& frameskinName,
                                           const std::string& variant, int borderSize, const img::Image& photo,
                                           const std::string& mode) {
    // The write of the previous render must be over before this call looks for a cached file, and
    // before its future is replaced further down.
    waitForFrameskinCacheWrite();
    const std::string folder = "frameskins/" + frameskinName + "/" + capture::frameskinVariantFolder(variant) + "/";
    capture::FrameskinInfo info = capture::parseFrameskinInfo(readBundleTextFile(folder + "info"));
    // This border goes into the cache name. A percentage border replaces it later for the drawing,
    // but the name keeps this one: size 100 with factor 1.5 is named 150.
    int border = capture::frameskinBorderSize(borderSize, info.frameFactor);

    const img::Size size = photo.size();
    std::string cacheName = cacheNameIn;
    if (cacheName.empty()) {
        const auto& films = outputPresetFilmulatorTypesMatrix;
        // The index may lie outside the table or meet an empty row; the film part of the name is
        // then empty.
        const bool filmExists = currentFilmulatorIndex >= 0 &&
                                currentFilmulatorIndex < static_cast<int>(films.size()) &&
                                !films[currentFilmulatorIndex].empty();
        cacheName = capture::frameskinCacheName(frameskinName, capture::frameskinVariantFolder(variant),
                                                filmExists ? films[currentFilmulatorIndex][0] : "", border, size.width,
                                                size.height);
    }
    fnd::log("setting name - " + cacheName);
    if (mode != "auto" && mode != "none") return photo;

    frameskinDescriptionTextView->setText(info.skinName + "\n" + info.description);
    // The film is found again by the name stored for the current preset; row 0 stands in when no
    // row has it.
    currentFilmulatorIndex = indexOfNamedRow(outputPresetFilmulatorTypesMatrix,
                                             appDefaults.stringForKey(outputPresetKey(
                                                 "multi", keys::photoFilmulatorName, currentPresetName())))
                                 .value_or(0);
    refreshFilmulatorPanelInfo();

    const std::string cacheFile = cacheName + ".image";
    // Mode "none" passes by the cache and draws anew, while an empty cache file counts as no file.
    if (mode == "auto" && cachedFileExistsAndNotEmpty(cacheFile, capture::kImageCacheFolder)) {
        fnd::log("getting image cache");
        return loadCachedImage(cacheFile, capture::kImageCacheFolder);
    }
    // Points times scale give pixels: a photo 2000 points wide at scale 2 counts as 4000, so 5 per
    // cent with factor 1 makes a border of 200.
    if (info.imagePercentage && *info.imagePercentage != 0)
        border =
            capture::frameskinPercentageBorderSize(size.width * photo.scale(), *info.imagePercentage, info.frameFactor);
    fnd::log("testing that value " + info.skinName);
    // Tested after the panel texts are set, so choosing no frame still updates the description.
    if (frameskinName == "none") return photo;

    std::array<img::Image, 8> pieces;
    capture::FramePieceSizes pieceSizes;
    for (int i = 0; i < 8; ++i) {
        std::optional<img::Image> piece = bundlePicture(*this, folder + capture::kFramePieceNames[i], "png");
        if (!piece) {
            fnd::log("frameskin " + frameskinName + " has no piece " + capture::kFramePieceNames[i] +
                     "; the photo stays without a frame");
            return photo;
        }
        pieceSizes[i] = {static_cast<double>(piece->upright().pixelWidth()),
                         static_cast<double>(piece->upright().pixelHeight())};
        pieces[i] = std::move(*piece);
    }
    // The canvas has scale 1, so the photo is measured in pixels here and keeps its full
    // resolution in the frame.
    const double w = size.width * photo.scale(), h = size.height * photo.scale();
    const std::optional<capture::FrameskinLayout> layout = capture::frameskinLayout(border, info, pieceSizes, w, h);
    std::optional<cg::CanvasCompositor> canvas = layout ? cg::CanvasCompositor::create(layout->canvas, 1.0, false)
                                                        : std::nullopt;
    if (!canvas) {
        fnd::log("frameskin " + frameskinName + " does not fit the photo; the photo stays without a frame");
        return photo;
    }
    std::optional<img::Image> overlay = bundlePicture(*this, folder + "overlay", "jpg");
    // croppedImage cuts the stored bitmap without applying orientation, so the overlay is made
    // upright first for the crops to match what is shown.
    if (overlay) *overlay = overlay->upright();
    auto drawOverlay = [&](const cg::Rect& crop, const cg::Rect& into) {
        if (!overlay) return;
        if (std::optional<img::Image> piece =
                capture::croppedImage(*overlay, crop.origin.x, crop.origin.y, crop.size.width, crop.size.height))
            canvas->drawImage(*piece, into, cg::BlendMode::softLight, 0.4);
    };

    // The photo goes down first because it reaches under the borders, which then cover its edges.
    canvas->drawImage(photo, cg::Rect(layout->photoOrigin, {w, h}), cg::BlendMode::normal, 1.0);
    // Each piece's texture is blended before the piece itself, so opaque parts of the piece hide
    // it. The interior's texture follows the right bar, and the pieces after that bar are drawn
    // over it wherever they overlap.
    for (int i = 0; i < 8; ++i) {
        drawOverlay(layout->overlayCrops[i], layout->pieces[i]);
        canvas->drawImage(pieces[i], layout->pieces[i], cg::BlendMode::normal, 1.0);
        if (i == capture::kRightBar) drawOverlay(layout->interiorOverlayCrop, layout->interior);
    }
    img::Image result = canvas->makeImage();
    // drawOverlay refers to this canvas and must not be called from here on.
    canvas.reset();
    fnd::log("frameskin scale " + std::to_string(result.scale()));
    // The encoding runs beside the rest of the output, and the saves of the
    // same picture take its bytes; the image is shared, never changed.
    frameskinCacheWrite = std::async(
        std::launch::async, [documents = documentsFolder, result, cacheFile, jpeg = encodings().encodeBeside(result)] {
            // The task works on its own copies and not on the controller's members. Waiting for
            // the JPEG happens inside it, so the caller gets the picture without waiting for the
            // encoding or the disk.
            return app::saveHeldBytesToCache(documents, cacheFile, capture::kImageCacheFolder,
                                             [&] { return cacheBytes(jpeg.get(), result); });
        });
    return result;
}

capture::EncodingMemo& ViewController::encodings() {
    if (!encodingMemo) encodingMemo = std::make_shared<capture::EncodingMemo>();
    return *encodingMemo;
}

void ViewController::waitForFrameskinCacheWrite() {
    // Taking the result makes the future invalid, so each write is waited for and logged once, and
    // a further call returns at once.
    if (!frameskinCacheWrite.valid()) return;
    fnd::log(frameskinCacheWrite.get() ? "could save image fpws" : "couldn't save image");
}

}  // namespace app
