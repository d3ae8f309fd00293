// The link protocol: the controller's answer to every load of the info web
// view, and the actions its link keys run.

#include "app/Utf8File.h"
#include "app/ViewController.h"
#include "infopages/LinkProtocol.h"
#include "infopages/PageFiles.h"
#include "infopages/PageLanguage.h"
#include "platform/device/Application.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"

namespace app {

namespace {

// Only a checked http or https address is handed to the desktop's opener.
void openOutside(const fnd::Url& url) {
    std::string reason;
    // A refused address is logged with the reason the check filled in, and nothing is opened.
    if (!dev::isOpenableOutside(url, &reason)) {
        fnd::log("not opening " + url.absoluteString() + " outside: " + reason);
        return;
    }
    dev::Application::shared().openURL(url, {}, nullptr);
}

}  // namespace

void ViewController::StartAppPreferences() {
    dev::Application::shared().openURL(*fnd::Url::parse(dev::kOpenSettingsURLString));
}

// Returning true lets the web view carry on with the load; false stops it because the action has
// been run here instead. Loads that are not clicks must pass, since the pages the controller
// itself puts into the view would otherwise be looked up as link keys.
bool ViewController::webViewShouldStartLoadWithRequest(web::WebView&, const web::UrlRequest& request,
                                                       web::NavigationType navigationType) {
    if (navigationType != web::NavigationType::LinkClicked) return true;
    if (!request.url) return true;
    const std::string key = infopages::linkKey(*request.url);
    fnd::log("string url for web: " + key);

    const auto language = infopages::pageLanguage(fnd::Locale::languageCode());
    const bool french = language == infopages::PageLanguage::french;
    const infopages::LinkDecision decision = infopages::decideLink(key);
    switch (decision.action) {
    case infopages::LinkAction::closeWindow: HideInfoWebView(); break;
    case infopages::LinkAction::openPreferences:
        HideInfoWebView();
        StartAppPreferences();
        break;
    case infopages::LinkAction::removeSkin:
        applyViCaSkin(decision.skin);
        HideInfoWebView();
        break;
    // For example, "welcome" decides on page "00_welcome", which pagePath turns into
    // "html/00_welcome_fr" for French and "html/00_welcome" otherwise.
    case infopages::LinkAction::textLoad:
        if (french) fnd::log("Français");
        loadInfoPageAsText(infopages::pagePath(decision.page, language));
        break;
    case infopages::LinkAction::preferencesPage: {
        // Read at the root, no French file, named markers only.
        if (french) fnd::log("Français");
        // pagePath is bypassed, so neither the page folder nor the language ending is added.
        // Unlike loadInfoPageAsText, which keeps the shown page when the file is missing, this
        // branch replaces it with the fallback text.
        const auto file = infopages::pageFileUrl(bundleFolder, infopages::kPreferencesPage);
        const auto text = file ? app::readUtf8File(file->path()) : std::nullopt;
        const std::string page = text ? *text : std::string(infopages::kUnreadablePreferencesText);
        infoWindowWebView->loadHTMLString(expandNamedIncludes(page), infopages::bundleRootUrl(bundleFolder));
        break;
    }
    case infopages::LinkAction::requestLoad:
        fnd::log(infopages::languageLogLine(language));
        loadInfoPageByRequest(infopages::pagePath(decision.page, language));
        break;
    // The window stays open here, so another skin can be picked from the same page; removeSkin
    // hides it.
    case infopages::LinkAction::selectSkin:
        fnd::log("selecting skin");
        applyViCaSkin(decision.skin);
        break;
    // Reached by every key decideLink does not recognise, including a skin prefix followed by an
    // unknown skin. The window is hidden even when openOutside refuses the address.
    case infopages::LinkAction::openOutside:
        openOutside(*request.url);
        HideInfoWebView();
        break;
    }
    return false;
}

}  // namespace app
