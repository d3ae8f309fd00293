#pragma once
// The controller's handlers by the names the binding table gives them.

#include <functional>
#include <string>

#include "app/ViewController.h"

namespace screen {

// What a gesture hands its handler: the recogniser, or the control and its event.
struct Sender {
    ui::GestureRecognizer* recognizer = nullptr;
    ui::Control* control = nullptr;
    const ui::Event* event = nullptr;
};
using HandlerCall = std::function<void(app::ViewController&, const Sender&)>;

// None for a name the controller has no handler of.
const HandlerCall* gestureHandler(const std::string& name);

}  // namespace screen
