// The strip that slides the newest picture down from the top of the screen
// for a few seconds.

#include "app/ViewController.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Animation.h"

namespace app {

void ViewController::setLastPictureTakenPreviewImage(const img::Image& image) {
    lastPictureTakenPreviewButton->setImage(image, ui::ControlState::Normal);
}

double ViewController::lastPictureTakenPreviewButtonWidth() const {
    return lastPictureTakenPreviewButton->frame().size.width;
}

// Needs an image set on the strip button beforehand; without a bitmap it alerts and leaves the
// strip and its timer alone.
void ViewController::revealLastPictureTakenPreview() {
    fnd::log("revealing last picture");
    if (!lastPictureTakenPreviewButton->currentImage().hasBitmap()) {
        displayAlert(fnd::localized("no picture"));
        return;
    }
    // Drops the hide still pending from an earlier reveal, which would otherwise cut this one
    // short; the full delay starts again.
    lastPictureTakenPreviewTimer.invalidate();
    ui::animate(0.5, [this] { slideInLastPicturePreview(); });
    lastPictureTakenPreviewTimer = runLoop.schedule(lastPictureTakenPreviewTimerDelay, false,
                                                    whileAlive([this] { HideLastPictureTakenPreview(); }));
}

// Can run on a strip that is already hidden, because the target position comes from the height and
// not from where the strip stands.
void ViewController::HideLastPictureTakenPreview() {
    ui::animate(0.5, [this] { slideOutLastPicturePreview(); });
}

void ViewController::slideInLastPicturePreview() {
    ui::Rect frame = lastPictureTakenPreviewButton->frame();
    frame.origin.y = 0;
    lastPictureTakenPreviewButton->setFrame(frame);
    // The info button takes the same picture as a thumbnail, and sliding out does not undo this,
    // so it stays after the strip has gone.
    appInfoButton->setImage(lastPictureTakenPreviewButton->currentImage());
    appInfoButton->imageView().setContentMode(ui::ContentMode::ScaleAspectFill);
    appInfoButton->layer().setBorderColor(cg::Color::black());
    appInfoButton->layer().setBorderWidth(3 * iPadFactor);
}

void ViewController::slideOutLastPicturePreview() {
    ui::Rect frame = lastPictureTakenPreviewButton->frame();
    // Puts the strip's lower edge 15 above the top: a height of 200 gives y = -215.
    frame.origin.y = -(frame.size.height + 15);
    lastPictureTakenPreviewButton->setFrame(frame);
}

}  // namespace app
