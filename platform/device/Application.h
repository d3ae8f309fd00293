#pragma once
// Opening things outside the program: web addresses in the desktop's browser
// and the program's own settings page. Links come from pages and stored
// settings, so an address is checked before anything is spawned.

#include <functional>
#include <map>
#include <string>

#include "platform/foundation/Url.h"

namespace dev {

// The address of the program's own settings page.
inline constexpr const char* kOpenSettingsURLString = "app-settings:";

// Whether an address may be handed to the desktop: http or https with a
// proper host, and nothing but printable URL characters. `reason` tells why not.
bool isOpenableOutside(const fnd::Url& url, std::string* reason = nullptr);

// Runs `xdg-open url` through posix_spawnp, without a shell; true when it started.
bool launchWithXdgOpen(const std::string& url);

class Application {
public:
    static Application& shared();

    // The settings address goes to the settings page handler; an openable
    // address to the launcher; anything else is logged and refused.
    // True when the address was handed on.
    bool openURL(const fnd::Url& url);
    // The same, with the answer posted to the main loop.
    void openURL(const fnd::Url& url, const std::map<std::string, std::string>& options,
                 std::function<void(bool)> completion);
    // Whether openURL would hand the address on, asked without opening or
    // logging anything: an openable web address, or the settings address
    // while a settings page handler is set.
    bool canOpenURL(const fnd::Url& url) const;

    // The window shell shows the page; without a handler the request is logged.
    void setSettingsPageHandler(std::function<void()> handler) { settingsHandler_ = std::move(handler); }
    // Tests replace the launcher so that no browser is started.
    using Launcher = std::function<bool(const std::string& url)>;
    void setUrlLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
    // Back to xdg-open and no settings handler.
    void reset();

private:
    Application();
    std::function<void()> settingsHandler_;
    Launcher launcher_;
};

}  // namespace dev
