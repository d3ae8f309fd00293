/*
 * Does the arithmetic for placing and transforming drawings, as plain values with no shared state.
 * Rect keeps its origin and size as given, even a negative size, and its min and max readers sort
 * the edges; intersection, unionWith, integral and the transform's apply work from sorted edges
 * and return rects with no negative side. AffineTransform builds its chained forms on concat, so
 * the order of the factors is settled there.
 */
#pragma once
// Geometry values in points: the platform's point, size, rect, insets and
// affine transform. Screen coordinates: origin top left, y down.

#include <algorithm>
#include <cmath>

namespace cg {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct Insets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const Insets&) const = default;
};

struct Rect {
    Point origin;
    Size size;
    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}
    bool operator==(const Rect&) const = default;

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    // A negative width puts the origin on the right edge: Rect(10, 0, -4, 2) has minX 6 and maxX
    // 10, while width() still gives -4.
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    Point center() const { return {midX(), midY()}; }
    // Tests for exactly zero, so a rect with a negative side does not count as empty.
    bool isEmpty() const { return size.width == 0 || size.height == 0; }
    // Half-open, as the platform's hit tests: minX <= x < maxX.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // An inset of more than half a side does not stop at zero: a width of 10 inset by 6 becomes
    // -2.
    Rect insetBy(double dx, double dy) const {
        return Rect(origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy);
    }
    Rect inset(const Insets& i) const {
        return Rect(origin.x + i.left, origin.y + i.top, size.width - i.left - i.right, size.height - i.top - i.bottom);
    }
    Rect offsetBy(double dx, double dy) const { return Rect(origin.x + dx, origin.y + dy, size.width, size.height); }
    Rect intersection(const Rect& o) const {
        double x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
        double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
        // Rects that only touch along an edge give the zero rect at 0, 0, not one at the place of
        // contact.
        if (x1 <= x0 || y1 <= y0) return Rect();
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    // An empty rect still counts with its origin: Rect() joined with Rect(5, 5, 1, 1) runs from 0,
    // 0 to 6, 6.
    Rect unionWith(const Rect& o) const {
        double x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
        double x1 = std::max(maxX(), o.maxX()), y1 = std::max(maxY(), o.maxY());
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    // Smallest rectangle of whole numbers that holds this one.
    Rect integral() const {
        // Rounds the edges, not the size: 0.5 to 1.5 becomes 0 to 2, so a width of 1 grows to 2.
        double x0 = std::floor(minX()), y0 = std::floor(minY());
        double x1 = std::ceil(maxX()), y1 = std::ceil(maxY());
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
};

// x' = a x + c y + tx, y' = b x + d y + ty (the platform's layout).
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const AffineTransform&) const = default;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Positive angles turn clockwise on a y-down screen.
    static AffineTransform rotation(double radians) {
        double c = std::cos(radians), s = std::sin(radians);
        return {c, s, -s, c, 0, 0};
    }
    bool isIdentity() const { return *this == AffineTransform{}; }
    // This transform followed by `t`.
    AffineTransform concat(const AffineTransform& t) const {
        // The order matters: scaling by 2 followed by a translation of 10 takes x = 1 to 12, the
        // other way round to 22.
        return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
                c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
    }
    // These three put the new step before this transform, so it acts in user space: scaling by 2,
    // then translated(10, 0), takes x = 1 to 22.
    AffineTransform translated(double x, double y) const { return translation(x, y).concat(*this); }
    AffineTransform scaled(double sx, double sy) const { return scaling(sx, sy).concat(*this); }
    AffineTransform rotated(double radians) const { return rotation(radians).concat(*this); }
    AffineTransform inverted() const {
        double det = a * d - b * c;
        if (det == 0) return *this;  // the platform returns a singular transform unchanged
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The offset is undone through the inverted matrix: for scale 2 and tx 10, ia is 0.5 and
        // the new tx -5, so 12 goes back to 1.
        return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // A size has no position, so tx and ty are left out; a rotation or flip can make a side
    // negative.
    Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // Bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const {
        // All four corners are needed, since under a rotation or skew two opposite ones need not
        // hold the extremes.
        Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                      apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
        double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (auto& q : p) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
};

}  // namespace cg
