// Operations that start-up, the preset application and the preset links
// call but whose subsystems have not brought their bodies yet. Each block is
// deleted by the subsystem that defines the operation for real.
#include "app/ViewController.h"

namespace app {

// Gestures, menus and panels (interaction/).
void ViewController::ApplicationWillResignActiveWithNotification(const fnd::Notification&) {}
void ViewController::HideInputs() {}
void ViewController::RevealInputs() {}
void ViewController::HideOutputs() {}
void ViewController::RevealOutputs() {}
void ViewController::refreshInsaturatorBypassButton() {}
void ViewController::refreshFilmulatorButtonState() {}
void ViewController::refreshVariatorSliderColors() {}

// Picture editor (editor/).
void ViewController::setupLastPicturePreviewButton() {}

}  // namespace app
