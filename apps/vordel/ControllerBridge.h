#pragma once
// PENDING: the controller's screen and start-up, and the toolkit's view names, are
// being built in other folders. Until each lands, the program reaches it
// through these checks, which call the operation as soon as the controller
// declares it; once all are in, the calls become direct and this file goes.

#include <memory>
#include <string_view>

#include "app/ViewController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/View.h"

namespace vordel::bridge {

// The controller's main view, when it has one.
template <class Controller>
std::shared_ptr<ui::View> controllerView(Controller& controller) {
    if constexpr (requires { controller.view; }) {
        return controller.view;
    } else {
        return nullptr;
    }
}

// The view-loaded hook, else what builds the screen and loads the settings.
template <class Controller>
void runStartUp(Controller& controller) {
    if constexpr (requires { controller.viewDidLoad(); }) {
        controller.viewDidLoad();
    } else if constexpr (requires { controller.buildCameraScreen(); }) {
        controller.buildCameraScreen();
        controller.loadAppPreferences();
    } else {
        controller.loadAppPreferences();
    }
}

// The view of that name in the tree, depth first.
template <class View>
View* findViewNamed(View& root, std::string_view name) {
    if constexpr (requires { root.findViewNamed(name); }) {
        return root.findViewNamed(name);
    } else {
        return nullptr;
    }
}

}  // namespace vordel::bridge
