#include "app/AppDelegate.h"

#include "app/ViewController.h"
#include "platform/foundation/Log.h"

namespace app {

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
    // "vordel://pst?..." carries its "pst" as the host, so either counts as the path.
    const std::vector<fnd::QueryItem> items = url.queryItems();
    if ((url.percentEncodedPath().empty() && url.host().empty()) || items.empty()) {
        fnd::log("Invalid URL or path missing");
        return false;
    }
    fnd::log("items - " + describeQueryItems(items));
    if (!rootViewController_) {
        fnd::log("no controller takes the link");
        return false;
    }
    rootViewController_->LoadPresetFromURLParametersWithPresetValues(items);
    return true;
}

}  // namespace app
