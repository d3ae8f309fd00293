// Operations that start-up, the preset application and the preset links
// call but whose subsystems have not brought their bodies yet. Each block is
// deleted by the subsystem that defines the operation for real.
#include "app/ViewController.h"

namespace app {

// Photo library (capture/).
void ViewController::fetchOrCreatePhotoAlbum(const std::string&) {}

// Camera screen (screen/).
void ViewController::buildCameraScreen() {}
void ViewController::setupInputOutputDisplayButtons() {}
void ViewController::refreshOutputButtonTitles() {}
void ViewController::refreshInputDigest() {}
void ViewController::refreshFrameskinButtons() {}
void ViewController::applyViCaSkin(const std::string&) {}
void ViewController::DeviceChangedOrientation() {}

// Gestures, menus and panels (interaction/).
void ViewController::ApplicationWillResignActiveWithNotification(const fnd::Notification&) {}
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
