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
#include "screen/ScreenMetrics.h"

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

// The view-loaded hook, else the camera road of the start-up as far as its
// operations exist: the screen metrics, the lenses, the screen, the session
// and the settings.
template <class Controller>
void runStartUp(Controller& controller, bool tablet) {
    if constexpr (requires { controller.viewDidLoad(); }) {
        controller.viewDidLoad();
    } else {
        if (const std::shared_ptr<ui::View> view = controllerView(controller)) {
            controller.screenSize = view->frame().size;
            controller.iPadFactor = tablet ? 2.0 : 1.0;
            controller.menusButtonSize = screen::menusButtonSizeFor(controller.screenSize.width, controller.iPadFactor);
        }
        controller.discoverCameras();
        if (!controller.thereIsNoCamera) controller.attachPreviewCameraToSession();
        controller.buildCameraScreen();
        controller.setupInputOutputDisplayButtons();
        if (!controller.thereIsNoCamera) {
            controller.captureSession.startRunning();
            controller.loadAppPreferences();
            controller.refreshOutputButtonTitles();
        }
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
