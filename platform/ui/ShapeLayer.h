#pragma once
// A layer that fills and strokes a path: fill and stroke colours, line
// width, joins, dash pattern and phase, non-zero or even-odd fill.

#include <optional>
#include <vector>

#include "platform/ui/Layer.h"
#include "platform/ui/Path.h"

namespace ui {

enum class LineJoin { Miter, Round, Bevel };
enum class FillRule { NonZero, EvenOdd };

class ShapeLayer : public Layer {
public:
    const Path& path() const { return path_; }
    void setPath(Path path) {
        path_ = std::move(path);
        setNeedsDisplay();
    }
    // No colour: not filled (or not stroked). Filled black by default, unstroked.
    const std::optional<Color>& fillColor() const { return fillColor_; }
    void setFillColor(std::optional<Color> c) {
        fillColor_ = std::move(c);
        setNeedsDisplay();
    }
    const std::optional<Color>& strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<Color> c) {
        strokeColor_ = std::move(c);
        setNeedsDisplay();
    }
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w) {
        lineWidth_ = w;
        setNeedsDisplay();
    }
    LineJoin lineJoin() const { return lineJoin_; }
    void setLineJoin(LineJoin j) {
        lineJoin_ = j;
        setNeedsDisplay();
    }
    double miterLimit() const { return miterLimit_; }
    void setMiterLimit(double m) {
        miterLimit_ = m;
        setNeedsDisplay();
    }
    // Alternating on and off lengths; empty for a solid line.
    const std::vector<double>& lineDashPattern() const { return dashPattern_; }
    void setLineDashPattern(std::vector<double> pattern) {
        dashPattern_ = std::move(pattern);
        setNeedsDisplay();
    }
    double lineDashPhase() const { return dashPhase_; }
    void setLineDashPhase(double phase) {
        dashPhase_ = phase;
        setNeedsDisplay();
    }
    FillRule fillRule() const { return fillRule_; }
    void setFillRule(FillRule r) {
        fillRule_ = r;
        setNeedsDisplay();
    }

    void drawContent(cg::Context& context, Seconds time) const override;
    bool drawsContent() const override { return !path_.isEmpty(); }
    // A path is not clipped to the bounds: the picture covers the path and its stroke.
    Rect contentExtent() const override;

private:
    Path path_;
    std::optional<Color> fillColor_ = Color::black();
    std::optional<Color> strokeColor_;
    double lineWidth_ = 1;
    LineJoin lineJoin_ = LineJoin::Miter;
    double miterLimit_ = 10;
    std::vector<double> dashPattern_;
    double dashPhase_ = 0;
    FillRule fillRule_ = FillRule::NonZero;
};

}  // namespace ui
