// The image layers of the editor and the transmodifier blend over the picture shown.

#include <array>
#include <filesystem>
#include <vector>

#include "app/ViewController.h"
#include "capture/EncodingMemo.h"
#include "capture/ImageAnalysis.h"
#include "editor/CacheKey.h"
#include "editor/LayerStates.h"
#include "editor/PictureMemo.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/CanvasCompositor.h"
#include "platform/graphics/Context.h"
#include "platform/ui/GestureRecognizer.h"

namespace app {

namespace {

constexpr const char* kImageCacheFolder = "image_cache";
constexpr const char* kMultiImageName = "multiImage.image";

// The background colour doubles as the flag that a layer holds a picture: storeEditorImageAsLayer
// paints the button green and ClearTransmodifierLayers paints it faint white. Restyling a layer
// button in another colour would make its layer count as empty.
bool isStoredLayer(const ui::Button& button) { return button.backgroundColor() == cg::Color::green(); }

}  // namespace

// Index 0 is layer 1. The name and colour arrays of the methods below are written out in this same
// order, so an index found here is valid in them too.
std::array<std::shared_ptr<ui::Button>, 3> ViewController::layerButtons() const {
    return {currentPictureLayer1Button, currentPictureLayer2Button, currentPictureLayer3Button};
}

void ViewController::SetLayerPicture1WithSender(const ui::GestureRecognizer& sender) { setLayerPicture(sender, 1); }
void ViewController::SetLayerPicture2WithSender(const ui::GestureRecognizer& sender) { setLayerPicture(sender, 2); }
void ViewController::SetLayerPicture3WithSender(const ui::GestureRecognizer& sender) { setLayerPicture(sender, 3); }
void ViewController::SwitchLayer1Button() { switchLayerButton(*currentPictureLayer1Button); }
void ViewController::SwitchLayer2Button() { switchLayerButton(*currentPictureLayer2Button); }
void ViewController::SwitchLayer3Button() { switchLayerButton(*currentPictureLayer3Button); }

void ViewController::setLayerPicture(const ui::GestureRecognizer& gesture, int n) {
    fnd::log("setting first layer");
    // A gesture passes through several states; acting on Began alone stores the picture once per
    // press.
    if (gesture.state() != ui::GestureState::Began) return;
    fnd::log("hop");
    hapticFeedback("select");
    if (n < 1 || n > 3) return;
    ui::Button& button = *layerButtons()[n - 1];
    // The state has to be read before the store, which paints the button green and would make an
    // empty layer look as if it had been filled already.
    const editor::LayerState before{isStoredLayer(button), button.isSelected()};
    storeEditorImageAsLayer(n);
    if (editor::storeSelectsLayer(before)) {
        button.setSelected(editor::storedLayer(before).selected);
        fnd::log("the file name " + lastEditorCacheFileName);
        recalculateTransmodulatedImage(lastEditorCacheFileName);
    }
}

// A layer holds no pixels, only the name of the render that was current when it was stored. The
// blend later loads that file from the image cache, so the layer depends on the file staying
// there.
void ViewController::storeEditorImageAsLayer(int n) {
    if (n < 1 || n > 3) return;
    std::string* const names[] = {&layer1FileName, &layer2FileName, &layer3FileName};
    cg::Color* const colours[] = {&layer1ButtonColor, &layer2ButtonColor, &layer3ButtonColor};
    *names[n - 1] = lastEditorCacheFileName;
    *colours[n - 1] = cg::Color::green();
    layerButtons()[n - 1]->setBackgroundColor(cg::Color::green());
}

void ViewController::switchLayerButton(ui::Button& button) {
    const auto buttons = layerButtons();
    const std::string* const names[] = {&layer1FileName, &layer2FileName, &layer3FileName};
    // The search stops at 2 without comparing the third button, so whatever is not the first or
    // second counts as layer 3 and n stays inside the arrays. For the second button n goes from 0
    // to 1, matches, and the log says 2.
    int n = 0;
    while (n < 2 && buttons[n].get() != &button) ++n;
    fnd::log("switching button " + std::to_string(n + 1));
    const editor::LayerState before{isStoredLayer(button), button.isSelected()};
    const editor::LayerState after = editor::switchedLayer(before);
    if (after.selected && !before.selected) fnd::log("the file name " + *names[n]);
    button.setSelected(after.selected);
    // Asked for even if the state did not change; an unchanged blend whose file is still in place
    // ends early in blendLayersIntoMultiImage.
    recalculateTransmodulatedImage(lastEditorCacheFileName);
}

// The switch goes on only if it was off and at least one layer is stored. Any other press ends
// with it off and a render scheduled, including a press while it is off and no layer is stored.
void ViewController::SwitchTransmodifierButton() {
    fnd::log("switching transmodifier button");
    bool anyStored = false;
    for (const auto& button : layerButtons()) anyStored = anyStored || isStoredLayer(*button);
    if (!currentPictureTransmodifierButton->isSelected() && anyStored) {
        currentPictureTransmodifierButton->setSelected(true);
        // Nothing is blended here: the file left by the last recalculateTransmodulatedImage is
        // loaded as it is.
        wholeScreenEditorViewButton->setImage(loadRememberedImage(kMultiImageName, kImageCacheFolder));
        return;
    }
    // Has to come before the render, which looks at this switch to choose between the blend and
    // the plain picture.
    currentPictureTransmodifierButton->setSelected(false);
    scheduleLastPictureRender("modified", false);
}

// The stored file names are left alone. They drop out of the blend because blendFiles takes only
// the names of selected buttons.
void ViewController::ClearTransmodifierLayers() {
    fnd::log("clear layers for transmodifying");
    for (const auto& button : layerButtons()) {
        button->setSelected(false);
        button->setBackgroundColor(cg::Color::white(1.0, 0.2));
    }
    currentPictureTransmodifierButton->setSelected(false);
}

void ViewController::deselectTransmodifierSwitch() { currentPictureTransmodifierButton->setSelected(false); }

// The blend is written even while the switch is off, which is what lets SwitchTransmodifierButton
// show it by loading a file. Only the display depends on the switch.
void ViewController::recalculateTransmodulatedImage(const std::string& baseFileName) {
    fnd::log("recalculating the transmodulated image");
    fnd::log("transmodulating image");
    blendLayersIntoMultiImage(baseFileName, 0.5);
    if (currentPictureTransmodifierButton->isSelected())
        wholeScreenEditorViewButton->setImage(loadRememberedImage(kMultiImageName, kImageCacheFolder));
}

// Ends in one of three ways: the file already holds this blend and is left alone, the blend is
// remembered and its bytes are written again, or it is drawn anew and then remembered.
void ViewController::blendLayersIntoMultiImage(const std::string& name, double alpha) {
    const std::string baseName = editor::cacheFileName(name);
    // A capture of separate photos only leaves no cached base: the picture
    // shown is cached under its name, so the blend is made on it rather than
    // on the placeholder.
    const img::Image shownPicture = wholeScreenEditorViewButton->image(ui::ControlState::Normal);
    // This must precede blendInputs: a base without a file has no stamp, and the blend could then
    // not be remembered.
    if (!cachedFileExistsLocally(baseName, kImageCacheFolder) && shownPicture.hasBitmap()) {
        fnd::log("caching the picture shown as the base of the layers");
        cacheShownPictureAsBase(shownPicture, baseName);
    }
    const std::vector<std::string> files = blendFiles(name);
    const std::optional<editor::BlendInputs> inputs = blendInputs(files, alpha);
    const std::optional<std::filesystem::path> blendPath = cacheFilePath(kMultiImageName, kImageCacheFolder);
    editor::PictureMemo::Blend* known = inputs ? pictureMemo().blend(*inputs) : nullptr;
    // Remembering the blend is not enough, as all blends share one file. Select layer 1, then
    // layer 2, then deselect layer 2: the blend of layer 1 may be known, but the file holds that
    // of both, so the stamps differ and the file is written again.
    if (known && known->written && blendPath && editor::fileStamp(*blendPath) == known->written) {
        fnd::log("the layer blend is unchanged");
        return;
    }
    std::vector<std::uint8_t> bytes;
    // A new blend is also copied into bytes, because the returned data goes to the save and the
    // memo needs its own copy afterwards.
    const auto encode = [&]() -> std::optional<std::vector<std::uint8_t>> {
        if (known) return known->bytes;
        std::optional<std::vector<std::uint8_t>> data = blendBytes(files, alpha);
        if (data) bytes = *data;
        return data;
    };
    if (!saveBytesToCache(documentsFolder, kMultiImageName, kImageCacheFolder, encode)) {
        fnd::log("couldn't save image");
        return;
    }
    fnd::log("could save image cmliwin");
    // Without a stamp for every input there is no key to remember the blend under; the file is
    // written all the same.
    if (!inputs || !blendPath) return;
    editor::PictureMemo::Blend& kept = known ? *known : pictureMemo().keepBlend(*inputs, std::move(bytes));
    // Stamped after the save, so that the stamp describes the new file and the comparison above
    // can recognise it next time.
    kept.written = editor::fileStamp(*blendPath);
}

void ViewController::cacheShownPictureAsBase(const img::Image& shown, const std::string& baseName) {
    // A framed photo's JPEG was begun with its frame, and the photo was read
    // back from it for its save: the base is written from those bytes and
    // known decoded as that read-back picture.
    capture::EncodingMemo& memo = encodings();
    // A picture the memo does not hold has no ready bytes, so it is simply encoded and saved.
    if (!memo.holds(shown)) {
        saveImageToCache(shown, baseName, kImageCacheFolder);
        return;
    }
    const capture::EncodingMemo::Bytes jpeg = memo.bestJpeg(shown);
    const bool saved =
        saveHeldBytesToCache(documentsFolder, baseName, kImageCacheFolder, [&]() -> capture::EncodingMemo::Bytes {
            // The memo may have no JPEG to give; the picture is then encoded here, and the check
            // at the end keeps it from being recorded as decoded.
            if (jpeg) return jpeg;
            std::optional<std::vector<std::uint8_t>> data = encodedForCache(shown);
            return data ? std::make_shared<const std::vector<std::uint8_t>>(std::move(*data)) : nullptr;
        });
    const std::optional<img::Image> back = memo.readBack(shown);
    const std::optional<std::filesystem::path> file = cacheFilePath(baseName, kImageCacheFolder);
    const std::optional<editor::FileStamp> stamp = file ? editor::fileStamp(*file) : std::nullopt;
    // The read-back picture stands for the file only if the file was written from the memo's JPEG.
    // The size comparison also rejects a file whose length differs from those bytes.
    if (saved && jpeg && back && stamp && stamp->size == jpeg->size()) pictureMemo().keepDecoded(*file, *stamp, *back);
}

// The positions carry meaning for blendBytes: 0 is the base, 1 gives the canvas height, and layers
// start at 2 in button order. With layers 1 and 3 selected the list has four entries.
std::vector<std::string> ViewController::blendFiles(const std::string& name) const {
    // The canvas height is taken from the shown picture's file; every caller
    // passes its name, so it is the base itself.
    std::vector<std::string> files{editor::cacheFileName(name), editor::cacheFileName(lastEditorCacheFileName)};
    const auto buttons = layerButtons();
    const std::string* const names[] = {&layer1FileName, &layer2FileName, &layer3FileName};
    for (int n = 0; n < 3; ++n)
        if (buttons[n]->isSelected()) files.push_back(editor::cacheFileName(*names[n]));
    return files;
}

// Pairs each file with its stamp, so a file rewritten under the same name no longer matches an
// older blend. One file without a stamp makes the whole result empty.
std::optional<editor::BlendInputs> ViewController::blendInputs(const std::vector<std::string>& files,
                                                               double alpha) const {
    editor::BlendInputs inputs{{}, alpha};
    for (const std::string& file : files) {
        const std::optional<std::filesystem::path> path = cacheFilePath(file, kImageCacheFolder);
        const std::optional<editor::FileStamp> stamp = path ? editor::fileStamp(*path) : std::nullopt;
        if (!stamp) return std::nullopt;
        inputs.files.emplace_back(file, *stamp);
    }
    return inputs;
}

std::optional<std::vector<std::uint8_t>> ViewController::blendBytes(const std::vector<std::string>& files,
                                                                    double alpha) {
    const auto picture = [&](std::size_t i) { return loadRememberedImage(files[i], kImageCacheFolder); };
    const img::Image base = picture(0);
    // Both names are usually the same, and the picture is then not loaded twice.
    const img::Image named = files[1] == files[0] ? base : picture(1);
    const cg::Size canvas{base.size().width, named.size().height};
    std::optional<cg::CanvasCompositor> context = cg::CanvasCompositor::create(canvas, 1.0);
    if (!context) return std::nullopt;
    // Every picture is drawn into this one rectangle, so a layer of another shape is stretched to
    // the canvas rather than cropped or centred.
    const cg::Rect whole(0, 0, canvas.width, canvas.height);
    context->drawImage(base, whole, cg::BlendMode::normal, 1.0);
    // Each layer covers what lies below it by alpha. With opaque pictures, alpha 0.5 and two
    // layers, the base ends at 25%, the first layer at 25% and the second at 50%, so the order of
    // files changes the result.
    for (std::size_t n = 2; n < files.size(); ++n) context->drawImage(picture(n), whole, cg::BlendMode::normal, alpha);
    const img::Image blend = context->makeImage();
    const std::optional<img::Image> enhanced = capture::autoEnhancedImage(blend);
    if (!enhanced) fnd::log("enhancement failed, saving the blend as it is");
    return encodedForCache(enhanced ? *enhanced : blend);
}

}  // namespace app
