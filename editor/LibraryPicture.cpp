// A picture taken from the photo library into the strip and the editor.

#include "app/ViewController.h"
#include "platform/foundation/Log.h"

namespace app {

namespace {

// The picker's answers go to the controller while it lives.
class PickerAnswers : public dev::ImagePickerControllerDelegate {
public:
    // Holds a plain reference, so this object must not be called once the controller is gone.
    explicit PickerAnswers(ViewController& controller) : controller_(controller) {}
    void imagePickerControllerDidFinishPickingMediaWithInfo(dev::ImagePickerController& picker,
                                                            const dev::PickedMediaInfo& info) override {
        controller_.imagePickerControllerDidFinishPickingMediaWithInfo(picker, info);
    }
    void imagePickerControllerDidCancel(dev::ImagePickerController& picker) override {
        controller_.imagePickerControllerDidCancel(picker);
    }

private:
    ViewController& controller_;
};

}  // namespace

void ViewController::LoadImageWithPicker() {
    if (!dev::ImagePickerController::isSourceTypeAvailable(dev::ImagePickerSourceType::SavedPhotosAlbum)) return;
    fnd::log("Button capture");
    // Made on the first call and reused afterwards. The picker is handed a raw pointer, so the
    // member has to keep the object alive while the picker may still answer.
    if (!imagePickerDelegate) imagePickerDelegate = std::make_shared<PickerAnswers>(*this);
    imagePicker->setDelegate(imagePickerDelegate.get());
    imagePicker->setSourceType(dev::ImagePickerSourceType::SavedPhotosAlbum);
    imagePicker->setAllowsEditing(false);
    imagePicker->present();
}

void ViewController::imagePickerControllerDidFinishPickingMediaWithInfo(dev::ImagePickerController& picker,
                                                                        const dev::PickedMediaInfo& info) {
    // An answer without a usable bitmap leaves both buttons and the flag as they were; the picker
    // is dismissed either way.
    if (info.originalImage && info.originalImage->hasBitmap()) {
        lastPictureTakenPreviewButton->setImage(*info.originalImage);
        wholeScreenEditorViewButton->setImage(*info.originalImage);
        // Has to follow setImage: the reveal looks at the strip button's current image and shows
        // the "no picture" alert when it has no bitmap.
        revealLastPictureTakenPreview();
        loadingFromLibrary = true;
    }
    picker.dismiss();
}

// Cancelling slides the picture already in the strip back into view, or raises the alert if there
// is none.
void ViewController::imagePickerControllerDidCancel(dev::ImagePickerController& picker) {
    picker.dismiss();
    fnd::log("canceled");
    revealLastPictureTakenPreview();
}

}  // namespace app
