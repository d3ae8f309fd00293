// Operations of other subsystems that the info pages call, until their own
// subsystem defines them; each is replaced by the real one.

#include "app/ViewController.h"

namespace app {

// The camera screen's skin application (screen/); it ends by hiding the info window.
void ViewController::applyViCaSkin(const std::string&) {}

}  // namespace app
