#pragma once
// The web view: a scroll view of the toolkit that shows one page. It loads an
// HTML text with a base address, or a request for a file of the bundle, on a
// later turn of the main loop, asking its delegate before each load; it lays
// the page out with litehtml at its width, draws it, scrolls it, and turns a
// tap on a link into the same link-clicked question a script or test asks
// with clickLink. No script ever runs, and only files inside the bundle it is
// given load (pages, pictures, style sheets).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Url.h"
#include "platform/ui/ScrollView.h"
#include "platform/web/PageDocument.h"
#include "platform/web/PageLinks.h"

namespace web {

// The platform's numbering.
enum class NavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5
};
enum class UrlRequestCachePolicy { UseProtocolCachePolicy = 0, ReloadIgnoringLocalCacheData = 1 };

struct UrlRequest {
    std::optional<fnd::Url> url;  // may be missing
    UrlRequestCachePolicy cachePolicy = UrlRequestCachePolicy::UseProtocolCachePolicy;
    double timeoutInterval = 60;

    static UrlRequest requestWithURL(fnd::Url url,
                                     UrlRequestCachePolicy policy = UrlRequestCachePolicy::UseProtocolCachePolicy,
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

class WebView : public ui::ScrollView {
public:
    // Only files below `bundle` load.
    explicit WebView(std::filesystem::path bundle, const ui::Rect& frame = ui::Rect());
    ~WebView() override;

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
    // The request that made the page shown (for a text load: its base address); none before the first load.
    std::optional<UrlRequest> request() const;
    // Clicks a link of the page: the delegate is asked at once, and the
    // link's file loads on a later turn when it agrees. False when refused or
    // when there is no such link.
    bool clickLink(std::size_t index);
    // A click at a point of the view's bounds (content coordinates): the link
    // under it is clicked as clickLink does. False when no link lies there or
    // the delegate refused.
    bool clickAt(ui::Point point);

    // The page as laid out: its links' boxes in the view's content
    // coordinates, and its size in points (the scroll view's content size).
    std::vector<LinkBox> linkBoxes() const;
    ui::Size pageSize() const;

    // Shrinks a page wider than the view to its width.
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales);
    // The page is laid out in the width the insets leave.
    void setContentInset(const ui::Insets& insets);
    WebView& scrollView() { return *this; }

    void layoutSubviews() override { layoutPage(); }

    // The page over the background, clipped to what `bounds` shows.
    void draw(cg::Context& context, const ui::Rect& bounds) const override;

    struct State;

protected:
    void didTap(ui::Point point) override;
    void boundsDidChange(bool resized) override;

private:
    void layoutPage();

    std::shared_ptr<State> state_;
    bool scalesPageToFit_ = false;
};

// Whether a file address lies inside `root` (after resolving links and "..").
bool isFileInside(const fnd::Url& url, const std::filesystem::path& root);

}  // namespace web
