#include "app/AppDelegate.h"

#include "app/ViewController.h"
#include "platform/foundation/Log.h"

namespace app {

namespace {

// The controller's preset import, while it is being built elsewhere: the
// call is made as soon as the controller declares the operation.
// PENDING: replace by the direct call once the import is in.
template <class Controller>
void forwardPresetItems(Controller& controller, const std::vector<fnd::QueryItem>& items) {
    if constexpr (requires { controller.LoadPresetFromURLParametersWithPresetValues(items); }) {
        controller.LoadPresetFromURLParametersWithPresetValues(items);
    } else {
        fnd::log("preset import is not built yet; the link's items are dropped");
    }
}

}  // namespace

void AppDelegate::setWindow(std::shared_ptr<ui::Window> window) {
    window_ = std::move(window);
    connectControllerTouches();
}

void AppDelegate::setRootViewController(ViewController* controller) {
    rootViewController_ = controller;
    connectControllerTouches();
}

void AppDelegate::connectControllerTouches() {
    if (!window_) return;
    ViewController* controller = rootViewController_;
    ui::Window::TouchHandlers handlers;
    if (controller)
        handlers.began = [controller](const ui::Touch&, const ui::Event& event) {
            controller->touchesBegan(event.touches, event);
        };
    window_->setControllerTouchHandlers(std::move(handlers));
}

std::string describeQueryItems(const std::vector<fnd::QueryItem>& items) {
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += ", ";
        text += items[i].name;
        if (items[i].value) text += "=" + *items[i].value;
    }
    return text + "]";
}

bool AppDelegate::applicationOpenURL(const fnd::Url& url, const std::map<std::string, std::string>& options) {
    const auto source = options.find(kOpenURLSourceApplication);
    fnd::log("source application = " + (source != options.end() ? source->second : std::string("Unknown")));
    // "vordel://pst?..." has an empty path, which the platform reports as a
    // path all the same; only a link without query items is refused.
    const std::vector<fnd::QueryItem> items = url.queryItems();
    if (items.empty()) {
        fnd::log("Invalid URL or path missing");
        return false;
    }
    fnd::log("items - " + describeQueryItems(items));
    if (!rootViewController_) {
        fnd::log("no controller takes the link");
        return false;
    }
    forwardPresetItems(*rootViewController_, items);
    return true;
}

}  // namespace app
