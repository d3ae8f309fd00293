// Operations that start-up, the preset application and the preset links
// call but whose subsystems have not brought their bodies yet. Each block is
// deleted by the subsystem that defines the operation for real.
#include "app/ViewController.h"

namespace app {

// Gestures, menus and panels (interaction/).
void ViewController::HideFilterCollectionView() {}

}  // namespace app
