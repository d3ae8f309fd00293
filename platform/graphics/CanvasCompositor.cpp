#include "platform/graphics/CanvasCompositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/graphics/BlendKernels.h"
#include "platform/graphics/CairoOpacity.h"
#include "platform/graphics/PixelMath.h"
#include "platform/graphics/RowBands.h"
#include "platform/image/SchedulingPolicy.h"

namespace cg {
namespace {

bool isWhole(double v) { return std::abs(v - std::round(v)) < 1e-6; }

}  // namespace

std::optional<CanvasCompositor> CanvasCompositor::create(Size size, double scale, bool opaque,
                                                         std::optional<Color> fill) {
    auto context = Context::create(size, scale, opaque, std::move(fill));
    if (!context) return std::nullopt;
    return CanvasCompositor(std::move(*context));
}

// The common layer of a canvas: an upright image drawn pixel for pixel under
// a clip of whole pixels. Queued, with no intermediate surface; false when
// the draw is not of that kind.
bool CanvasCompositor::blendImageDirectly(const img::Image& image, const Rect& rect, BlendMode mode, double alpha) {
    cairo_t* const cr = context_.cairoState();
    if (image.orientation() != img::Orientation::Up) return false;
    if (mode == BlendMode::normal &&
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
    cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(cr);
    bool whole = clips->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; whole && i < clips->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clips->rectangles[i];
        whole = isWhole(m.xx * r.x + m.x0) && isWhole(m.yy * r.y + m.y0) && isWhole(m.xx * r.width) &&
                isWhole(m.yy * r.height);
    }
    if (!whole) {
        cairo_rectangle_list_destroy(clips);
        return false;
    }
    // Pictures their drawers have let go of are laid before they pile up.
    if (queue_->holdsPicturesLetGo()) context_.finishDeferredWork();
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
    cairo_rectangle_list_destroy(clips);
    return true;
}

// Recipes draw one stretched image into the same place several times over,
// in several modes and alphas (the cells of a grid): the second and later
// draws reuse its samples instead of resampling it. The layer cairo would
// compose is then worked out from them: inside the rect the samples scaled by
// the alpha, as cairo's solid mask does; at the rect's edges by the coverage
// times the alpha, rounded as cairo's span renderer does. The same bytes.
bool CanvasCompositor::blendResampledAgain(const img::Image& image, const Rect& rect, BlendMode mode, double alpha) {
    cairo_t* const cr = context_.cairo();
    cairo_surface_t* const target = context_.cairoSurface();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    ResampledLayer& last = lastLayer_;
    auto forget = [&] {
        last.samples.reset();
        last.coverage.reset();
    };
    // The whole pixels the rect touches, in device space.
    const double ax = m.xx * rect.x() + m.x0, ay = m.yy * rect.y() + m.y0;
    const double bx = m.xx * (rect.x() + rect.width()) + m.x0, by = m.yy * (rect.y() + rect.height()) + m.y0;
    const double left = std::floor(std::min(ax, bx)), top = std::floor(std::min(ay, by));
    const double right = std::ceil(std::max(ax, bx)), bottom = std::ceil(std::max(ay, by));
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0 ||
        !((right - left) * (bottom - top) <= img::policy::kLargestKeptLayerPixels)) {
        last.bitmap.reset();  // nor is a large picture held on to
        forget();
        return false;
    }
    std::vector<double> clip;
    cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(cr);
    bool wholeClip = clips->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; wholeClip && i < clips->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clips->rectangles[i];
        clip.insert(clip.end(), {r.x, r.y, r.width, r.height});
        wholeClip = isWhole(m.xx * r.x + m.x0) && isWhole(m.yy * r.y + m.y0) && isWhole(m.xx * r.width) &&
                    isWhole(m.yy * r.height);
    }
    cairo_rectangle_list_destroy(clips);
    const bool again = wholeClip && last.bitmap == image.bitmap() && last.orientation == image.orientation() &&
                       last.rect == rect && std::memcmp(&last.matrix, &m, sizeof m) == 0 && last.clip == clip;
    if (!again) {
        // Remembered, not kept: a layer drawn once costs nothing more.
        last.bitmap = wholeClip ? image.bitmap() : nullptr;
        last.orientation = image.orientation();
        last.rect = rect;
        last.matrix = m;
        last.clip = std::move(clip);
        forget();
        return false;
    }
    if (!last.samples) {
        // Within those pixels the samples (a clip of whole pixels: the same
        // extents, so the same sampling) and the rect's coverage.
        cairo_pattern_t* pattern = context_.imagePattern(image, rect);
        if (!pattern) return false;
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
                cairo_rectangle(cr, left, top, right - left, bottom - top);
                cairo_clip(cr);
                cairo_set_matrix(cr, &m);
            },
            [&] { cairo_set_source(cr, pattern); });
        Surface coverage = group([&] { context_.clipToRect(rect); }, [&] { cairo_set_source_rgba(cr, 1, 1, 1, 1); });
        cairo_pattern_destroy(pattern);
        if (!samples || !coverage) return false;
        double sx = 0, sy = 0, cx = 0, cy = 0;
        cairo_surface_get_device_offset(samples.get(), &sx, &sy);
        cairo_surface_get_device_offset(coverage.get(), &cx, &cy);
        if (sx != cx || sy != cy ||
            cairo_image_surface_get_width(samples.get()) != cairo_image_surface_get_width(coverage.get()) ||
            cairo_image_surface_get_height(samples.get()) != cairo_image_surface_get_height(coverage.get()))
            return false;
        last.samples = std::move(samples);
        last.coverage = std::move(coverage);
        last.left = int(std::lround(-sx));
        last.top = int(std::lround(-sy));
    }
    const std::uint32_t a8 = cairoOpacity(alpha);
    cairo_surface_t* samples = last.samples.get();
    const int width = cairo_image_surface_get_width(samples), height = cairo_image_surface_get_height(samples);
    const int stride = cairo_image_surface_get_stride(samples),
              coverageStride = cairo_image_surface_get_stride(last.coverage.get());
    scratch_.resize(std::size_t(width) * height);
    const unsigned char* from = cairo_image_surface_get_data(samples);
    const unsigned char* covered = cairo_image_surface_get_data(last.coverage.get());
    for (int y = 0; y < height; ++y) {
        const auto* s = reinterpret_cast<const std::uint32_t*>(from + std::size_t(y) * stride);
        const auto* c = reinterpret_cast<const std::uint32_t*>(covered + std::size_t(y) * coverageStride);
        std::uint32_t* out = &scratch_[std::size_t(y) * width];
        for (int x = 0; x < width; ++x) {
            // cairo's span opacity: coverage times opacity, rounded down at halves.
            const std::uint32_t t = (c[x] >> 24) * a8 + 0x7f;
            const std::uint32_t mask = ((t >> 8) + t) >> 8;
            const std::uint32_t p = s[x];
            out[x] = mask == 255
                         ? p
                         : (pixel::multiply255(p >> 24, mask) << 24) |
                               (pixel::multiply255((p >> 16) & 0xff, mask) << 16) |
                               (pixel::multiply255((p >> 8) & 0xff, mask) << 8) | pixel::multiply255(p & 0xff, mask);
        }
    }
    cairo_surface_flush(target);
    const int x0 = std::max(0, last.left), y0 = std::max(0, last.top);
    const int x1 = std::min(context_.pixelWidth(), last.left + width),
              y1 = std::min(context_.pixelHeight(), last.top + height);
    blendRows(mode,
              {reinterpret_cast<const unsigned char*>(scratch_.data()), width * 4, last.left, last.top,
               cairo_image_surface_get_data(target), cairo_image_surface_get_stride(target), x0, y0, x1, y1},
              context_.isOpaque());
    cairo_surface_mark_dirty_rectangle(target, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    return true;
}

void CanvasCompositor::drawImage(const img::Image& image, const Rect& rect, BlendMode mode, double alpha) {
    alpha = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
    const bool drawable = image.hasBitmap() && std::isfinite(rect.x()) && std::isfinite(rect.y()) &&
                          std::isfinite(rect.width()) && std::isfinite(rect.height()) && rect.width() != 0 &&
                          rect.height() != 0;
    if (drawable) {
        if ((hasBlendKernel(mode) || mode == BlendMode::normal) && blendImageDirectly(image, rect, mode, alpha)) return;
        if (hasBlendKernel(mode) && blendResampledAgain(image, rect, mode, alpha)) return;
    }
    context_.drawImage(image, rect, mode, alpha);
}

img::Image CanvasCompositor::makeImage() const {
    // The queue is laid first, then the pixels copied out: converting each
    // run of rows while still in the cache measured no faster and raised a
    // grid recipe's peak by a third.
    return context_.makeImage();
}

}  // namespace cg
