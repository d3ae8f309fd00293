#include "platform/ui/ImageDrawing.h"

#include <cairo.h>

#include <cmath>

#include "platform/graphics/CairoImageCache.h"
#include "platform/graphics/Context.h"

namespace ui {

void drawImage(cg::Context& context, const img::Image& image, const Rect& bounds, ContentMode mode, double alpha) {
    cairo_t* cr = context.cairo();
    if (!image.hasBitmap() || bounds.width() <= 0 || bounds.height() <= 0 || alpha <= 0) return;
    img::Size points = image.size();
    Rect target = placeContent(mode, {points.width, points.height}, bounds);
    if (target.width() <= 0 || target.height() <= 0) return;
    // Full-size pixels of the upright picture, and how many device pixels each covers.
    const bool turned = img::swapsAxes(image.orientation());
    const double fullWidth = turned ? image.pixelHeight() : image.pixelWidth();
    double dx = target.width() / fullWidth, dy = 0;
    cairo_user_to_device_distance(cr, &dx, &dy);
    // Shrinking by more than half at once loses detail and time: start from a halved copy.
    int level = 0;
    for (double covered = std::hypot(dx, dy); covered < 0.5 && level < 16; covered *= 2) ++level;
    cg::Surface kept = cg::cachedSurface(image, true, level);
    if (!kept) return;
    cairo_surface_t* surface = kept.get();
    const double pw = cairo_image_surface_get_width(surface), ph = cairo_image_surface_get_height(surface);
    cairo_save(cr);
    cairo_rectangle(cr, bounds.x(), bounds.y(), bounds.width(), bounds.height());
    cairo_clip(cr);
    cairo_translate(cr, target.x(), target.y());
    cairo_scale(cr, target.width() / pw, target.height() / ph);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    // Within a factor of two of the device size, bilinear sampling is smooth and
    // far cheaper than cairo's convolution.
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, pw, ph);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

void clearImageSurfaceCache() { cg::clearCachedSurfaces(); }

}  // namespace ui
