#include "app/ViewController.h"

// Handlers the camera screen binds its controls to; each gains its body with
// the gestures it answers. Until then a gesture reaches its handler and does nothing.

namespace app {

void ViewController::FilmLogoButtonLeftGesture() {}
void ViewController::FilmLogoButtonRightGesture() {}
void ViewController::FilmPanelExampleButtonLeftGesture() {}
void ViewController::FilmPanelExampleButtonRightGesture() {}
void ViewController::HandleAppInfoButtonTap() {}
void ViewController::HandlePreferenceButtonDownGesture() {}
void ViewController::HandlePreferenceButtonLeftGesture() {}
void ViewController::HandlePreferenceButtonLongGestureWithGestureReconizer(ui::GestureRecognizer&) {}
void ViewController::HandlePreferenceButtonRightGesture() {}
void ViewController::HandlePreferenceButtonUpGesture() {}
void ViewController::HideFrameFilmPanel() {}
void ViewController::RevealFilterCollectionViewFilmulatorsWithGesture(ui::GestureRecognizer&) {}
void ViewController::RevealFilterCollectionViewFrameskinsWithGesture(ui::GestureRecognizer&) {}
void ViewController::RevealFilterCollectionViewInsaturatorsWithGesture(ui::GestureRecognizer&) {}
void ViewController::RevealFrameskinFilmulatorPanel() {}
void ViewController::SwitchFilmulatorState() {}
void ViewController::SwitchFrameskinState() {}
void ViewController::SwitchInsaturatorState() {}
void ViewController::updateVariatorMetaSliderContextWithSender(ui::Control&, const ui::Event&) {}

// Operations of other subsystems that the camera screen calls.

}  // namespace app
