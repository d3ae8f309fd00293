#include "platform/graphics/CanvasCompositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "platform/graphics/BlendKernels.h"
#include "platform/graphics/CairoOpacity.h"
#include "platform/graphics/PixelMath.h"
#include "platform/graphics/RowBands.h"
#include "platform/image/SchedulingPolicy.h"

namespace cg {
namespace {

bool isWhole(double v) { return std::abs(v - std::round(v)) < 1e-6; }

// The clip's rectangles, in user space, when every one lies on whole device
// pixels under `m`; null otherwise.
using ClipRectangles = std::unique_ptr<cairo_rectangle_list_t, decltype(&cairo_rectangle_list_destroy)>;
ClipRectangles wholePixelClip(cairo_t* cr, const cairo_matrix_t& m) {
    ClipRectangles clips(cairo_copy_clip_rectangle_list(cr), &cairo_rectangle_list_destroy);
    bool whole = clips->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; whole && i < clips->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clips->rectangles[i];
        whole = isWhole(m.xx * r.x + m.x0) && isWhole(m.yy * r.y + m.y0) && isWhole(m.xx * r.width) &&
                isWhole(m.yy * r.height);
    }
    if (!whole) clips.reset();
    return clips;
}

bool drawable(const img::Image& image, const Rect& rect) {
    return image.hasBitmap() && std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height()) && rect.width() != 0 && rect.height() != 0;
}

// The most layers a canvas holds back: what is held is counted over them at
// every draw, so a run of tiny pictures must not make that count long.
constexpr std::size_t kMostQueuedLayers = 1024;

}  // namespace

// The most a canvas holds back that nothing else holds (LayerQueue::
// pixelsHeldAlone), a quarter of its own pixels: a column or two of a grid's
// cells, so that the workers share out rows of many cells at once, but no
// larger picture let go (that is laid before the next draw).
double CanvasCompositor::mostPixelsHeldBack() const {
    return double(context_.pixelWidth()) * context_.pixelHeight() / 4;
}

std::optional<CanvasCompositor> CanvasCompositor::create(Size size, double scale, bool opaque,
                                                         std::optional<Color> fill) {
    // The pixels start as the first pass of the queue writes them: laid with
    // the first layers, or alone before anything else draws.
    std::uint32_t start = 0;
    auto context = Context::createUnstarted(size, scale, opaque, std::move(fill), start);
    if (!context) return std::nullopt;
    CanvasCompositor canvas(std::move(*context));
    canvas.queue_->startWith(start);
    canvas.context_.deferUntilNextUse(
        [queue = canvas.queue_, target = cairo_get_target(canvas.context_.cairoState())] { queue->layOn(target); });
    return canvas;
}

// The common layer of a canvas: an upright image drawn pixel for pixel under
// a clip of whole pixels. Queued, with no intermediate surface; false when
// the draw is not of that kind.
bool CanvasCompositor::blendImageDirectly(const img::Image& image, const Rect& rect, BlendMode mode, double alpha,
                                          bool evenSmall) {
    cairo_t* const cr = context_.cairoState();
    if (image.orientation() != img::Orientation::Up) return false;
    if (mode == BlendMode::normal && !evenSmall &&
        double(image.pixelWidth()) * image.pixelHeight() < double(img::policy::kPixelsForBandedNormalPaint))
        return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return false;
    const double left = m.xx * rect.x() + m.x0, top = m.yy * rect.y() + m.y0;
    if (!isWhole(left) || !isWhole(top) || std::abs(m.xx * rect.width() - image.pixelWidth()) > 1e-6 ||
        std::abs(m.yy * rect.height() - image.pixelHeight()) > 1e-6)
        return false;
    const std::shared_ptr<const img::Bitmap>& bitmap = image.bitmap();
    if (!bitmap || bitmap->rgba.size() != std::size_t(bitmap->width) * bitmap->height * 4) return false;
    const ClipRectangles clips = wholePixelClip(cr, m);
    if (!clips) return false;
    // Pictures their drawers have let go of are laid before they pile up.
    if (queue_->size() >= kMostQueuedLayers || queue_->pixelsHeldAlone() > mostPixelsHeldBack())
        context_.finishDeferredWork();
    if (queue_->empty())
        context_.deferUntilNextUse([queue = queue_, target = cairo_get_target(cr)] { queue->layOn(target); });
    const int imageX = int(std::lround(left)), imageY = int(std::lround(top));
    for (int i = 0; i < clips->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clips->rectangles[i];
        const int x0 = std::max({0, imageX, int(std::lround(m.xx * r.x + m.x0))});
        const int y0 = std::max({0, imageY, int(std::lround(m.yy * r.y + m.y0))});
        const int x1 = std::min(
            {context_.pixelWidth(), imageX + image.pixelWidth(), int(std::lround(m.xx * (r.x + r.width) + m.x0))});
        const int y1 = std::min(
            {context_.pixelHeight(), imageY + image.pixelHeight(), int(std::lround(m.yy * (r.y + r.height) + m.y0))});
        if (x1 <= x0 || y1 <= y0) continue;
        queue_->add({bitmap, imageX, imageY, x0, y0, x1, y1, mode, alpha});
    }
    return true;
}

// A normal fill of a rect of whole pixels under a clip of whole pixels,
// queued; false for any other.
bool CanvasCompositor::fillDirectly(const Rect& rect, const Color& colour) {
    cairo_t* const cr = context_.cairoState();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return false;
    const double left = m.xx * rect.x() + m.x0, top = m.yy * rect.y() + m.y0;
    const double right = m.xx * (rect.x() + rect.width()) + m.x0, bottom = m.yy * (rect.y() + rect.height()) + m.y0;
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom) ||
        !isWhole(left) || !isWhole(top) || !isWhole(right) || !isWhole(bottom) || right <= left || bottom <= top)
        return false;
    const ClipRectangles clips = wholePixelClip(cr, m);
    if (!clips) return false;
    if (queue_->size() >= kMostQueuedLayers) context_.finishDeferredWork();
    if (queue_->empty())
        context_.deferUntilNextUse([queue = queue_, target = cairo_get_target(cr)] { queue->layOn(target); });
    for (int i = 0; i < clips->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clips->rectangles[i];
        const int x0 = std::max({0, int(std::lround(left)), int(std::lround(m.xx * r.x + m.x0))});
        const int y0 = std::max({0, int(std::lround(top)), int(std::lround(m.yy * r.y + m.y0))});
        const int x1 =
            std::min({context_.pixelWidth(), int(std::lround(right)), int(std::lround(m.xx * (r.x + r.width) + m.x0))});
        const int y1 = std::min(
            {context_.pixelHeight(), int(std::lround(bottom)), int(std::lround(m.yy * (r.y + r.height) + m.y0))});
        if (x1 <= x0 || y1 <= y0) continue;
        QueuedLayer layer;
        layer.x0 = x0, layer.y0 = y0, layer.x1 = x1, layer.y1 = y1;
        layer.fill = true;
        layer.red = colour.r, layer.green = colour.g, layer.blue = colour.b;
        layer.opacityOfFill = colour.a * context_.alpha();
        queue_->add(std::move(layer));
    }
    return true;
}

void CanvasCompositor::fillRect(const Rect& rect, const Color& colour, BlendMode mode) {
    if (mode == BlendMode::normal && fillDirectly(rect, colour)) return;
    context_.fillRect(rect, colour, mode);
}

// A stretched draw over at most mostPixels, unrotated and unmirrored, under
// a clip of whole pixels: the whole device pixels its rect touches and the
// clip's rectangles (to know the same draw again). Nothing for any other draw.
std::optional<CanvasCompositor::Placement> CanvasCompositor::placement(const Rect& rect, double mostPixels) const {
    cairo_t* const cr = context_.cairoState();
    Placement p;
    cairo_get_matrix(cr, &p.matrix);
    const cairo_matrix_t& m = p.matrix;
    const double ax = m.xx * rect.x() + m.x0, ay = m.yy * rect.y() + m.y0;
    const double bx = m.xx * (rect.x() + rect.width()) + m.x0, by = m.yy * (rect.y() + rect.height()) + m.y0;
    p.left = std::floor(std::min(ax, bx)), p.top = std::floor(std::min(ay, by));
    p.right = std::ceil(std::max(ax, bx)), p.bottom = std::ceil(std::max(ay, by));
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0 || !((p.right - p.left) * (p.bottom - p.top) <= mostPixels))
        return std::nullopt;
    const ClipRectangles clips = wholePixelClip(cr, m);
    if (!clips) return std::nullopt;
    for (int i = 0; i < clips->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clips->rectangles[i];
        p.clip.insert(p.clip.end(), {r.x, r.y, r.width, r.height});
    }
    return p;
}

// Within the placement's pixels the samples (a clip of whole pixels: the same
// extents, so the same sampling) and the rect's coverage, made in groups of
// the context: nothing is drawn on the canvas, nor work held back done.
std::shared_ptr<ResampledPixels> CanvasCompositor::sampled(const img::Image& image, const Rect& rect,
                                                           const Placement& p) {
    cairo_t* const cr = context_.cairoState();
    cairo_pattern_t* pattern = context_.imagePattern(image, rect);
    if (!pattern) return nullptr;
    auto group = [&](auto&& clipTo, auto&& setSource) {
        cairo_save(cr);
        clipTo();
        cairo_push_group_with_content(cr, CAIRO_CONTENT_COLOR_ALPHA);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        setSource();
        cairo_paint(cr);
        cairo_pattern_t* made = cairo_pop_group(cr);
        cairo_restore(cr);
        cairo_surface_t* surface = nullptr;
        Surface kept;
        if (cairo_pattern_get_surface(made, &surface) == CAIRO_STATUS_SUCCESS &&
            cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE)
            kept.reset(cairo_surface_reference(surface));
        cairo_pattern_destroy(made);
        if (kept) cairo_surface_flush(kept.get());
        return kept;
    };
    Surface samples = group(
        [&] {
            cairo_identity_matrix(cr);
            cairo_new_path(cr);
            cairo_rectangle(cr, p.left, p.top, p.right - p.left, p.bottom - p.top);
            cairo_clip(cr);
            cairo_set_matrix(cr, &p.matrix);
        },
        [&] { cairo_set_source(cr, pattern); });
    Surface coverage = group([&] { context_.clipToRect(rect); }, [&] { cairo_set_source_rgba(cr, 1, 1, 1, 1); });
    cairo_pattern_destroy(pattern);
    if (!samples || !coverage) return nullptr;
    double sx = 0, sy = 0, cx = 0, cy = 0;
    cairo_surface_get_device_offset(samples.get(), &sx, &sy);
    cairo_surface_get_device_offset(coverage.get(), &cx, &cy);
    if (sx != cx || sy != cy ||
        cairo_image_surface_get_width(samples.get()) != cairo_image_surface_get_width(coverage.get()) ||
        cairo_image_surface_get_height(samples.get()) != cairo_image_surface_get_height(coverage.get()))
        return nullptr;
    auto pixels = std::make_shared<ResampledPixels>();
    pixels->samples = std::move(samples);
    pixels->coverage = std::move(coverage);
    pixels->left = int(std::lround(-sx));
    pixels->top = int(std::lround(-sy));
    return pixels;
}

// The samples and coverage sampled() makes, to be made later on a worker:
// each in a surface of its own over the same pixels (x0 ... x1 - 1, y0 ...
// y1 - 1), placed as the group's is, with the same transform, clip and
// pattern, from a surface of its own over the picture's pixels (cairo sets
// a source's sampling on the surface's pixman image, so threads share no
// surface). Nothing for a picture whose surface is not plain ARGB32 pixels.
std::shared_ptr<ResampledPixels> CanvasCompositor::samplesToMake(const img::Image& image, const Rect& rect,
                                                                 const Placement& p, int x0, int y0, int x1, int y1) {
    cairo_pattern_t* pattern = context_.imagePattern(image, rect);
    if (!pattern) return nullptr;
    cairo_surface_t* picture = nullptr;
    double offsetX = 0, offsetY = 0, scaleX = 1, scaleY = 1;
    if (cairo_pattern_get_surface(pattern, &picture) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32) {
        cairo_pattern_destroy(pattern);
        return nullptr;
    }
    cairo_surface_get_device_offset(picture, &offsetX, &offsetY);
    cairo_surface_get_device_scale(picture, &scaleX, &scaleY);
    if (offsetX != 0 || offsetY != 0 || scaleX != 1 || scaleY != 1) {
        cairo_pattern_destroy(pattern);
        return nullptr;
    }
    cairo_surface_flush(picture);
    struct Sampling {
        Surface picture;
        cairo_matrix_t patternMatrix, matrix;
        cairo_filter_t filter;
        cairo_extend_t extend;
        Rect rect;
        double left, top, right, bottom;
        int x0, y0, x1, y1;

        // Paints the samples (from `own`, the picture's pixels in a surface
        // of this thread's) or the coverage onto `surface`, whose first row
        // is canvas row `firstRow` and first column x0.
        bool paint(cairo_surface_t* surface, int firstRow, cairo_surface_t* own) const {
            cairo_surface_set_device_offset(surface, -x0, -firstRow);
            cairo_t* cr = cairo_create(surface);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            if (own) {
                cairo_rectangle(cr, left, top, right - left, bottom - top);
                cairo_clip(cr);
                cairo_set_matrix(cr, &matrix);
                cairo_pattern_t* source = cairo_pattern_create_for_surface(own);
                cairo_pattern_set_matrix(source, &patternMatrix);
                cairo_pattern_set_extend(source, extend);
                cairo_pattern_set_filter(source, filter);
                cairo_set_source(cr, source);
                cairo_pattern_destroy(source);
            } else {
                cairo_set_matrix(cr, &matrix);
                cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
                cairo_clip(cr);
                cairo_set_source_rgba(cr, 1, 1, 1, 1);
            }
            cairo_paint(cr);
            const bool good = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
            cairo_destroy(cr);
            cairo_surface_flush(surface);
            return good;
        }
    };
    auto sampling = std::make_shared<Sampling>();
    sampling->picture.reset(cairo_surface_reference(picture));
    cairo_pattern_get_matrix(pattern, &sampling->patternMatrix);
    sampling->filter = cairo_pattern_get_filter(pattern);
    sampling->extend = cairo_pattern_get_extend(pattern);
    cairo_pattern_destroy(pattern);
    sampling->matrix = p.matrix;
    sampling->rect = rect;
    sampling->left = p.left, sampling->top = p.top, sampling->right = p.right, sampling->bottom = p.bottom;
    sampling->x0 = x0, sampling->y0 = y0, sampling->x1 = x1, sampling->y1 = y1;
    auto pixels = std::make_shared<ResampledPixels>();
    pixels->left = x0;
    pixels->top = y0;
    pixels->pictureHeld = double(cairo_image_surface_get_width(picture)) * cairo_image_surface_get_height(picture);
    // A large picture's samples are made by the queue in bands of rows, as a
    // stretch's are (the same sampling as cairo's), and its coverage with
    // them: each band's white through the rect, cairo's coverage of each of
    // its pixels.
    if (double(x1 - x0) * (y1 - y0) >= double(img::policy::kPixelsForBandedResample) &&
        sampling->filter == CAIRO_FILTER_GOOD && sampling->extend == CAIRO_EXTEND_PAD)
        if (std::shared_ptr<const StretchSamples> stretch = StretchSamples::of(
                context_.cairoState(), picture, sampling->patternMatrix, rect, /*inGroup=*/true, /*anyRect=*/true)) {
            const cairo_rectangle_int_t& box = stretch->box();
            if (box.x == x0 && box.y == y0 && box.width == x1 - x0 && box.height == y1 - y0) {
                pixels->stretch = std::move(stretch);
                pixels->width = x1 - x0, pixels->height = y1 - y0;
                pixels->coverRows = [sampling](unsigned char* rows, int stride, int first, int end) {
                    const Sampling& s = *sampling;
                    Surface band(cairo_image_surface_create_for_data(rows, CAIRO_FORMAT_ARGB32, s.x1 - s.x0,
                                                                     end - first, stride));
                    return cairo_surface_status(band.get()) == CAIRO_STATUS_SUCCESS &&
                           s.paint(band.get(), s.y0 + first, nullptr);
                };
            }
        }
    pixels->make = [sampling](ResampledPixels& made) {
        const Sampling& s = *sampling;
        cairo_surface_t* from = s.picture.get();
        Surface own(cairo_image_surface_create_for_data(
            cairo_image_surface_get_data(from), CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(from),
            cairo_image_surface_get_height(from), cairo_image_surface_get_stride(from)));
        auto paint = [&](bool samples) {
            Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s.x1 - s.x0, s.y1 - s.y0));
            if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return Surface();
            return s.paint(surface.get(), s.y0, samples ? own.get() : nullptr) ? std::move(surface) : Surface();
        };
        if (cairo_surface_status(own.get()) != CAIRO_STATUS_SUCCESS) return;
        made.samples = paint(true);
        made.coverage = paint(false);
    };
    return pixels;
}

// Recipes draw one stretched image into the same place several times over,
// in several modes and alphas (the cells of a grid): the second and later
// draws reuse its samples instead of resampling it. The layer cairo would
// compose is then worked out from them: inside the rect the samples scaled by
// the alpha, as cairo's solid mask does; at the rect's edges by the coverage
// times the alpha, rounded as cairo's span renderer does. The same bytes.
bool CanvasCompositor::blendResampledAgain(const img::Image& image, const Rect& rect, BlendMode mode, double alpha) {
    cairo_surface_t* const target = context_.cairoSurface();
    ResampledLayer& last = lastLayer_;
    std::optional<Placement> p = placement(rect, double(img::policy::kLargestKeptLayerPixels));
    if (!p) {
        last.bitmap.reset();  // nor is a large picture held on to
        last.pixels.reset();
        return false;
    }
    const bool again = last.bitmap == image.bitmap() && last.orientation == image.orientation() && last.rect == rect &&
                       std::memcmp(&last.matrix, &p->matrix, sizeof p->matrix) == 0 && last.clip == p->clip;
    if (!again) {
        // Remembered, not kept: a layer drawn once costs nothing more.
        last.bitmap = image.bitmap();
        last.orientation = image.orientation();
        last.rect = rect;
        last.matrix = p->matrix;
        last.clip = std::move(p->clip);
        last.pixels.reset();
        return false;
    }
    if (!last.pixels) {
        last.pixels = sampled(image, rect, *p);
        if (!last.pixels) return false;
    }
    const std::uint32_t a8 = cairoOpacity(alpha);
    cairo_surface_t* samples = last.pixels->samples.get();
    cairo_surface_t* coverage = last.pixels->coverage.get();
    const int width = cairo_image_surface_get_width(samples), height = cairo_image_surface_get_height(samples);
    const int stride = cairo_image_surface_get_stride(samples),
              coverageStride = cairo_image_surface_get_stride(coverage);
    scratch_.resize(std::size_t(width) * height);
    const unsigned char* from = cairo_image_surface_get_data(samples);
    const unsigned char* covered = cairo_image_surface_get_data(coverage);
    for (int y = 0; y < height; ++y)
        maskByCoverage(reinterpret_cast<const std::uint32_t*>(from + std::size_t(y) * stride),
                       reinterpret_cast<const std::uint32_t*>(covered + std::size_t(y) * coverageStride),
                       &scratch_[std::size_t(y) * width], std::size_t(width), a8);
    const int left = last.pixels->left, top = last.pixels->top;
    cairo_surface_flush(target);
    const int x0 = std::max(0, left), y0 = std::max(0, top);
    const int x1 = std::min(context_.pixelWidth(), left + width), y1 = std::min(context_.pixelHeight(), top + height);
    blendRows(mode,
              {reinterpret_cast<const unsigned char*>(scratch_.data()), width * 4, left, top,
               cairo_image_surface_get_data(target), cairo_image_surface_get_stride(target), x0, y0, x1, y1},
              context_.isOpaque());
    cairo_surface_mark_dirty_rectangle(target, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    return true;
}

// A large stretch, normal or in a mode with a kernel, through a rect of
// whole pixels: queued, to be sampled a few rows at a time where it is laid,
// as the context's draw samples it (a blend's into a group of its own).
// False for any other.
bool CanvasCompositor::queueStretch(const img::Image& image, const Rect& rect, BlendMode mode, double alpha) {
    // Its work is at most the larger of the pixels it covers and those it
    // reads: a small draw is left to the context before any pattern is made.
    double w = rect.width(), h = rect.height();
    cairo_user_to_device_distance(context_.cairoState(), &w, &h);
    if (std::max(std::abs(w * h), double(image.pixelWidth()) * image.pixelHeight()) <
        double(img::policy::kPixelsForBandedResample))
        return false;
    cairo_pattern_t* pattern = context_.imagePattern(image, rect);
    if (!pattern) return false;
    cairo_surface_t* source = nullptr;
    std::shared_ptr<const StretchSamples> stretch;
    if (cairo_pattern_get_filter(pattern) == CAIRO_FILTER_GOOD &&
        cairo_pattern_get_extend(pattern) == CAIRO_EXTEND_PAD &&
        cairo_pattern_get_surface(pattern, &source) == CAIRO_STATUS_SUCCESS) {
        cairo_matrix_t matrix;
        cairo_pattern_get_matrix(pattern, &matrix);
        stretch = StretchSamples::of(context_.cairoState(), source, matrix, rect, mode != BlendMode::normal);
    }
    cairo_pattern_destroy(pattern);
    const std::uint32_t opacity = alpha >= 1.0 ? 255 : cairoOpacity(alpha);
    if (!stretch || opacity == 0) return false;
    if (queue_->size() >= kMostQueuedLayers || queue_->pixelsHeldAlone() > mostPixelsHeldBack())
        context_.finishDeferredWork();
    if (queue_->empty())
        context_.deferUntilNextUse(
            [queue = queue_, target = cairo_get_target(context_.cairoState())] { queue->layOn(target); });
    const cairo_rectangle_int_t& box = stretch->box();
    QueuedLayer layer;
    layer.x0 = box.x, layer.y0 = box.y, layer.x1 = box.x + box.width, layer.y1 = box.y + box.height;
    layer.mode = mode;
    layer.stretch = std::move(stretch);
    if (mode == BlendMode::normal) layer.alpha = alpha;
    else layer.opacity = opacity;
    queue_->add(std::move(layer));
    return true;
}

void CanvasCompositor::drawImage(const img::Image& image, const Rect& rect, BlendMode mode, double alpha) {
    alpha = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
    if (drawable(image, rect)) {
        if ((hasBlendKernel(mode) || mode == BlendMode::normal) && blendImageDirectly(image, rect, mode, alpha)) return;
        if ((hasBlendKernel(mode) || mode == BlendMode::normal) && queueStretch(image, rect, mode, alpha)) return;
        if (hasBlendKernel(mode) && blendResampledAgain(image, rect, mode, alpha)) return;
    }
    context_.drawImage(image, rect, mode, alpha);
}

// Queued whatever its size: laid with the cells drawn before and after it.
void CanvasCompositor::drawCellImage(const img::Image& image, const Rect& rect, BlendMode mode, double alpha) {
    const double clamped = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
    if (drawable(image, rect) && (hasBlendKernel(mode) || mode == BlendMode::normal) &&
        blendImageDirectly(image, rect, mode, clamped, true))
        return;
    drawImage(image, rect, mode, alpha);
}

// Sampled once and queued: the blends of a cell are laid with the canvas's
// other queued layers, in bands of rows on the workers, so the cells of a grid
// drawn one after another are laid side by side. Each pixel still receives
// every draw in the order made.
void CanvasCompositor::drawImageInModes(const img::Image& image, const Rect& rect,
                                        std::initializer_list<ModeAndAlpha> layers) {
    auto oneByOne = [&](const ModeAndAlpha* from) {
        for (const ModeAndAlpha* layer = from; layer != layers.end(); ++layer)
            drawImage(image, rect, layer->mode, layer->alpha);
    };
    const bool kernels =
        std::all_of(layers.begin(), layers.end(), [](const ModeAndAlpha& layer) { return hasBlendKernel(layer.mode); });
    if (layers.size() < 2 || !kernels || !drawable(image, rect)) return oneByOne(layers.begin());
    // A picture drawn pixel for pixel is queued as it is.
    const double first = std::isnan(layers.begin()->alpha) ? 0.0 : std::clamp(layers.begin()->alpha, 0.0, 1.0);
    if (blendImageDirectly(image, rect, layers.begin()->mode, first)) return oneByOne(layers.begin() + 1);
    // Of any size: its samples are held only until the queue lays them, and
    // count toward what it holds back. Drawn one by one, a large picture at a
    // fractional place went through cairo's compositing on this thread.
    std::optional<Placement> p = placement(rect, std::numeric_limits<double>::infinity());
    if (!p) return oneByOne(layers.begin());
    // The samples' pixels: those the rect touches within the canvas and the clip.
    int x0 = std::max(0, int(p->left)), y0 = std::max(0, int(p->top));
    int x1 = std::min(context_.pixelWidth(), int(p->right)), y1 = std::min(context_.pixelHeight(), int(p->bottom));
    std::shared_ptr<ResampledPixels> pixels;
    if (p->clip.size() == 4) {
        const cairo_matrix_t& m = p->matrix;
        x0 = std::max(x0, int(std::lround(m.xx * p->clip[0] + m.x0)));
        y0 = std::max(y0, int(std::lround(m.yy * p->clip[1] + m.y0)));
        x1 = std::min(x1, int(std::lround(m.xx * (p->clip[0] + p->clip[2]) + m.x0)));
        y1 = std::min(y1, int(std::lround(m.yy * (p->clip[1] + p->clip[3]) + m.y0)));
        if (x1 <= x0 || y1 <= y0) return oneByOne(layers.begin());
        pixels = samplesToMake(image, rect, *p, x0, y0, x1, y1);
    }
    if (!pixels) {
        // Made here, through the context's own groups.
        pixels = sampled(image, rect, *p);
        if (!pixels) return oneByOne(layers.begin());
        x0 = std::max(0, pixels->left), y0 = std::max(0, pixels->top);
        x1 = std::min(context_.pixelWidth(), pixels->left + cairo_image_surface_get_width(pixels->samples.get()));
        y1 = std::min(context_.pixelHeight(), pixels->top + cairo_image_surface_get_height(pixels->samples.get()));
        if (x1 <= x0 || y1 <= y0) return;  // nothing of it on the canvas
    }
    if (queue_->size() + layers.size() > kMostQueuedLayers ||
        queue_->pixelsHeldAlone() + 2.0 * (x1 - x0) * (y1 - y0) + pixels->pictureHeld > mostPixelsHeldBack())
        context_.finishDeferredWork();
    if (queue_->empty())
        context_.deferUntilNextUse(
            [queue = queue_, target = cairo_get_target(context_.cairoState())] { queue->layOn(target); });
    for (const ModeAndAlpha& layer : layers) {
        const double alpha = std::isnan(layer.alpha) ? 0.0 : std::clamp(layer.alpha, 0.0, 1.0);
        QueuedLayer queued{nullptr, pixels->left, pixels->top, x0, y0, x1, y1, layer.mode, 1.0};
        queued.resampled = pixels;
        queued.opacity = cairoOpacity(alpha);
        queue_->add(std::move(queued));
    }
}

img::Image CanvasCompositor::makeImage() const {
    // The queue is laid first, then the pixels copied out: converting each
    // run of rows while still in the cache measured no faster and raised a
    // grid recipe's peak by a third.
    return context_.makeImage();
}

}  // namespace cg
