#pragma once
// The web view: it loads an HTML text with a base address, or a request for
// a file of the bundle, on a later turn of the main loop, asking its delegate
// before each load. It lists the page's links and lets the window (or a
// test) click one. No script ever runs, and only files inside the bundle it
// is given load.
// Not a view of the toolkit yet: it keeps the view state the program reads
// (alpha, hidden, frame, ...) until the toolkit draws it.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Url.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/web/PageLinks.h"

namespace web {

// The platform's numbering.
enum class NavigationType { LinkClicked = 0, FormSubmitted = 1, BackForward = 2, Reload = 3, FormResubmitted = 4, Other = 5 };
enum class UrlRequestCachePolicy { UseProtocolCachePolicy = 0, ReloadIgnoringLocalCacheData = 1 };

struct UrlRequest {
    std::optional<fnd::Url> url;  // may be missing
    UrlRequestCachePolicy cachePolicy = UrlRequestCachePolicy::UseProtocolCachePolicy;
    double timeoutInterval = 60;

    static UrlRequest requestWithURL(fnd::Url url, UrlRequestCachePolicy policy = UrlRequestCachePolicy::UseProtocolCachePolicy,
                                     double timeout = 60) {
        return {std::move(url), policy, timeout};
    }
};

class WebView;

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Asked before every load; false refuses it.
    virtual bool webViewShouldStartLoadWithRequest(WebView&, const UrlRequest&, NavigationType) { return true; }
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoadWithError(WebView&, const std::string& /*error*/) {}
};

class WebView {
public:
    // Only files below `bundle` load.
    explicit WebView(std::filesystem::path bundle);
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // Not owned; it must outlive the view or be cleared first.
    void setDelegate(WebViewDelegate* delegate);
    WebViewDelegate* delegate() const;

    // The text becomes the page; its links resolve against the base. The
    // delegate is asked with the base address ("about:blank" without one).
    void loadHTMLString(std::string html, std::optional<fnd::Url> baseURL);
    // Only a file inside the view's bundle loads; any other
    // address is logged and fails. The file's text must be UTF-8, else the page is empty.
    void loadRequest(UrlRequest request);
    // Loads the current page again, asked as a reload.
    void reload();
    // A load is asked for and not yet run.
    bool isLoading() const;

    // The page shown: its text, its address (the base of a text load), its links.
    const std::string& html() const;
    const std::optional<fnd::Url>& pageURL() const;
    const std::vector<Link>& links() const;
    // Clicks a link of the page: the delegate is asked at once, and the
    // link's file loads on a later turn when it agrees. False when refused or
    // when there is no such link.
    bool clickLink(std::size_t index);

    // View state, read by the program and drawn by the window later.
    double alpha() const { return alpha_; }
    void setAlpha(double alpha) { alpha_ = alpha; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    const cg::Rect& frame() const { return frame_; }
    void setFrame(const cg::Rect& frame) { frame_ = frame; }
    const cg::Color& backgroundColor() const { return background_; }
    void setBackgroundColor(const cg::Color& color) { background_ = color; }
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales) { scalesPageToFit_ = scales; }
    const cg::Insets& scrollContentInset() const { return contentInset_; }
    void setScrollContentInset(const cg::Insets& inset) { contentInset_ = inset; }

    struct State;

private:
    std::shared_ptr<State> state_;
    double alpha_ = 1.0;
    bool hidden_ = false;
    cg::Rect frame_;
    cg::Color background_ = cg::Color::white();
    bool scalesPageToFit_ = false;
    cg::Insets contentInset_;
};

// Whether a file address lies inside `root` (after resolving links and "..").
bool isFileInside(const fnd::Url& url, const std::filesystem::path& root);

}  // namespace web
