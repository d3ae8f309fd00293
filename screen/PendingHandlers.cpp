#include "app/ViewController.h"

// Handlers the camera screen binds its controls to; each gains its body with
// the gestures it answers. Until then a gesture reaches its handler and does nothing.

namespace app {

void ViewController::HandleAppInfoButtonTap() {}
void ViewController::HandlePreferenceButtonDownGesture() {}
void ViewController::HandlePreferenceButtonLeftGesture() {}
void ViewController::HandlePreferenceButtonLongGestureWithGestureReconizer(ui::GestureRecognizer&) {}
void ViewController::HandlePreferenceButtonRightGesture() {}
void ViewController::HandlePreferenceButtonUpGesture() {}
void ViewController::RevealFilterCollectionViewFilmulatorsWithGesture(ui::GestureRecognizer&) {}
void ViewController::RevealFilterCollectionViewFrameskinsWithGesture(ui::GestureRecognizer&) {}
void ViewController::RevealFilterCollectionViewInsaturatorsWithGesture(ui::GestureRecognizer&) {}

// Operations of other subsystems that the camera screen calls.

}  // namespace app
