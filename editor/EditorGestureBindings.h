#pragma once
// Which gesture of which editor control runs which handler: the editor's own
// table, bound by the same binder as the camera screen's controls.

#include <string>
#include <vector>

#include "app/ViewController.h"
#include "screen/GestureBindings.h"
#include "screen/GestureHandlers.h"

namespace editor {

// Every row, in the order the recognisers are added to each control.
const std::vector<screen::GestureBinding>& editorGestureBindings();
std::vector<screen::GestureBinding> editorGestureBindingsOf(const std::string& control);

// None for a name the controller has no handler of (yet).
const screen::HandlerCall* editorGestureHandler(const std::string& name);

// Handlers of the gestures subsystem that the editor's controls are bound to
// once the controller has them.
const std::vector<std::string>& handlersOfOtherAreas();

// Binds `view` by its field name `control`.
void bindEditorGestures(app::ViewController& controller, ui::View& view, const std::string& control);

}  // namespace editor
