#include "platform/graphics/Path.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cg {

void Path::moveTo(Point p) {
    elements_.push_back({Kind::move, {p}});
    current_ = subpathStart_ = p, hasCurrent_ = true;
}

void Path::lineTo(Point p) {
    if (!hasCurrent_) return moveTo(p);
    elements_.push_back({Kind::line, {p}});
    current_ = p;
}

void Path::curveTo(Point c1, Point c2, Point end) {
    if (!hasCurrent_) moveTo(c1);
    elements_.push_back({Kind::curve, {c1, c2, end}});
    current_ = end;
}

void Path::quadCurveTo(Point c, Point end) {
    if (!hasCurrent_) moveTo(c);
    const Point s = current_;
    curveTo({s.x + 2.0 / 3 * (c.x - s.x), s.y + 2.0 / 3 * (c.y - s.y)},
            {end.x + 2.0 / 3 * (c.x - end.x), end.y + 2.0 / 3 * (c.y - end.y)}, end);
}

void Path::addArc(Point centre, double radius, double startAngle, double endAngle, bool clockwise) {
    Element e{Kind::arc, {centre}, radius, startAngle, endAngle, clockwise};
    elements_.push_back(e);
    if (!hasCurrent_)
        subpathStart_ = {centre.x + radius * std::cos(startAngle), centre.y + radius * std::sin(startAngle)};
    current_ = {centre.x + radius * std::cos(endAngle), centre.y + radius * std::sin(endAngle)};
    hasCurrent_ = true;
}

void Path::closeSubpath() {
    if (!hasCurrent_) return;
    elements_.push_back({Kind::close, {}});
    current_ = subpathStart_;
}

void Path::addRect(const Rect& r) {
    moveTo({r.x(), r.y()});
    lineTo({r.x() + r.width(), r.y()});
    lineTo({r.x() + r.width(), r.y() + r.height()});
    lineTo({r.x(), r.y() + r.height()});
    closeSubpath();
}

void Path::addEllipse(const Rect& r) {
    // Four cubic quarters; 0.5523 is the usual circle constant.
    constexpr double k = 0.5522847498307936;
    const double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    moveTo({cx + rx, cy});
    curveTo({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
    curveTo({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
    curveTo({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
    curveTo({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
    closeSubpath();
}

void Path::addRoundedRect(const Rect& r, double radius) {
    const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    const double k = std::clamp(radius, 0.0, std::min(x1 - x0, y1 - y0) / 2);
    if (k == 0) return addRect(Rect(x0, y0, x1 - x0, y1 - y0));
    constexpr double pi = std::numbers::pi;
    moveTo({x0 + k, y0});
    addArc({x1 - k, y0 + k}, k, -pi / 2, 0, true);
    addArc({x1 - k, y1 - k}, k, 0, pi / 2, true);
    addArc({x0 + k, y1 - k}, k, pi / 2, pi, true);
    addArc({x0 + k, y0 + k}, k, pi, 3 * pi / 2, true);
    closeSubpath();
}

void Path::addPath(const Path& other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    if (other.hasCurrent_) current_ = other.current_, subpathStart_ = other.subpathStart_, hasCurrent_ = true;
}

void Path::addTo(cairo_t* cr) const {
    cairo_new_path(cr);
    for (const Element& e : elements_) {
        switch (e.kind) {
        case Kind::move: cairo_move_to(cr, e.p[0].x, e.p[0].y); break;
        case Kind::line: cairo_line_to(cr, e.p[0].x, e.p[0].y); break;
        case Kind::curve: cairo_curve_to(cr, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y); break;
        case Kind::arc:
            // On a y-down canvas cairo's increasing angles turn clockwise.
            if (e.clockwise) cairo_arc(cr, e.p[0].x, e.p[0].y, e.radius, e.startAngle, e.endAngle);
            else cairo_arc_negative(cr, e.p[0].x, e.p[0].y, e.radius, e.startAngle, e.endAngle);
            break;
        case Kind::close: cairo_close_path(cr); break;
        }
    }
}

Rect Path::boundingBox() const {
    if (elements_.empty()) return Rect();
    // cairo knows arcs' exact extents; a scratch context measures them.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    addTo(cr);
    double x0, y0, x1, y1;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace cg
