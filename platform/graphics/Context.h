#pragma once
// A bitmap drawing context with the platform's semantics: a size in points
// at a scale (pixels per point), y down, origin top left; fills, strokes,
// text and images drawn with every blend mode and an alpha. Its image has the
// context's scale and orientation up. Plain: the shortcuts of a canvas drawn
// over and over with whole pictures live in CanvasCompositor.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <cairo.h>

#include "platform/graphics/BlendMode.h"
#include "platform/graphics/CairoImage.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/PixelRounding.h"
#include "platform/graphics/Text.h"
#include "platform/image/Image.h"

typedef struct _PangoLayout PangoLayout;

namespace cg {

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };
enum class FillRule { nonZero, evenOdd };

class Context {
public:
    // Each side is pixelsForPoints(side, scale) pixels. Not opaque: starts
    // transparent; opaque: no alpha, starts black. With a fill colour the
    // whole context starts filled with it. No context (and one log line) for
    // a size or scale that is not positive and finite, or too large to hold.
    static std::optional<Context> create(Size size, double scale = 1.0, bool opaque = false,
                                         std::optional<Color> fill = std::nullopt);
    // As create, but no pixel is written yet: the caller writes `startingPixel`
    // (the pixel create would start every pixel as) over the whole surface
    // before anything draws on it or reads it, as held-back work.
    static std::optional<Context> createUnstarted(Size size, double scale, bool opaque, std::optional<Color> fill,
                                                  std::uint32_t& startingPixel);

    // A context drawing straight into an existing ARGB32 or RGB24 image
    // surface (a layer's backing store, a window's frame) of `scale` pixels
    // per point; it holds a reference to the surface. No context (and one log
    // line) for another kind of surface.
    static std::optional<Context> wrap(cairo_surface_t* surface, double scale = 1.0);

    Context(Context&&) noexcept;
    Context& operator=(Context&&) noexcept;
    ~Context();

    Size size() const { return size_; }  // as asked for, in points
    double scale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;
    bool isOpaque() const { return opaque_; }

    // Graphics state: transform, clip, colours, alpha, blend mode and line
    // style are saved and restored together.
    void saveState();
    void restoreState();

    void translate(double dx, double dy);
    void rotate(double radians);  // positive turns clockwise on screen
    void scaleBy(double sx, double sy);
    void concat(const AffineTransform& t);
    // The current transform from user space to the context's points.
    AffineTransform transform() const;

    void setFillColor(const Color& colour);
    void setStrokeColor(const Color& colour);
    void setAlpha(double alpha);  // clamped to 0...1; multiplies everything drawn
    double alpha() const { return state_.alpha; }
    void setBlendMode(BlendMode mode);
    // Width in user space; 0 strokes the thinnest line the bitmap shows (one pixel).
    void setLineWidth(double width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setMiterLimit(double limit);
    // Alternating on/off lengths in user space; empty for solid lines.
    void setLineDash(double phase, std::vector<double> lengths);

    // Drawing with the state's colours, alpha and blend mode.
    void fill(const Path& path, FillRule rule = FillRule::nonZero);
    void stroke(const Path& path);
    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    void fillEllipse(const Rect& rect);
    void strokeEllipse(const Rect& rect);
    // Fills with a colour and a blend mode of its own (the state's alpha applies).
    void fillRect(const Rect& rect, const Color& colour, BlendMode mode = BlendMode::normal);
    // Makes the rect transparent (black in an opaque context).
    void clearRect(const Rect& rect);

    // Narrows the clip; restoreState widens it again.
    void clip(const Path& path, FillRule rule = FillRule::nonZero);
    void clipToRect(const Rect& rect);

    // The picture as displayed (orientation applied), stretched to fill the
    // rect. The first form uses the state's blend mode and alpha, the second
    // its own (as the platform's image drawing does).
    void drawImage(const img::Image& image, const Rect& rect);
    void drawImage(const img::Image& image, const Rect& rect, BlendMode mode, double alpha);

    // Text laid out in the rect's width from its top, clipped to the rect.
    void drawText(const std::vector<TextRun>& runs, const Rect& rect, const Paragraph& paragraph = {});
    void drawText(std::string_view text, const Rect& rect, const Font& font, const Color& colour,
                  const Paragraph& paragraph = {});
    // A layout made on the text context (TextLayout.h), its top left at
    // `origin`, with the state's alpha and blend mode; not clipped.
    void drawLayout(PangoLayout* layout, Point origin);

    // A copy of the pixels so far, at the context's scale, orientation up.
    img::Image makeImage() const;

    // For drawing cairo does and this class does not offer. User space is
    // in points; leave the state as found (cairo_save/cairo_restore). Ask
    // again after drawing through a wrapper: the call does its held-back work.
    cairo_t* cairo() const {
        finishDeferredWork();
        return cr_;
    }
    cairo_surface_t* cairoSurface() const {
        finishDeferredWork();
        return surface_;
    }
    // The cairo context for reading the transform and clip only: work held
    // back stays held back.
    cairo_t* cairoState() const { return cr_; }

    // Drawing a wrapper holds back (a canvas's queued layers): done before
    // anything next draws on the pixels or reads them, whichever call that is.
    // Replaces work held back before (the wrapper keeps one piece of it).
    void deferUntilNextUse(std::function<void()> work) { deferred_ = std::move(work); }
    // Does the held-back work now.
    void finishDeferredWork() const {
        if (deferred_) std::exchange(deferred_, nullptr)();
    }
    // A new pattern that lays the picture as displayed over the rect in user
    // space, as drawImage samples it (edges clamped; nearest-neighbour where
    // pixels meet pixels exactly). Null for an image without a surface.
    cairo_pattern_t* imagePattern(const img::Image& image, const Rect& rect);
    // A reference to the surface of the image's stored pixels, from the shared
    // cache; the context lets go of the cache's copy when it is destroyed.
    Surface storedSurface(const img::Image& image);
    // Lets go of the cache's copies of the pictures drawn so far now (a later
    // draw of one makes it again): a canvas done drawing frees them before
    // its image is made.
    void releaseDrawnSurfaces();

private:
    struct State {
        Color fill = Color::black(), stroke = Color::black();
        double alpha = 1.0;
        BlendMode mode = BlendMode::normal;
        double lineWidth = 1.0;
    };
    Context(cairo_surface_t* surface, Size size, double scale, bool opaque);

    void applyLineWidth();
    cairo_pattern_t* patternFor(cairo_surface_t* surface, const img::Image& image, const Rect& rect) const;
    bool paintsInBands(cairo_pattern_t* pattern, const Rect& rect, double alpha);
    template <class SetSource>
    void paintClipped(BlendMode mode, double alpha, SetSource&& setSource);
    template <class DrawOver>
    void composeByHand(BlendMode mode, DrawOver&& drawOver);
    template <class SetSource, class Shape>
    void paintThroughShape(BlendMode mode, double alpha, SetSource&& setSource, Shape&& shape);
    void fillWith(const Path& path, FillRule rule, const Color& colour, BlendMode mode, double alpha);

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    Size size_;
    double scale_ = 1;
    bool opaque_ = false;
    State state_;
    std::vector<State> saved_;
    std::vector<const img::Bitmap*> drawnBitmaps_;  // whose surfaces it took from the cache
    mutable std::function<void()> deferred_;
};

}  // namespace cg
