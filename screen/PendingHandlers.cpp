#include "app/ViewController.h"

// Handlers the camera screen binds its controls to; each gains its body with
// the gestures it answers. Until then a gesture reaches its handler and does nothing.

namespace app {

void ViewController::FilmLogoButtonLeftGesture() {}
void ViewController::FilmLogoButtonRightGesture() {}
void ViewController::FilmPanelExampleButtonLeftGesture() {}
void ViewController::FilmPanelExampleButtonRightGesture() {}
void ViewController::HideFrameFilmPanel() {}
void ViewController::HideRevealInputs() {}
void ViewController::HideRevealInputsAndOutputs() {}
void ViewController::HideRevealOutputs() {}
void ViewController::HideRevealOutputsAndInputs() {}
void ViewController::RevealFrameskinFilmulatorPanel() {}
void ViewController::SwitchFilmulatorState() {}
void ViewController::SwitchFrameskinState() {}
void ViewController::SwitchInsaturatorState() {}
void ViewController::updateVariatorMetaSliderContextWithSender(ui::Control&, const ui::Event&) {}

// Operations of other subsystems that the camera screen calls.

}  // namespace app
