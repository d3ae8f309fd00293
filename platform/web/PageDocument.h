#pragma once
// One page laid out by litehtml for drawing: its size at a width, its
// picture in any cairo context (user space in page points), where its links
// lie, and which link a point falls on.

#include <cairo.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Url.h"
#include "platform/graphics/Geometry.h"

namespace web {

class PageContainer;

// An anchor with an href and the boxes it covers on the laid-out page (one
// per line for text links), in page points.
struct LinkBox {
    std::string href;
    std::vector<cg::Rect> rects;
};

class PageDocument {
public:
    // Images and style sheets load only from files inside `allowedRoot`.
    PageDocument(const std::string& html, std::optional<fnd::Url> base, std::filesystem::path allowedRoot);
    ~PageDocument();
    PageDocument(const PageDocument&) = delete;
    PageDocument& operator=(const PageDocument&) = delete;

    // Lays the page out for a viewport of that size; again only when the width changed.
    void layout(double width, double viewportHeight);
    double layoutWidth() const { return width_; }
    // The laid-out page's size in points.
    cg::Size size() const;
    // Draws what lies within `visible` (page points) at the context's current transform.
    void draw(cairo_t* cr, const cg::Rect& visible);
    std::vector<LinkBox> linkBoxes() const;
    // The href of the link under the point, as the layout engine's click finds it.
    std::optional<std::string> hrefAt(cg::Point point);

private:
    std::unique_ptr<PageContainer> container_;
    std::shared_ptr<void> document_;  // litehtml::document, kept out of this header
    double width_ = -1;
};

}  // namespace web
