#include "platform/web/WebView.h"

#include <filesystem>
#include <system_error>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"

namespace web {

namespace fs = std::filesystem;

namespace {

bool isValidUtf8(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned lead = *p;
        // Length of the sequence, the smallest code it may carry, the lead's payload bits.
        int extra = 0;
        unsigned minimum = 0, code = lead;
        if (lead >= 0xF0 && lead < 0xF8) {
            extra = 3, minimum = 0x10000, code = lead & 0x07;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            extra = 2, minimum = 0x800, code = lead & 0x0F;
        } else if (lead >= 0xC0 && lead < 0xE0) {
            extra = 1, minimum = 0x80, code = lead & 0x1F;
        } else if (lead >= 0x80) {
            return false;
        }
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        p += extra + 1;
    }
    return true;
}

}  // namespace

bool isFileInside(const fnd::Url& url, const fs::path& root) {
    if (!url.isFileUrl() || !url.host().empty()) return false;
    std::error_code ec;
    const fs::path file = fs::weakly_canonical(fs::path(url.path()), ec);
    if (ec) return false;
    const fs::path base = fs::weakly_canonical(root, ec);
    if (ec) return false;
    const fs::path relative = file.lexically_relative(base);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

// What one load asks for.
struct Load {
    bool isText = false;
    std::string html;
    std::optional<fnd::Url> base;
    UrlRequest request;
    NavigationType type = NavigationType::Other;
    bool decided = false;  // a clicked link was asked already
};

struct WebView::State {
    WebView* owner = nullptr;
    std::filesystem::path bundle;
    WebViewDelegate* delegate = nullptr;
    std::string html;
    std::optional<fnd::Url> pageURL;
    std::vector<Link> links;
    std::optional<Load> current;  // what made the page, for a reload
    int pending = 0;

    void show(std::string text, std::optional<fnd::Url> url, Load load) {
        html = std::move(text);
        pageURL = std::move(url);
        links = linksOfPage(html, pageURL);
        current = std::move(load);
        if (delegate) delegate->webViewDidFinishLoad(*owner);
    }

    void fail(const std::string& error) {
        fnd::log("web view: " + error);
        if (delegate) delegate->webViewDidFailLoadWithError(*owner, error);
    }

    void run(Load load) {
        if (!load.decided && delegate && !delegate->webViewShouldStartLoadWithRequest(*owner, load.request, load.type))
            return;
        if (load.isText) {
            show(load.html, load.base, load);
            return;
        }
        if (!load.request.url) return;
        const fnd::Url& url = *load.request.url;
        if (!isFileInside(url, bundle)) {
            fail("refusing to load " + url.absoluteString() + ": only files of the bundle load");
            return;
        }
        auto text = fnd::readFile(url.path());
        if (!text) {
            fail("cannot read " + url.path());
            return;
        }
        if (!isValidUtf8(*text)) {
            fnd::log("web view: " + url.path() + " is no UTF-8 text; the page is empty");
            text->clear();
        }
        show(std::move(*text), url, load);
    }
};

namespace {

// The load runs on a later turn, and only if the view still exists then.
void schedule(const std::shared_ptr<WebView::State>& state, Load load) {
    ++state->pending;
    fnd::RunLoop::main().async([weak = std::weak_ptr<WebView::State>(state), load = std::move(load)]() mutable {
        auto alive = weak.lock();
        if (!alive) return;
        --alive->pending;
        alive->run(std::move(load));
    });
}

}  // namespace

WebView::WebView(std::filesystem::path bundle) : state_(std::make_shared<State>()) {
    state_->owner = this;
    state_->bundle = std::move(bundle);
}
WebView::~WebView() = default;

void WebView::setDelegate(WebViewDelegate* delegate) { state_->delegate = delegate; }
WebViewDelegate* WebView::delegate() const { return state_->delegate; }

void WebView::loadHTMLString(std::string html, std::optional<fnd::Url> baseURL) {
    Load load;
    load.isText = true;
    load.html = std::move(html);
    load.request.url = baseURL ? baseURL : fnd::Url::parse("about:blank");
    load.base = std::move(baseURL);
    schedule(state_, std::move(load));
}

void WebView::loadRequest(UrlRequest request) {
    Load load;
    load.request = std::move(request);
    schedule(state_, std::move(load));
}

void WebView::reload() {
    if (!state_->current) return;
    Load load = *state_->current;
    load.type = NavigationType::Reload;
    load.decided = false;
    schedule(state_, std::move(load));
}

bool WebView::isLoading() const { return state_->pending > 0; }
const std::string& WebView::html() const { return state_->html; }
const std::optional<fnd::Url>& WebView::pageURL() const { return state_->pageURL; }
const std::vector<Link>& WebView::links() const { return state_->links; }

bool WebView::clickLink(std::size_t index) {
    if (index >= state_->links.size()) return false;
    const Link link = state_->links[index];
    Load load;
    load.request.url = link.url;
    load.type = NavigationType::LinkClicked;
    if (state_->delegate && !state_->delegate->webViewShouldStartLoadWithRequest(*this, load.request, load.type))
        return false;
    load.decided = true;
    if (link.url) schedule(state_, std::move(load));
    return true;
}

}  // namespace web
