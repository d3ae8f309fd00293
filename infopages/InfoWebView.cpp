// The info window: its look, the welcome page, fades, and the two ways a page
// is put into it.

#include "app/ViewController.h"
#include "infopages/PageFiles.h"
#include "infopages/PageLanguage.h"
#include "infopages/PageMarkers.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Animation.h"

namespace app {

namespace {

// Asked again at each call instead of being stored, so each page load goes by what the locale
// reports at that moment.
infopages::PageLanguage deviceLanguage() { return infopages::pageLanguage(fnd::Locale::languageCode()); }

constexpr double kFadeSeconds = 0.5;

// The controller's answers, handed to the web view. It goes with the
// controller, and the web view (which others may still hold) forgets it then.
class InfoWebViewDelegate final : public web::WebViewDelegate {
public:
    // Registers itself with the view at once. The view is held weakly, so this object does not
    // keep it alive.
    InfoWebViewDelegate(ViewController& controller, const std::shared_ptr<web::WebView>& view)
        : controller_(controller), view_(view) {
        view->setDelegate(this);
    }
    ~InfoWebViewDelegate() override {
        // The view may already be gone, or may have been given another delegate since; only a
        // registration that is still this object's own is cleared.
        if (auto view = view_.lock(); view && view->delegate() == this) view->setDelegate(nullptr);
    }
    bool webViewShouldStartLoadWithRequest(web::WebView& view, const web::UrlRequest& request,
                                           web::NavigationType type) override {
        return controller_.webViewShouldStartLoadWithRequest(view, request, type);
    }

private:
    // A plain reference, so this object must not be asked anything after the controller is gone;
    // clearing the registration in the destructor keeps the view from doing so.
    ViewController& controller_;
    std::weak_ptr<web::WebView> view_;
};

}  // namespace

// Needs infoWindowWebView, overlayPageView, the screen size and the bundle folder to be set
// beforehand. The delegate is attached before the first load, so that load is already put to the
// controller. The view starts at alpha 0 and shows only once RevealInfoWebView or a revealing page
// load fades it in.
void ViewController::createInfoWebView() {
    fnd::log("creating info web view");
    web::WebView& view = *infoWindowWebView;
    // Made once: a second call keeps the existing delegate, which stays tied to the view it was
    // built with.
    if (!infoWebViewDelegate) infoWebViewDelegate = std::make_shared<InfoWebViewDelegate>(*this, infoWindowWebView);
    const double f = iPadFactor;
    // The width loses twice the margin to leave it on both sides: with a factor of 1 and a screen
    // 400 wide, the view starts at 18 and is 364 wide, ending 18 short of the edge.
    view.setFrame(cg::Rect(18 * f, 18 * f, screenSize.width - 36 * f, screenSize.height - 36 * f));
    view.setBackgroundColor(cg::Color::white(1.0, 0.2));
    view.setAlpha(0);
    view.setScalesPageToFit(true);
    view.scrollView().setContentInset({9 * f, 9 * f, 9 * f, 9 * f});
    view.layer().setBorderWidth(1);
    view.layer().setBorderColor(cg::Color::black());
    view.layer().setCornerRadius(12);

    std::string welcome = infopages::pagePath(infopages::kWelcomePage, infopages::PageLanguage::english);
    if (deviceLanguage() == infopages::PageLanguage::french) {
        fnd::log("Français");
        welcome = infopages::pagePath(infopages::kWelcomePage, infopages::PageLanguage::french);
    } else {
        fnd::log("English by default.");
    }
    // The request loads the file as it stands, with no includes expanded; RevealInfoWebView later
    // loads the same page as expanded text.
    loadInfoPageByRequest(welcome);
    overlayPageView->addSubview(infoWindowWebView);
}

void ViewController::RevealInfoWebView() {
    fnd::log("revealing info web view");
    ui::animate(kFadeSeconds, [this] { infoWindowWebView->setAlpha(1); });
    const auto language = deviceLanguage();
    if (language == infopages::PageLanguage::french) fnd::log("Français");
    // Each reveal goes back to the welcome page, whatever page was showing when the window was
    // hidden.
    loadInfoPageAsText(infopages::pagePath(infopages::kWelcomePage, language));
}

void ViewController::HideInfoWebView() {
    fnd::log("hiding info web view");
    // Only the alpha changes: the view stays in the overlay and keeps its page.
    ui::animate(kFadeSeconds, [this] { infoWindowWebView->setAlpha(0); });
}

void ViewController::LoadHTMLPageWithPageFileNameEN(const std::string& name, bool reveal) {
    const auto language = deviceLanguage();
    if (language == infopages::PageLanguage::french) fnd::log("Français");
    const std::string path = infopages::pagePath(name, language);
    // Kept for the log line and as the controller's record of the page; it becomes none when the
    // file is missing. loadInfoPageAsText looks the file up again and does not touch this field,
    // so text pages opened from links leave it as it was.
    theInfoWebViewURL = infopages::pageFileUrl(bundleFolder, path);
    if (language == infopages::PageLanguage::english)
        fnd::log("English by default. " + (theInfoWebViewURL ? theInfoWebViewURL->absoluteString() : path));
    loadInfoPageAsText(path);
    // Runs even when the page was missing, in which case the window fades in with the page it
    // already had.
    if (reveal) ui::animate(kFadeSeconds, [this] { infoWindowWebView->setAlpha(1); });
}

void ViewController::loadInfoPageAsText(const std::string& path) {
    const auto file = infopages::pageFileUrl(bundleFolder, path);
    if (!file) {
        fnd::log("info page " + path + " is missing from the bundle; the page shown stays");
        return;
    }
    // A file that was found but cannot be read, or is not UTF-8, ends up as empty text and so
    // blanks the page, while a missing file returned above and left it alone.
    const std::string text = infopages::readPageText(file->path()).value_or("");
    infoWindowWebView->loadHTMLString(expandInAppIncludes(text), infopages::pageBaseUrl(bundleFolder));
}

void ViewController::loadInfoPageByRequest(const std::string& path) {
    theInfoWebViewURL = infopages::pageFileUrl(bundleFolder, path);
    if (!theInfoWebViewURL) {
        fnd::log("info page " + path + " is missing from the bundle; the page shown stays");
        return;
    }
    infoWindowWebView->loadRequest(
        web::UrlRequest::requestWithURL(*theInfoWebViewURL, web::UrlRequestCachePolicy::UseProtocolCachePolicy, 60));
}

std::string ViewController::expandInAppIncludes(const std::string& text) const {
    const auto language = deviceLanguage();
    // The notes of the page's language, read with the page.
    const std::string table = language == infopages::PageLanguage::french ? "fr" : "en";
    // The table is read afresh on each call. A missing file is parsed as empty text, so it yields
    // no notes instead of stopping the page.
    const auto notes =
        fnd::Localization::parse(fnd::readFile(bundleFolder / "localization" / (table + ".strings")).value_or(""));
    return infopages::expandInAppIncludes(text, language,
                                          [&notes](const std::string& word) -> std::optional<std::string> {
                                              // Notes share the table with other strings under a
                                              // prefix: the word "grain" is looked up as "note
                                              // grain".
                                              auto at = notes.find("note " + word);
                                              if (at == notes.end()) return std::nullopt;
                                              return at->second;
                                          });
}

std::string ViewController::expandNamedIncludes(const std::string& text) const {
    return infopages::expandNamedIncludes(text);
}

}  // namespace app
