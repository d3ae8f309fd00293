#include "platform/web/PageDocument.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <litehtml.h>

#include "platform/web/PageContainer.h"
#include "platform/web/UserAgentStyle.h"

namespace web {

namespace {

// The user-agent sheet parsed once for every page.
litehtml::context& sharedContext() {
    static litehtml::context* context = [] {
        auto* c = new litehtml::context;
        c->load_master_stylesheet(userAgentStyleSheet());
        return c;
    }();
    return *context;
}

litehtml::document* documentOf(const std::shared_ptr<void>& document) {
    return static_cast<litehtml::document*>(document.get());
}

cg::Rect rectOf(const litehtml::position& p) { return cg::Rect(p.x, p.y, p.width, p.height); }

// The boxes of an inline link: its words and pictures, merged line by line.
void collectLeaves(const litehtml::element::ptr& el, std::map<int, litehtml::position>& lines) {
    const std::size_t count = el->get_children_count();
    if (count == 0) {
        litehtml::position p = el->get_placement();
        if (p.width <= 0 || p.height <= 0) return;
        auto [at, fresh] = lines.try_emplace(p.y, p);
        if (!fresh) {
            const int left = std::min(at->second.x, p.x), right = std::max(at->second.right(), p.right());
            at->second.x = left;
            at->second.width = right - left;
            at->second.height = std::max(at->second.height, p.height);
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) collectLeaves(el->get_child(static_cast<int>(i)), lines);
}

void collectLinks(const litehtml::element::ptr& el, std::vector<LinkBox>& links) {
    if (!el) return;
    const char* tag = el->get_tagName();
    const char* href = el->get_attr("href");
    if (tag && std::string_view(tag) == "a" && href) {
        LinkBox link{href, {}};
        if (el->get_display() == litehtml::display_inline) {
            std::map<int, litehtml::position> lines;
            collectLeaves(el, lines);
            for (const auto& [y, box] : lines) link.rects.push_back(rectOf(box));
        } else {
            litehtml::position p = el->get_placement();
            p += el->get_paddings();
            p += el->get_borders();
            if (p.width > 0 && p.height > 0) link.rects.push_back(rectOf(p));
        }
        links.push_back(std::move(link));
    }
    for (std::size_t i = 0; i < el->get_children_count(); ++i) collectLinks(el->get_child(static_cast<int>(i)), links);
}

}  // namespace

PageDocument::PageDocument(const std::string& html, std::optional<fnd::Url> base, std::filesystem::path allowedRoot) {
    std::lock_guard lock(pageEngineMutex());
    container_ = std::make_unique<PageContainer>(std::move(base), std::move(allowedRoot));
    document_ = litehtml::document::createFromUTF8(html.c_str(), container_.get(), &sharedContext());
}

// The document goes before the container it calls back into.
PageDocument::~PageDocument() {
    std::lock_guard lock(pageEngineMutex());
    document_.reset();
    container_.reset();
}

void PageDocument::layout(double width, double viewportHeight) {
    std::lock_guard lock(pageEngineMutex());
    const int w = std::max(1, static_cast<int>(std::floor(width)));
    if (w == width_ || !document_) return;
    width_ = w;
    container_->setViewport(w, std::max(1, static_cast<int>(std::floor(viewportHeight))));
    documentOf(document_)->media_changed();
    documentOf(document_)->render(w);
}

cg::Size PageDocument::size() const {
    std::lock_guard lock(pageEngineMutex());
    if (!document_ || width_ < 0) return {0, 0};
    return {static_cast<double>(documentOf(document_)->width()), static_cast<double>(documentOf(document_)->height())};
}

void PageDocument::draw(cairo_t* cr, const cg::Rect& visible) {
    std::lock_guard lock(pageEngineMutex());
    if (!document_ || width_ < 0 || !cr) return;
    litehtml::position clip(
        static_cast<int>(std::floor(visible.origin.x)), static_cast<int>(std::floor(visible.origin.y)),
        static_cast<int>(std::ceil(visible.size.width)) + 1, static_cast<int>(std::ceil(visible.size.height)) + 1);
    documentOf(document_)->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &clip);
}

std::vector<LinkBox> PageDocument::linkBoxes() const {
    std::lock_guard lock(pageEngineMutex());
    std::vector<LinkBox> links;
    if (document_ && width_ >= 0) collectLinks(documentOf(document_)->root(), links);
    return links;
}

std::optional<std::string> PageDocument::hrefAt(cg::Point point) {
    std::lock_guard lock(pageEngineMutex());
    if (!document_ || width_ < 0) return std::nullopt;
    const int x = static_cast<int>(std::floor(point.x)), y = static_cast<int>(std::floor(point.y));
    litehtml::position::vector redraw;
    container_->takeClickedHref();
    documentOf(document_)->on_lbutton_down(x, y, x, y, redraw);
    documentOf(document_)->on_lbutton_up(x, y, x, y, redraw);
    documentOf(document_)->on_mouse_leave(redraw);
    return container_->takeClickedHref();
}

}  // namespace web
