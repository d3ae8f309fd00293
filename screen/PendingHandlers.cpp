#include "app/ViewController.h"

// Handlers the camera screen binds its controls to; each gains its body with
// the gestures it answers. Until then a gesture reaches its handler and does nothing.

namespace app {

// Operations of other subsystems that the camera screen calls.

}  // namespace app
