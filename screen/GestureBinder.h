#pragma once
// Binds a control to the handlers the binding table gives it: touch-up-inside
// and every-event actions on the control itself, recognisers in table order
// with their waits for the control's other tap recognisers.

#include <string>

#include "app/ViewController.h"

namespace screen {

// `control` is the table's name ("cameraTriggerButton", "cameraLensActivationButton[]").
// Rows of a handler the controller lacks are skipped with a log line.
void bindGestures(app::ViewController& controller, ui::View& view, const std::string& control);

}  // namespace screen
