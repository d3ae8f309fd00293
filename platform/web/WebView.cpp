#include "platform/web/WebView.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/CairoImage.h"
#include "platform/graphics/Context.h"
#include "platform/web/UrlResolution.h"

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

struct WebView::State : std::enable_shared_from_this<WebView::State> {
    WebView* owner = nullptr;
    std::filesystem::path bundle;
    WebViewDelegate* delegate = nullptr;
    std::string html;
    std::optional<fnd::Url> pageURL;
    std::vector<Link> links;
    std::optional<Load> current;  // what made the page, for a reload
    int pending = 0;
    // The laid-out page; the window's render thread draws it while the main loop may replace it.
    mutable std::mutex pageMutex;
    std::shared_ptr<PageDocument> page;
    double zoom = 1.0;  // below 1 when a wide page is shrunk to fit
    // The whole page drawn once at the pixel scale last asked for, so that a
    // frame of scrolling copies pixels instead of setting text again.
    struct Picture {
        cg::Surface surface;
        double scale = 0;
        double zoom = 0;
        double width = 0;
        int generation = -1;
    };
    Picture picture;
    int generation = 0;  // counts the pages shown

    void show(std::string text, std::optional<fnd::Url> url, Load load) {
        html = std::move(text);
        pageURL = std::move(url);
        links = linksOfPage(html, pageURL);
        current = std::move(load);
        {
            auto document = std::make_shared<PageDocument>(html, pageURL, bundle);
            std::lock_guard lock(pageMutex);
            page = std::move(document);
            ++generation;
        }
        owner->layoutPage();
        owner->setNeedsDisplay();
        owner->setContentOffset(owner->minimumContentOffset());  // a new page starts at its top
        if (delegate) delegate->webViewDidFinishLoad(*owner);
    }

    // The click the delegate is asked about, then the load it agrees to.
    bool follow(std::optional<fnd::Url> url) {
        Load load;
        load.request.url = std::move(url);
        load.type = NavigationType::LinkClicked;
        if (delegate && !delegate->webViewShouldStartLoadWithRequest(*owner, load.request, load.type)) return false;
        load.decided = true;
        if (load.request.url) schedule(load);
        return true;
    }

    void schedule(Load load);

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

// The load runs on a later turn, and only if the view still exists then.
void WebView::State::schedule(Load load) {
    ++pending;
    fnd::RunLoop::main().async([weak = weak_from_this(), load = std::move(load)]() mutable {
        auto alive = weak.lock();
        if (!alive) return;
        --alive->pending;
        alive->run(std::move(load));
    });
}

WebView::WebView(std::filesystem::path bundle, const ui::Rect& frame)
    : ui::ScrollView(frame), state_(std::make_shared<State>()) {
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
    state_->schedule(std::move(load));
}

void WebView::loadRequest(UrlRequest request) {
    Load load;
    load.request = std::move(request);
    state_->schedule(std::move(load));
}

void WebView::reload() {
    if (!state_->current) return;
    Load load = *state_->current;
    load.type = NavigationType::Reload;
    load.decided = false;
    state_->schedule(std::move(load));
}

bool WebView::isLoading() const { return state_->pending > 0; }
const std::string& WebView::html() const { return state_->html; }
const std::optional<fnd::Url>& WebView::pageURL() const { return state_->pageURL; }
const std::vector<Link>& WebView::links() const { return state_->links; }
std::optional<UrlRequest> WebView::request() const {
    if (!state_->current) return std::nullopt;
    return state_->current->request;
}

bool WebView::clickLink(std::size_t index) {
    if (index >= state_->links.size()) return false;
    return state_->follow(state_->links[index].url);
}

bool WebView::clickAt(ui::Point point) {
    std::optional<std::string> href;
    {
        std::lock_guard lock(state_->pageMutex);
        if (!state_->page) return false;
        const double zoom = state_->zoom;
        href = state_->page->hrefAt({point.x / zoom, point.y / zoom});
    }
    if (!href) return false;
    // The same address the page's link list holds for it.
    return state_->follow(resolveReference(state_->pageURL, *href));
}

void WebView::didTap(ui::Point point) { clickAt(point); }

std::vector<LinkBox> WebView::linkBoxes() const {
    std::lock_guard lock(state_->pageMutex);
    if (!state_->page) return {};
    auto links = state_->page->linkBoxes();
    for (auto& link : links)
        for (auto& r : link.rects)
            r = ui::Rect(r.origin.x * state_->zoom, r.origin.y * state_->zoom, r.size.width * state_->zoom,
                         r.size.height * state_->zoom);
    return links;
}

ui::Size WebView::pageSize() const {
    std::lock_guard lock(state_->pageMutex);
    if (!state_->page) return {0, 0};
    const ui::Size size = state_->page->size();
    return {size.width * state_->zoom, size.height * state_->zoom};
}

void WebView::setScalesPageToFit(bool scales) {
    if (scales == scalesPageToFit_) return;
    scalesPageToFit_ = scales;
    layoutPage();
}

void WebView::setContentInset(const ui::Insets& insets) {
    ui::ScrollView::setContentInset(insets);
    layoutPage();
}

void WebView::boundsDidChange(bool resized) {
    ui::ScrollView::boundsDidChange(resized);
    if (resized) layoutPage();
}

// The page is laid out in the width the insets leave; scrolling changes nothing here.
void WebView::layoutPage() {
    const ui::Insets& inset = contentInset();
    const double width = bounds().width() - inset.left - inset.right;
    const double height = bounds().height() - inset.top - inset.bottom;
    ui::Size size;
    {
        std::lock_guard lock(state_->pageMutex);
        if (!state_->page || width <= 0) return;
        state_->page->layout(width, std::max(1.0, height));
        size = state_->page->size();
        state_->zoom = scalesPageToFit_ && size.width > width ? width / size.width : 1.0;
        size = {std::min(size.width * state_->zoom, width), size.height * state_->zoom};
    }
    setContentSize(size);
    setNeedsDisplay();
}

namespace {

// The pixels a point covers when the context only scales and moves; none when it turns or skews.
std::optional<double> uniformScale(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || m.xx != m.yy || !(m.xx > 0)) return std::nullopt;
    return m.xx;
}

// Large pages are drawn straight into the context rather than kept.
constexpr double kLargestKeptPixels = 4096.0 * 8192.0;

}  // namespace

void WebView::draw(cg::Context& context, const ui::Rect& bounds) const {
    cairo_t* cr = context.cairo();
    std::lock_guard lock(state_->pageMutex);
    if (!state_->page || !cr) return;
    State& s = *state_;
    const double zoom = s.zoom;
    const ui::Rect visible(bounds.origin.x / zoom, bounds.origin.y / zoom, bounds.size.width / zoom,
                           bounds.size.height / zoom);
    cairo_save(cr);
    cairo_rectangle(cr, bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height);
    cairo_clip(cr);

    const ui::Size size = s.page->size();
    const auto scale = uniformScale(cr);
    const double pixels = scale ? size.width * zoom * *scale * size.height * zoom * *scale : 0;
    if (scale && pixels >= 1 && pixels <= kLargestKeptPixels) {
        State::Picture& picture = s.picture;
        if (!picture.surface || picture.generation != s.generation || picture.scale != *scale || picture.zoom != zoom ||
            picture.width != s.page->layoutWidth()) {
            const int w = static_cast<int>(std::ceil(size.width * zoom * *scale));
            const int h = static_cast<int>(std::ceil(size.height * zoom * *scale));
            picture.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
            cairo_t* pc = cairo_create(picture.surface.get());
            cairo_scale(pc, *scale * zoom, *scale * zoom);
            s.page->draw(pc, ui::Rect(0, 0, size.width, size.height));
            cairo_destroy(pc);
            picture = {std::move(picture.surface), *scale, zoom, s.page->layoutWidth(), s.generation};
        }
        cairo_scale(cr, 1 / *scale, 1 / *scale);
        cairo_set_source_surface(cr, picture.surface.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_FAST);
        cairo_paint(cr);
    } else {
        cairo_scale(cr, zoom, zoom);
        s.page->draw(cr, visible);
    }
    cairo_restore(cr);
}

}  // namespace web
