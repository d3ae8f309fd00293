#include "app/ViewController.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

namespace app {

const std::shared_ptr<SettingsPageView>& ViewController::applicationSettingsPageView() {
    if (applicationSettingsPage) return applicationSettingsPage;
    // A missing or damaged definition gives an empty page rather than none.
    const std::optional<std::filesystem::path> file = findBundleResource(bundleFolder, "settings_page", "json");
    const std::optional<std::string> text = file ? fnd::readFile(*file) : std::nullopt;
    if (!text) fnd::log("the bundle has no settings page definition");
    SettingsPageDefinition definition =
        readSettingsPageDefinition(text.value_or("{}"), fnd::Localization::shared().language())
            .value_or(SettingsPageDefinition{});
    applicationSettingsPage = std::make_shared<SettingsPageView>(appDefaults, std::move(definition));
    return applicationSettingsPage;
}

void ViewController::openApplicationSettingsPage() {
    const std::shared_ptr<SettingsPageView>& page = applicationSettingsPageView();
    ui::View* parent = page->superview();
    if (!parent) fnd::log("the settings page has no screen to show on");
    const cg::Size size = parent ? parent->bounds().size : screenSize;
    if (parent) parent->addSubview(page);  // on top of whatever came since
    page->show(cg::Rect(cg::Point{}, size));
}

}  // namespace app
