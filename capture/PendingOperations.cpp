// Operations the capture road calls that other areas build. Each block is
// deleted by the area that fills it; until then each does nothing (or, for
// the alert, keeps its text), so that the capture road runs and is tested.

#include "app/ViewController.h"
#include "platform/foundation/Log.h"

namespace app {

// ---- Application core: the alert view and its 2 s fade ----
void ViewController::displayAlert(const std::string& text) {
    displayedAlertText = text;
    fnd::log("alert: " + text);
}

// ---- Camera screen: composition guides and capture-ratio mask ----
void ViewController::updateViewfinderRatioGuides() {}

// ---- Camera screen: the output digest ----
void ViewController::refreshOutputDigest() {}

// ---- Camera screen: lens buttons (background by capture::lensButtonBackground, border yellow or white) ----
void ViewController::paintLensButtonCaptureState(int) {}
void ViewController::paintLensButtonPreviewBorder(int, bool) {}

// ---- Camera screen: the flash button (background white / dark grey, border white / black) ----
void ViewController::paintFlashButtonBackground(bool) {}
void ViewController::paintFlashButtonBorder(bool) {}

// ---- Camera screen: the trigger's border (level indicator, end of a timed sequence) ----
void ViewController::paintTriggerBorder(const cg::Color&) {}

// ---- Camera screen: the countdown overlay and the timer button ----
void ViewController::showTimerOverlay(double) {}
void ViewController::setTimerOverlayText(const std::string&) {}
void ViewController::setTimerButtonTitle(const std::string&) {}
void ViewController::placeTimerButtonOnTrigger() {}

// ---- Camera screen: the capture activity indicator ----
void ViewController::startCaptureActivityIndicator() {}
void ViewController::stopCaptureActivityIndicator() {}

// ---- Camera screen: the preset page control ----
void ViewController::setPresetPageControlPage(int) {}

// ---- Camera screen: the focus circle over the controls, the guide's frame, touches on the viewfinder ----
void ViewController::insertFocusCircleAboveControls() {}
cg::Rect ViewController::imageRatioGuideFrame() const { return {}; }
void ViewController::touchesBegan(const std::vector<ui::Touch>&, const ui::Event&) {}

// ---- Camera screen and effect switches: the frameskin switch ----
bool ViewController::frameskinSwitchSelected() const { return false; }

// ---- Gestures, menus and panels: the frameskin and filmulator panel ----
void ViewController::HideFrameFilmPanel() {}

// ---- Gestures, menus and panels: quiescent dwarfing ----
void ViewController::dwarfUndwarfInputsWithForceUndwarf(bool, bool) {}

// ---- Picture editor: the transmodifier switch and the layer blend ----
void ViewController::deselectTransmodifierSwitch() {}
void ViewController::recalculateTransmodulatedImage(const std::string&) {}

// ---- Picture editor and preview strip: the finished photo's images (kept until the views show them) ----
void ViewController::setEditorImage(const img::Image& image) { shownEditorImage = image; }
void ViewController::setLastPictureTakenPreviewImage(const img::Image& image) { shownPreviewImage = image; }
double ViewController::lastPictureTakenPreviewButtonWidth() const { return 0.0; }
void ViewController::revealLastPictureTakenPreview() {}

// ---- Camera screen: the frameskin and filmulator panel's texts ----
void ViewController::setFrameskinDescriptionText(const std::string&) {}
void ViewController::refreshFilmulatorPanelInfo() {}

}  // namespace app
