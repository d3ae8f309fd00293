#pragma once
// Binds a control to the handlers the binding table gives it: touch-up-inside
// and every-event actions on the control itself, recognisers in table order
// with their waits for the control's other tap recognisers.

#include <string>
#include <vector>

#include "app/ViewController.h"
#include "screen/GestureBindings.h"
#include "screen/GestureHandlers.h"

namespace screen {

// `control` is the table's name ("cameraTriggerButton", "cameraLensActivationButton[]").
// Rows of a handler the controller lacks are skipped with a log line.
void bindGestures(app::ViewController& controller, ui::View& view, const std::string& control);

// The same for rows of another table, whose handlers `lookup` finds by name.
using HandlerLookup = const HandlerCall* (*)(const std::string& name);
void bindGestures(app::ViewController& controller, ui::View& view, const std::string& control,
                  const std::vector<GestureBinding>& rows, HandlerLookup lookup);

}  // namespace screen
