/*
 * Draws fills, strokes, pictures and text with cairo onto one image surface, adding the blend
 * modes, alpha rules and banded work that cairo lacks. Colours, alpha, mode and line width wait in
 * state_ until a draw hands them to cairo; the transform, clip and dash live in cairo itself. Each
 * drawing method first finishes deferred work, so that queued layers end up beneath it, then picks
 * a route by mode: straight through cairo, through a group and a blend kernel, or through a clip
 * or composed copy for modes that act on a whole area. Making an image finishes the deferred work
 * too.
 */
#include "platform/graphics/Context.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/graphics/BandedImageDraw.h"
#include "platform/graphics/BlendKernels.h"
#include "platform/graphics/CairoImageCache.h"
#include "platform/graphics/RowBands.h"
#include "platform/graphics/TextLayout.h"
#include "platform/image/PixelBuffers.h"
#include "platform/image/SchedulingPolicy.h"

namespace cg {
namespace {

constexpr int kMaxSide = 32767;                 // cairo's limit for image surfaces
constexpr double kMaxPixels = double(1 << 28);  // 1 GiB of pixels

std::string describe(Size size, double scale) {
    return std::to_string(size.width) + " x " + std::to_string(size.height) + " points at scale " +
           std::to_string(scale);
}

// NaN is caught first because both of clamp's comparisons fail on it, and it would come out
// unchanged.
double clampAlpha(double alpha) { return std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0); }

// The cairo operator of each mode; the modes with a blend kernel of our own
// (pixman's are slow, and it has no plusDarker) never reach cairo with these.
cairo_operator_t cairoOperator(BlendMode mode) {
    // The switch has no default, so a compiler can warn when a mode is added without an operator.
    // The return after it serves values outside the enumerators.
    switch (mode) {
    case BlendMode::normal: return CAIRO_OPERATOR_OVER;
    case BlendMode::multiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::screen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::overlay: return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::darken: return CAIRO_OPERATOR_DARKEN;
    case BlendMode::lighten: return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::colorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::colorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::softLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case BlendMode::hardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::difference: return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::exclusion: return CAIRO_OPERATOR_EXCLUSION;
    case BlendMode::hue: return CAIRO_OPERATOR_HSL_HUE;
    case BlendMode::saturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case BlendMode::color: return CAIRO_OPERATOR_HSL_COLOR;
    case BlendMode::luminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case BlendMode::clear: return CAIRO_OPERATOR_CLEAR;
    case BlendMode::copy: return CAIRO_OPERATOR_SOURCE;
    case BlendMode::sourceIn: return CAIRO_OPERATOR_IN;
    case BlendMode::sourceOut: return CAIRO_OPERATOR_OUT;
    case BlendMode::sourceAtop: return CAIRO_OPERATOR_ATOP;
    case BlendMode::destinationOver: return CAIRO_OPERATOR_DEST_OVER;
    case BlendMode::destinationIn: return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::destinationOut: return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::destinationAtop: return CAIRO_OPERATOR_DEST_ATOP;
    case BlendMode::xor_: return CAIRO_OPERATOR_XOR;
    case BlendMode::plusLighter: return CAIRO_OPERATOR_ADD;
    case BlendMode::plusDarker: return CAIRO_OPERATOR_OVER;
    }
    return CAIRO_OPERATOR_OVER;
}

// Modes that cairo draws straight through a shape: a transparent source
// leaves the canvas as it was. The area modes act on the shape's whole area
// (clear and copy also follow the platform's rules for alpha); the blend
// modes go through our kernels.
bool drawsDirectly(BlendMode mode) {
    // Cairo's IN, for instance, clears the canvas wherever the source is absent, so drawn through
    // an unclipped shape it would wipe pixels outside the shape. Modes answering false have to be
    // confined by a clip or a composed copy.
    switch (mode) {
    case BlendMode::clear:
    case BlendMode::copy:
    case BlendMode::sourceIn:
    case BlendMode::sourceOut:
    case BlendMode::destinationIn:
    case BlendMode::destinationAtop: return false;
    default: return !hasBlendKernel(mode);
    }
}

// The extra alpha multiplies the colour's own: 0.5 on a colour of alpha 0.5 paints at 0.25.
// Callers that apply alpha at paint time pass 1.0 here, or it would count twice.
void setColour(cairo_t* cr, const Color& c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha); }

// cairo_matrix_t is laid out xx, yx, xy, yy, x0, y0, which is the order a, b, c, d, tx, ty, so the
// members go across one for one.
cairo_matrix_t toCairo(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }

bool isWhole(double v) { return std::abs(v - std::round(v)) < 1e-6; }

// True when the map sends pixel centres onto pixel centres (turns, mirrors,
// whole shifts): nearest-neighbour sampling is then exact and fastest.
bool isPixelExact(const cairo_matrix_t& m) {
    // Each coefficient must be 0 or 1 in size and the shift whole. A mirror x' = 100 - x passes,
    // sending centre 0.5 to 99.5; a scale of 2 or a shift of 0.5 fails and needs real sampling.
    auto unit = [](double v) { return std::abs(v) < 1e-9 || std::abs(std::abs(v) - 1) < 1e-9; };
    const bool axisAligned = (std::abs(m.xy) < 1e-9 && std::abs(m.yx) < 1e-9) ||
                             (std::abs(m.xx) < 1e-9 && std::abs(m.yy) < 1e-9);
    return axisAligned && unit(m.xx) && unit(m.xy) && unit(m.yx) && unit(m.yy) && isWhole(m.x0) && isWhole(m.y0);
}

// A group cairo has just made is cleared memory the heap may have taken
// fresh from the kernel, which pixman's OVER reads before it writes: a large
// one has its pages made present on the workers first.
void faultInGroup(cairo_t* cr) {
    cairo_surface_t* group = cairo_get_group_target(cr);
    if (!group || cairo_surface_get_type(group) != CAIRO_SURFACE_TYPE_IMAGE) return;
    unsigned char* data = cairo_image_surface_get_data(group);
    const int width = cairo_image_surface_get_width(group), height = cairo_image_surface_get_height(group);
    // The product is taken in double so that a large width times height cannot overflow int. Small
    // groups are left for pixman to touch as it draws.
    if (!data || double(width) * height < double(img::policy::kPixelsForBandedResample)) return;
    img::makePresent(data, std::size_t(cairo_image_surface_get_stride(group)) * std::size_t(height));
}

// The pixel a new surface of this format holds everywhere once the fill is
// painted over all of it (transparent black without one), as cairo paints it.
std::uint32_t startingPixel(cairo_format_t format, bool opaque, const std::optional<Color>& fill) {
    // Without a fill the pixel is zero: transparent in ARGB32, black in RGB24.
    if (!fill) return 0;
    cairo_surface_t* one = cairo_image_surface_create(format, 1, 1);
    cairo_t* cr = cairo_create(one);
    // A new surface is all zero, so on an opaque canvas a translucent fill is mixed with black:
    // white at alpha 0.5 gives mid grey. With an alpha channel, SOURCE stores the fill itself,
    // premultiplied, and keeps its transparency.
    cairo_set_operator(cr, opaque ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_SOURCE);
    setColour(cr, *fill, 1.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(one);
    const std::uint32_t pixel = *reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(one));
    cairo_surface_destroy(one);
    return pixel;
}

}  // namespace

// The surface comes back with its pixels unwritten. The caller has to put `start` into all of them
// before anything draws on the canvas or reads it, as create does below.
std::optional<Context> Context::createUnstarted(Size size, double scale, bool opaque, std::optional<Color> fill,
                                                std::uint32_t& start) {
    const int width = pixelsForPoints(size.width, scale), height = pixelsForPoints(size.height, scale);
    if (width == 0 || height == 0) {
        fnd::log("no drawing context of " + describe(size, scale));
        return std::nullopt;
    }
    // Both limits are needed: 20000 x 20000 passes the side limit but has 400 million pixels, over
    // the 2^28 allowed. 16384 x 16384 is exactly 2^28 and is accepted. The product is in double to
    // avoid int overflow.
    if (width > kMaxSide || height > kMaxSide || double(width) * height > kMaxPixels) {
        fnd::log("drawing context of " + describe(size, scale) + " is too large");
        return std::nullopt;
    }
    const cairo_format_t format = opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    Surface surface = uninitialisedSurface(format, width, height);
    if (!surface) {
        fnd::log("no memory for a drawing context of " + describe(size, scale));
        return std::nullopt;
    }
    // Every pixel starts as the one pixel cairo makes of the fill (or of nothing).
    start = startingPixel(format, opaque, fill);
    // The context takes over the surface's reference here and gives it up in its destructor.
    return Context(surface.release(), size, scale, opaque);
}

std::optional<Context> Context::create(Size size, double scale, bool opaque, std::optional<Color> fill) {
    std::uint32_t first = 0;
    std::optional<Context> context = createUnstarted(size, scale, opaque, std::move(fill), first);
    if (!context) return std::nullopt;
    // Written in bands on the image workers.
    cairo_surface_t* surface = context->surface_;
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface), width = context->pixelWidth();
    inRowBands(0, context->pixelHeight(), width, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
            std::fill(row, row + width, first);
        }
    });
    // The pixels were written behind cairo's back, so it has to be told before it next uses the
    // surface.
    cairo_surface_mark_dirty(surface);
    return context;
}

// Takes over the caller's reference to the surface; cairo_create adds one of its own. The scale
// goes in before any other transform, so that later coordinates are in points, and transform()
// relies on it to divide the scale out again.
Context::Context(cairo_surface_t* surface, Size size, double scale, bool opaque)
    : surface_(surface), cr_(cairo_create(surface)), size_(size), scale_(scale), opaque_(opaque) {
    cairo_scale(cr_, scale, scale);
    cairo_set_line_width(cr_, 1.0);
    cairo_set_miter_limit(cr_, 10.0);
}

std::optional<Context> Context::wrap(cairo_surface_t* surface, double scale) {
    // The type is checked before the format is read, and only 32-bit pixel formats are let
    // through, because the kernels and the row access work on the pixel memory directly.
    const bool image = surface && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                       cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE;
    const cairo_format_t format = image ? cairo_image_surface_get_format(surface) : CAIRO_FORMAT_INVALID;
    // Written as !(scale > 0) so that NaN is refused along with zero and negative scales.
    if ((format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) || !(scale > 0) || !std::isfinite(scale)) {
        fnd::log("no drawing context for that surface");
        return std::nullopt;
    }
    const Size size{cairo_image_surface_get_width(surface) / scale, cairo_image_surface_get_height(surface) / scale};
    // A reference is added for this context, so the caller keeps its own and still has to release
    // it. Both then share the same pixels.
    return Context(cairo_surface_reference(surface), size, scale, format == CAIRO_FORMAT_RGB24);
}

// The source is left with null pointers, which the destructor skips, so the surface and cairo
// context are released once.
Context::Context(Context&& o) noexcept
    : surface_(std::exchange(o.surface_, nullptr)), cr_(std::exchange(o.cr_, nullptr)), size_(o.size_),
      scale_(o.scale_), opaque_(o.opaque_), state_(o.state_), saved_(std::move(o.saved_)),
      drawnBitmaps_(std::move(o.drawnBitmaps_)), deferred_(std::move(o.deferred_)) {}

// Everything is swapped, so what this context held before is released when the other object is
// destroyed, not here. A member added to the class has to be added both here and in the move
// constructor.
Context& Context::operator=(Context&& o) noexcept {
    std::swap(surface_, o.surface_);
    std::swap(cr_, o.cr_);
    std::swap(size_, o.size_);
    std::swap(scale_, o.scale_);
    std::swap(opaque_, o.opaque_);
    std::swap(state_, o.state_);
    std::swap(saved_, o.saved_);
    std::swap(drawnBitmaps_, o.drawnBitmaps_);
    std::swap(deferred_, o.deferred_);
    return *this;
}

Context::~Context() {
    releaseCachedSurfaces(drawnBitmaps_);
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

int Context::pixelWidth() const { return cairo_image_surface_get_width(surface_); }
int Context::pixelHeight() const { return cairo_image_surface_get_height(surface_); }

// Cairo's stack and saved_ must grow and shrink together: cairo keeps the transform, clip, caps,
// joins and dash, while saved_ keeps the colours, alpha, mode and line width.
void Context::saveState() {
    cairo_save(cr_);
    saved_.push_back(state_);
}

void Context::restoreState() {
    if (saved_.empty()) return;  // unbalanced: cairo would flag the context as broken
    cairo_restore(cr_);
    state_ = saved_.back();
    saved_.pop_back();
}

void Context::translate(double dx, double dy) { cairo_translate(cr_, dx, dy); }
void Context::rotate(double radians) { cairo_rotate(cr_, radians); }
void Context::scaleBy(double sx, double sy) {
    if (sx == 0 || sy == 0 || !std::isfinite(sx) || !std::isfinite(sy)) {
        fnd::log("drawing scale " + std::to_string(sx) + " x " + std::to_string(sy) + " ignored");
        return;  // a singular transform would break the cairo context for good
    }
    cairo_scale(cr_, sx, sy);
}

void Context::concat(const AffineTransform& t) {
    const double det = t.a * t.d - t.b * t.c;
    // A map that flattens the plane has determinant 0, such as a=2, b=4, c=1, d=2, where 2*2 - 4*1
    // = 0. Cairo cannot invert it and would stay in an error state, so it is dropped and the
    // earlier transform stands.
    if (det == 0 || !std::isfinite(det) || !std::isfinite(t.tx) || !std::isfinite(t.ty)) {
        fnd::log("singular drawing transform ignored");
        return;
    }
    cairo_matrix_t m = toCairo(t);
    // The new transform acts on coordinates first and the existing one after it, so concatenated
    // transforms nest inside those already set.
    cairo_transform(cr_, &m);
}

AffineTransform Context::transform() const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    // Cairo's matrix ends with the scale set in the constructor, which multiplies all six numbers.
    // At scale 2, translate(10, 0) is held as x0 = 20 and is returned as 10 points.
    return {m.xx / scale_, m.yx / scale_, m.xy / scale_, m.yy / scale_, m.x0 / scale_, m.y0 / scale_};
}

void Context::setFillColor(const Color& colour) { state_.fill = colour; }
void Context::setStrokeColor(const Color& colour) { state_.stroke = colour; }
void Context::setAlpha(double alpha) { state_.alpha = clampAlpha(alpha); }
void Context::setBlendMode(BlendMode mode) { state_.mode = mode; }

void Context::setLineWidth(double width) {
    // An unusable width leaves the previous one in force. Zero is accepted and means a hairline,
    // worked out in applyLineWidth.
    if (std::isfinite(width) && width >= 0) state_.lineWidth = width;
}

void Context::setLineCap(LineCap cap) {
    cairo_set_line_cap(cr_, cap == LineCap::round    ? CAIRO_LINE_CAP_ROUND
                            : cap == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                     : CAIRO_LINE_CAP_BUTT);
}

void Context::setLineJoin(LineJoin join) {
    cairo_set_line_join(cr_, join == LineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                             : join == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                       : CAIRO_LINE_JOIN_MITER);
}

void Context::setMiterLimit(double limit) {
    if (std::isfinite(limit) && limit > 0) cairo_set_miter_limit(cr_, limit);
}

void Context::setLineDash(double phase, std::vector<double> lengths) {
    const bool usable =
        std::all_of(lengths.begin(), lengths.end(), [](double v) { return std::isfinite(v) && v >= 0; }) &&
        std::any_of(lengths.begin(), lengths.end(), [](double v) { return v > 0; });
    // An empty list also ends up here, since any_of finds nothing in it. With no lengths, cairo
    // draws a solid line.
    if (!usable) lengths.clear();  // cairo refuses an all-zero pattern
    cairo_set_dash(cr_, lengths.data(), int(lengths.size()), std::isfinite(phase) ? phase : 0.0);
}

// The hairline depends on the transform in force, so this runs at each stroke and not when the
// width is set. At scale 2 with no other transform, one device pixel is 0.5 points wide.
void Context::applyLineWidth() {
    double width = state_.lineWidth;
    if (width == 0) {  // a hairline: one device pixel in user space
        double dx = 1, dy = 0;
        cairo_device_to_user_distance(cr_, &dx, &dy);
        width = std::hypot(dx, dy);
    }
    cairo_set_line_width(cr_, width);
}

// Paints the source over the current clip with the mode and alpha: the clip
// is the shape, so every mode acts exactly on the shape's area.
template <class SetSource>
void Context::paintClipped(BlendMode mode, double alpha, SetSource&& setSource) {
    // The kernel route applies alpha while painting into the group, so the kernel receives a layer
    // that is already faded.
    if (hasBlendKernel(mode)) {
        composeByHand(mode, [&] {
            setSource();
            cairo_paint_with_alpha(cr_, alpha);
        });
        return;
    }
    // The operator set below stays on the cairo context, so callers wrap this method in a save and
    // restore.
    switch (mode) {
    case BlendMode::clear:  // the result is transparent whatever the source's alpha
        cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr_);
        return;
    case BlendMode::copy:  // the result is the source times alpha, not a mix with the canvas
        // SOURCE painted with alpha would mix the old canvas back in. Clearing first leaves OVER
        // nothing to mix with: opaque red at alpha 0.5 over blue becomes half-transparent red on a
        // canvas with an alpha channel, with no blue left.
        cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr_);
        cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
        break;
    default: cairo_set_operator(cr_, cairoOperator(mode)); break;
    }
    setSource();
    if (alpha >= 1.0) cairo_paint(cr_);
    else cairo_paint_with_alpha(cr_, alpha);
}

// Draws `drawOver` into a transparent group, then lays the group on the
// canvas with the mode's blend kernel, row by row.
template <class DrawOver>
void Context::composeByHand(BlendMode mode, DrawOver&& drawOver) {
    // The group covers the current clip's extent and keeps the clip, so drawing into it is already
    // confined. That matters because the kernel then writes canvas memory directly, where cairo's
    // clip does not apply.
    cairo_push_group_with_content(cr_, CAIRO_CONTENT_COLOR_ALPHA);
    faultInGroup(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    drawOver();
    cairo_pattern_t* group = cairo_pop_group(cr_);
    cairo_surface_t* source = nullptr;
    if (cairo_pattern_get_surface(group, &source) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_get_type(source) == CAIRO_SURFACE_TYPE_IMAGE) {
        // Both surfaces are flushed so that any drawing cairo still holds has reached the memory
        // about to be read and written.
        cairo_surface_flush(source);
        cairo_surface_flush(surface_);
        double offsetX = 0, offsetY = 0;  // the group starts at the clip's corner
        cairo_surface_get_device_offset(source, &offsetX, &offsetY);
        // A group whose clip starts at pixel (30, 40) has the device offset (-30, -40), so left is
        // 30 and top is 40: its first pixel lies over that canvas pixel.
        const int left = int(std::lround(-offsetX)), top = int(std::lround(-offsetY));
        const int width = cairo_image_surface_get_width(source), height = cairo_image_surface_get_height(source);
        const int sourceStride = cairo_image_surface_get_stride(source),
                  stride = cairo_image_surface_get_stride(surface_);
        const unsigned char* from = cairo_image_surface_get_data(source);
        unsigned char* to = cairo_image_surface_get_data(surface_);
        // The rows are limited to where group and canvas overlap. If they do not meet, x1 or y1
        // falls below its start, which is why the dirty rectangle's sides are held at zero or
        // more.
        const int x0 = std::max(0, left), y0 = std::max(0, top);
        const int x1 = std::min(pixelWidth(), left + width), y1 = std::min(pixelHeight(), top + height);
        blendRows(mode, {from, sourceStride, left, top, to, stride, x0, y0, x1, y1}, opaque_);
        cairo_surface_mark_dirty_rectangle(surface_, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    }
    cairo_pattern_destroy(group);
}

// For modes cairo cannot draw straight through a stroke or glyphs: the whole
// clip is composed in a copy of the canvas, which then replaces the canvas
// only where the shape covers it (cairo's SOURCE mixes by coverage).
template <class SetSource, class Shape>
void Context::paintThroughShape(BlendMode mode, double alpha, SetSource&& setSource, Shape&& shape) {
    cairo_push_group_with_content(cr_, opaque_ ? CAIRO_CONTENT_COLOR : CAIRO_CONTENT_COLOR_ALPHA);
    cairo_save(cr_);
    // The canvas is copied pixel for pixel, so the user transform must not apply to it. The save
    // and restore around the copy bring the transform back for the source and the shape.
    cairo_identity_matrix(cr_);
    cairo_set_source_surface(cr_, surface_, 0, 0);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr_);
    cairo_restore(cr_);
    cairo_save(cr_);
    paintClipped(mode, alpha, setSource);
    cairo_restore(cr_);
    cairo_pattern_t* composed = cairo_pop_group(cr_);
    cairo_save(cr_);
    cairo_set_source(cr_, composed);
    // An edge pixel covered by a quarter becomes a quarter of the composed pixel and three
    // quarters of the old canvas, so antialiased edges stay smooth even in modes that erase.
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    shape();
    cairo_restore(cr_);
    cairo_pattern_destroy(composed);
}

// All the fills come through here with the mode and alpha passed in, so fillRect can override the
// mode without touching state_.
void Context::fillWith(const Path& path, FillRule rule, const Color& colour, BlendMode mode, double alpha) {
    finishDeferredWork();
    cairo_save(cr_);
    path.addTo(cr_);
    cairo_set_fill_rule(cr_, rule == FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    if (drawsDirectly(mode)) {
        cairo_set_operator(cr_, cairoOperator(mode));
        setColour(cr_, colour, alpha);
        cairo_fill(cr_);
    } else {
        // The path becomes the clip, which confines the modes that act on a whole area. The colour
        // below is set at full alpha because paintClipped applies the alpha itself.
        cairo_clip(cr_);
        paintClipped(mode, alpha, [&] { setColour(cr_, colour, 1.0); });
    }
    cairo_restore(cr_);
}

void Context::fill(const Path& path, FillRule rule) { fillWith(path, rule, state_.fill, state_.mode, state_.alpha); }

void Context::stroke(const Path& path) {
    finishDeferredWork();
    cairo_save(cr_);
    // Done inside the save, so a hairline's computed width does not outlast this stroke.
    applyLineWidth();
    if (drawsDirectly(state_.mode)) {
        path.addTo(cr_);
        cairo_set_operator(cr_, cairoOperator(state_.mode));
        setColour(cr_, state_.stroke, state_.alpha);
        cairo_stroke(cr_);
    } else if (hasBlendKernel(state_.mode)) {
        // The alpha goes into the stroke colour here, as composeByHand does not apply one. The
        // branch below differs: paintThroughShape takes the alpha, so its colour is set with 1.0.
        composeByHand(state_.mode, [&] {
            path.addTo(cr_);
            setColour(cr_, state_.stroke, state_.alpha);
            cairo_stroke(cr_);
        });
    } else {
        paintThroughShape(
            state_.mode, state_.alpha, [&] { setColour(cr_, state_.stroke, 1.0); },
            [&] {
                path.addTo(cr_);
                cairo_stroke(cr_);
            });
    }
    cairo_restore(cr_);
}

void Context::fillRect(const Rect& rect) { fill(Path::rect(rect)); }
void Context::strokeRect(const Rect& rect) { stroke(Path::rect(rect)); }
void Context::fillEllipse(const Rect& rect) { fill(Path::ellipse(rect)); }
void Context::strokeEllipse(const Rect& rect) { stroke(Path::ellipse(rect)); }

void Context::fillRect(const Rect& rect, const Color& colour, BlendMode mode) {
    // Colour and mode come from the arguments, but the alpha is still the context's own and
    // multiplies the colour's.
    fillWith(Path::rect(rect), FillRule::nonZero, colour, mode, state_.alpha);
}

// The context's mode and alpha play no part. Cleared pixels become transparent, or black on an
// opaque canvas, and a rect with fractional edges clears its border pixels only in part.
void Context::clearRect(const Rect& rect) {
    finishDeferredWork();
    cairo_save(cr_);
    cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

// Clips only ever narrow: each is intersected with the one before, and restoreState is the way
// back to a wider one.
void Context::clip(const Path& path, FillRule rule) {
    path.addTo(cr_);
    cairo_set_fill_rule(cr_, rule == FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr_);
}

void Context::clipToRect(const Rect& rect) {
    // Any path left on the context is dropped first, or it would become part of the clip.
    cairo_new_path(cr_);
    cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(cr_);
}

// A pattern that lays the displayed picture over the rect, edges clamped so
// that a stretched picture does not fade out at its borders.
Surface Context::storedSurface(const img::Image& image) {
    Surface surface = cachedSurface(image, false);
    // Each bitmap is noted once however often it is drawn. The notes tell releaseDrawnSurfaces and
    // the destructor which cached surfaces to let go.
    if (surface && std::find(drawnBitmaps_.begin(), drawnBitmaps_.end(), image.bitmap().get()) == drawnBitmaps_.end())
        drawnBitmaps_.push_back(image.bitmap().get());
    return surface;
}

void Context::releaseDrawnSurfaces() {
    releaseCachedSurfaces(drawnBitmaps_);
    drawnBitmaps_.clear();
}

// The caller owns the pattern and must destroy it; null means no surface could be had. The pattern
// holds its own reference to the cairo surface, so the local one may go out of scope.
cairo_pattern_t* Context::imagePattern(const img::Image& image, const Rect& rect) {
    Surface surface = storedSurface(image);
    if (!surface) return nullptr;
    return patternFor(surface.get(), image, rect);
}

// The rect's width and height must not be zero, as both are divided by; drawImage turns such rects
// away beforehand.
cairo_pattern_t* Context::patternFor(cairo_surface_t* surface, const img::Image& image, const Rect& rect) const {
    const double storedW = image.pixelWidth(), storedH = image.pixelHeight();
    const bool swap = img::swapsAxes(image.orientation());
    const double shownW = swap ? storedH : storedW, shownH = swap ? storedW : storedH;
    // User space -> displayed pixels -> stored pixels.
    const double sx = shownW / rect.width(), sy = shownH / rect.height();
    const img::OrientationMap o = img::displayedToStored(image.orientation(), storedW, storedH);
    // The matrix runs from user space to the picture, as cairo patterns expect. With no turn, a
    // picture 200 pixels wide in a rect at x = 10, 50 wide, has sx = 4 and a shift of -40, so x =
    // 10 maps to 0 and x = 60 to 200.
    cairo_matrix_t m = {o.a * sx,
                        o.b * sx,
                        o.c * sy,
                        o.d * sy,
                        o.tx - o.a * sx * rect.x() - o.c * sy * rect.y(),
                        o.ty - o.b * sx * rect.x() - o.d * sy * rect.y()};
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // Device pixels -> stored pixels decides whether any resampling happens.
    cairo_matrix_t device;
    cairo_get_matrix(cr_, &device);
    cairo_matrix_invert(&device);
    cairo_matrix_t deviceToStored;
    // cairo_matrix_multiply applies its first matrix first: device to user, then user to stored
    // pixels.
    cairo_matrix_multiply(&deviceToStored, &device, &m);
    cairo_pattern_set_filter(pattern, isPixelExact(deviceToStored) ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    return pattern;
}

// A resampled normal draw goes to the workers in bands (the same bytes).
bool Context::paintsInBands(cairo_pattern_t* pattern, const Rect& rect, double alpha) {
    cairo_surface_t* source = nullptr;
    // Pixel-exact patterns carry the nearest filter and are declined here. On false the caller has
    // to paint the pattern itself.
    if (cairo_pattern_get_filter(pattern) != CAIRO_FILTER_GOOD ||
        cairo_pattern_get_surface(pattern, &source) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_matrix_t matrix;
    cairo_pattern_get_matrix(pattern, &matrix);
    return paintImageInBands(cr_, source, matrix, rect, alpha);
}

void Context::drawImage(const img::Image& image, const Rect& rect) {
    drawImage(image, rect, state_.mode, state_.alpha);
}

void Context::drawImage(const img::Image& image, const Rect& rect, BlendMode mode, double alpha) {
    alpha = clampAlpha(alpha);
    if (!image.hasBitmap()) {
        fnd::log("no bitmap to draw");
        return;
    }
    const bool drawable = std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
                          std::isfinite(rect.height()) && rect.width() != 0 && rect.height() != 0;
    if (!drawable) return;  // nothing to cover
    cairo_pattern_t* pattern = imagePattern(image, rect);
    if (!pattern) return;
    // Left until the picture is known to be drawable, so a draw that returns early does not force
    // the queued work out.
    finishDeferredWork();
    if (mode == BlendMode::normal && paintsInBands(pattern, rect, alpha)) {
        cairo_pattern_destroy(pattern);
        return;
    }
    cairo_save(cr_);
    // The pattern's edges are extended without end, so without this clip a plain paint would smear
    // the border pixels over the rest of the canvas.
    clipToRect(rect);
    if (hasBlendKernel(mode)) {
        // The layer the kernel blends is itself sampled in bands where it can be.
        composeByHand(mode, [&] {
            cairo_save(cr_);
            cairo_reset_clip(cr_);  // the group's surface is the rect's pixels within the clip
            const bool banded = paintsInBands(pattern, rect, alpha);
            cairo_restore(cr_);
            if (banded) return;
            // The rect's clip is in force again after the restore, so this paint stays within the
            // rect.
            cairo_set_source(cr_, pattern);
            cairo_paint_with_alpha(cr_, alpha);
        });
    } else {
        paintClipped(mode, alpha, [&] { cairo_set_source(cr_, pattern); });
    }
    cairo_restore(cr_);
    cairo_pattern_destroy(pattern);
}

void Context::drawText(const std::vector<TextRun>& runs, const Rect& rect, const Paragraph& paragraph) {
    TextLock lock(textMutex());
    PangoLayout* layout = pango_layout_new(textContext());
    fillLayout(layout, runs, paragraph, rect.width(), rect.height());
    // Unbroken lines align within the rect by hand (pango aligns within its own width).
    double x = rect.x();
    // A negative width is pango's sign that none was set. For text 60 wide in a rect of 100, the
    // slack is 40: centred text moves by 20, right-aligned by 40. Text wider than the rect has
    // negative slack and is cut by the clip below.
    if (pango_layout_get_width(layout) < 0) {
        const double slack = rect.width() - layoutSize(layout).width;
        if (paragraph.alignment == TextAlignment::center) x += slack / 2;
        else if (paragraph.alignment == TextAlignment::right) x += slack;
    }
    cairo_save(cr_);
    clipToRect(rect);
    drawLayout(layout, {x, rect.y()});
    cairo_restore(cr_);
    g_object_unref(layout);
}

void Context::drawLayout(PangoLayout* layout, Point origin) {
    // drawText already holds this lock when it calls here, so the mutex has to let one thread take
    // it more than once.
    TextLock lock(textMutex());
    finishDeferredWork();
    const BlendMode mode = state_.mode;
    const double alpha = state_.alpha;
    auto showText = [&] {
        cairo_move_to(cr_, origin.x, origin.y);
        pango_cairo_show_layout(cr_, layout);
    };
    cairo_save(cr_);
    if (mode == BlendMode::normal && alpha >= 1.0) {
        showText();
    } else if (hasBlendKernel(mode)) {
        composeByHand(mode, [&] {
            // The text is drawn whole in its own group and then faded once, because the layout
            // brings its own colours and overlapping glyphs would show through each other if faded
            // singly.
            cairo_push_group(cr_);
            showText();
            cairo_pop_group_to_source(cr_);
            cairo_paint_with_alpha(cr_, alpha);
        });
    } else if (drawsDirectly(mode)) {
        cairo_push_group(cr_);
        showText();
        cairo_pop_group_to_source(cr_);
        cairo_set_operator(cr_, cairoOperator(mode));
        cairo_paint_with_alpha(cr_, alpha);
    } else {
        cairo_push_group(cr_);
        showText();
        cairo_pattern_t* glyphs = cairo_pop_group(cr_);
        // The glyph picture supplies the colours and the outlines supply the coverage, so an area
        // mode changes the canvas only under the letters and not across the whole clip.
        paintThroughShape(
            mode, alpha, [&] { cairo_set_source(cr_, glyphs); },
            [&] {
                cairo_move_to(cr_, origin.x, origin.y);
                pango_cairo_layout_path(cr_, layout);
                cairo_fill(cr_);
            });
        cairo_pattern_destroy(glyphs);
    }
    cairo_restore(cr_);
}

void Context::drawText(std::string_view text, const Rect& rect, const Font& font, const Color& colour,
                       const Paragraph& paragraph) {
    drawText({TextRun{std::string(text), font, colour}}, rect, paragraph);
}

img::Image Context::makeImage() const {
    // Queued layers are not in the surface until this has run, so a copy taken earlier would lack
    // them.
    finishDeferredWork();
    return imageFromSurface(surface_, scale_);
}

}  // namespace cg
