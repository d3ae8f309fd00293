#pragma once
// A path value in points: subpaths of lines, cubic curves and arcs. Drawn by
// cg::Context (fill, stroke, clip) under the context's transform.

#include <vector>

#include "platform/graphics/Geometry.h"

typedef struct _cairo cairo_t;

namespace cg {

class Path {
public:
    enum class Kind { move, line, curve, arc, close };
    struct Element {
        Kind kind;
        Point p[3];  // move/line: p[0]; curve: control 1, control 2, end; arc: centre
        double radius = 0, startAngle = 0, endAngle = 0;
        bool clockwise = true;
    };

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point control1, Point control2, Point end);
    void quadCurveTo(Point control, Point end);
    // Angles in radians from the +x axis toward +y; clockwise as seen on a
    // y-down screen. A line joins the current point to the arc's start.
    void addArc(Point centre, double radius, double startAngle, double endAngle, bool clockwise);
    void closeSubpath();

    void addRect(const Rect& r);
    void addEllipse(const Rect& r);
    // Corners of the given radius, clamped to half the shorter side.
    void addRoundedRect(const Rect& r, double cornerRadius);
    void addPath(const Path& other);

    static Path rect(const Rect& r) {
        Path p;
        p.addRect(r);
        return p;
    }
    static Path ellipse(const Rect& r) {
        Path p;
        p.addEllipse(r);
        return p;
    }
    static Path roundedRect(const Rect& r, double radius) {
        Path p;
        p.addRoundedRect(r, radius);
        return p;
    }

    bool isEmpty() const { return elements_.empty(); }
    const std::vector<Element>& elements() const { return elements_; }
    // The box of every point and control point (arcs by their exact extent).
    Rect boundingBox() const;

    // Replaces the cairo context's current path with this one.
    void addTo(cairo_t* cr) const;

private:
    std::vector<Element> elements_;
    Point current_{}, subpathStart_{};
    bool hasCurrent_ = false;
};

}  // namespace cg
