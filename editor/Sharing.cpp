// Handing the editor's picture to the share sheet.

#include "app/ViewController.h"
#include "platform/device/ShareSheet.h"
#include "platform/foundation/Log.h"
#include "platform/ui/GestureRecognizer.h"

namespace app {

void ViewController::ShareCurrentPreviewImageToOtherApp(const ui::GestureRecognizer& sender) {
    // The recogniser also reports the moves and the end of the press: one sheet per press.
    if (sender.state() != ui::GestureState::Began) return;
    shareEditorPicture();
}

void ViewController::ShareCurrentPreviewImageToOtherApp(const ui::Control&) { shareEditorPicture(); }

void ViewController::shareEditorPicture() {
    const img::Image picture = wholeScreenEditorViewButton->currentImage();
    if (!picture.hasBitmap()) return;
    dev::ActivityViewController sheet({picture});
    if (dev::PopoverPresentationController* popover = sheet.popoverPresentationController()) {
        popover->sourceRect = cg::Rect(screenSize.width / 2, screenSize.height / 2, 0, 0);
        popover->permittedArrowDirections = 0;
    }
    sheet.setExcludedActivityTypes({dev::kActivityTypeAirDrop, dev::kActivityTypePostToFacebook});
    if (!sheet.present()) fnd::log("the share sheet could not take the picture");
}

}  // namespace app
