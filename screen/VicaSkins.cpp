/*
 * Switches the controller to a named skin and fits the eight-piece frame around the viewfinder.
 * Applying a skin stores the choice for the current camera preset, loads the pictures from the
 * skin's bundle folder, hands them to the views and then places the frame pieces, whose layout
 * depends on the corner picture sizes. The layout can also be redone alone, from the images the
 * views already hold.
 */
#include "app/ViewController.h"
#include "capture/ImageHelpers.h"
#include "platform/foundation/Log.h"
#include "screen/BundlePictures.h"
#include "screen/ControllerMetrics.h"
#include "screen/SkinGeometry.h"

namespace app {
namespace {

// The order matters: pictures named by screen::kFramePieces and frames from viewfinderFramePieces
// are matched to these views by index, so changing it here alone would mix up the pieces. The
// pointers do not own the views.
std::array<ui::ImageView*, 8> framePieceViews(const ViewController& c) {
    return {c.viewfinderSkinTLC.get(), c.viewfinderSkinTB.get(), c.viewfinderSkinTRC.get(), c.viewfinderSkinRB.get(),
            c.viewfinderSkinBRC.get(), c.viewfinderSkinBB.get(), c.viewfinderSkinBLC.get(), c.viewfinderSkinLB.get()};
}

ui::Size pictureSize(const img::Image& image) {
    if (!image.hasBitmap()) return {0, 0};
    const img::Size s = image.size();
    return {s.width, s.height};
}

// Places the eight pieces from the three corner pictures' sizes; false (and the
// previous layout kept) when a corner has no picture.
bool layOutFramePieces(ViewController& c, ui::Size tlc, ui::Size trc, ui::Size brc) {
    const int t = static_cast<int>(c.viewfinderSkinTLC->frame().width());
    auto pieces = screen::viewfinderFramePieces(c.viewfinderSkinImage->frame().size, t, tlc, trc, brc);
    if (!pieces) {
        fnd::log("a skin corner picture is missing: the viewfinder frame keeps its layout");
        return false;
    }
    std::array<ui::ImageView*, 8> views = framePieceViews(c);
    for (std::size_t i = 0; i < 8; ++i) views[i]->setFrame((*pieces)[i]);
    return true;
}

}  // namespace

void ViewController::layoutViewfinderSkinBorder() {
    layOutFramePieces(*this, pictureSize(viewfinderSkinTLC->image()), pictureSize(viewfinderSkinTRC->image()),
                      pictureSize(viewfinderSkinBRC->image()));
}

void ViewController::applyViCaSkin(const std::string& name) {
    const screen::Metrics g = screen::metricsOf(*this);
    // skinName picks the folder, so "none" borrows the pictures of "vordel", while the setting
    // keeps the name as given and can still tell the two apart.
    skinName = name == "none" ? "vordel" : name;
    appDefaults.setString("currentUISkin_" + std::to_string(currentCameraPresetNumber), name);
    const std::string folder = "vicas/" + skinName + "/";

    screen::showBundlePicture(*cameraTriggerButton, bundleFolder, folder + "trigger.png");
    screen::showBundlePicture(*cameraViewfinderSkinImage, bundleFolder, folder + "back.jpg");

    std::optional<img::Image> thumb;
    if (name != "none") thumb = screen::bundlePicture(bundleFolder, folder + "lens_selector.png");
    if (thumb) {
        const double side = g.m / 2.5;
        // The thumb has to be a square of side m / 2.5, so m = 50 gives 20; a picture that already
        // has that size is not resampled. If resizing yields nothing, the quarter turn is skipped
        // and the slider gets an empty image.
        if (thumb->size().width != side || thumb->size().height != side)
            thumb = capture::resizedImage(*thumb, side, side);
        if (thumb) thumb = capture::rotatedImage(*thumb, static_cast<float>(M_PI / 2));
    }
    variatorSlider->setThumbImage(thumb ? *thumb : img::Image());

    // The corner sizes come from the files themselves, read before any view changes.
    std::array<ui::ImageView*, 8> views = framePieceViews(*this);
    std::array<std::optional<img::Image>, 8> pictures;
    for (std::size_t i = 0; i < 8; ++i)
        pictures[i] = screen::bundlePicture(bundleFolder, folder + "viewfinder/" + screen::kFramePieces[i] + ".png");
    // A missing picture counts as 0 by 0, which is how the layout learns that a corner is absent.
    auto sizeOf = [&](std::size_t i) { return pictures[i] ? pictureSize(*pictures[i]) : ui::Size{0, 0}; };
    for (std::size_t i = 0; i < 8; ++i) {
        if (pictures[i]) views[i]->setImage(*pictures[i], folder + "viewfinder/" + screen::kFramePieces[i] + ".png");
        else views[i]->setImage(img::Image());
    }
    screen::showBundlePicture(*viewfinderSkinUnderneathImage, bundleFolder, folder + "underneath.jpg");

    layOutFramePieces(*this, sizeOf(0), sizeOf(2), sizeOf(4));
    // Without a preview layer the underneath picture and the ratio guide keep their frames as
    // well; with one, all three get the same inset rectangle.
    if (cameraLivePreviewLayer) {
        const ui::Rect inset = screen::insetPreviewFrame(viewfinderSkinImage->frame());
        cameraLivePreviewLayer->setFrame(inset);
        viewfinderSkinUnderneathImage->setFrame(inset);
        imageRatioGuideView->setFrame(inset);
    }
    HideInfoWebView();
}

}  // namespace app
