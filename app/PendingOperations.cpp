// Operations that start-up, the preset application and the preset links
// call but whose subsystems have not brought their bodies yet. Each block is
// deleted by the subsystem that defines the operation for real.
#include "app/ViewController.h"

namespace app {

// Capture and output pipeline (capture/).
void ViewController::setTorchMode(const std::string&) {}
void ViewController::discoverCameras() {}
void ViewController::attachPreviewCameraToSession() {}
void ViewController::startMotionManager() {}
void ViewController::selectPreviewCamera(int, bool) {}
void ViewController::checkPhotoLibraryAuthorization() {}
void ViewController::fetchOrCreatePhotoAlbum(const std::string&) {}

// Camera screen (screen/).
void ViewController::buildCameraScreen() {}
void ViewController::setupInputOutputDisplayButtons() {}
void ViewController::refreshOutputButtonTitles() {}
void ViewController::updateViewfinderRatioGuides() {}
void ViewController::refreshOutputDigest() {}
void ViewController::refreshInputDigest() {}
void ViewController::refreshFrameskinButtons() {}
void ViewController::applyViCaSkin(const std::string&) {}
void ViewController::DeviceChangedOrientation() {}

// Gestures, menus and panels (interaction/).
void ViewController::ApplicationWillResignActiveWithNotification(const fnd::Notification&) {}
void ViewController::dwarfUndwarfInputsWithForceUndwarf(bool, bool) {}
void ViewController::HideInputs() {}
void ViewController::RevealInputs() {}
void ViewController::HideOutputs() {}
void ViewController::RevealOutputs() {}
void ViewController::applyInsaturatorPreset(int) {}
void ViewController::refreshInsaturatorBypassButton() {}
void ViewController::refreshFilmulatorButtonState() {}
void ViewController::refreshVariatorSliderColors() {}
void ViewController::HideFilterCollectionView() {}

// Picture editor (editor/).
void ViewController::setupLastPicturePreviewButton() {}
void ViewController::MoveEditorToolsToNumber(int) {}

// Info pages (infopages/).
void ViewController::RevealInfoWebView() {}

}  // namespace app
