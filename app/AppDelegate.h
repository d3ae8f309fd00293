#pragma once
// The application delegate: it owns the window and passes the links the
// program is opened with on to the one controller. Everything else is the
// controller's.

#include <map>
#include <memory>
#include <string>

#include "platform/foundation/Url.h"
#include "platform/ui/Window.h"

namespace app {

class ViewController;

// The option naming the application that opened a link.
inline constexpr const char* kOpenURLSourceApplication = "sourceApplication";

class AppDelegate {
public:
    AppDelegate() = default;

    const std::shared_ptr<ui::Window>& window() const { return window_; }
    void setWindow(std::shared_ptr<ui::Window> window);
    // The window's root controller, which takes the links and the touches no control takes.
    void setRootViewController(ViewController* controller);
    ViewController* rootViewController() const { return rootViewController_; }

    bool applicationDidFinishLaunchingWithOptions() { return true; }
    // The controller observes the notifications it needs itself.
    void applicationWillResignActive() {}
    void applicationDidEnterBackground() {}
    void applicationWillEnterForeground() {}
    void applicationDidBecomeActive() {}
    void applicationWillTerminate() {}

    // A preset link: its query items go to the controller. False (and one log
    // line) for a link without a path or query items, or without a controller;
    // nothing changes then.
    bool applicationOpenURL(const fnd::Url& url, const std::map<std::string, std::string>& options = {});

private:
    void connectControllerTouches();

    std::shared_ptr<ui::Window> window_;
    ViewController* rootViewController_ = nullptr;
};

// "[ir=dolce, irm=0.5, frm]": the items as the log line shows them.
std::string describeQueryItems(const std::vector<fnd::QueryItem>& items);

}  // namespace app
