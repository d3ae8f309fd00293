/*
 * Paints white at the alpha over one transparent pixel and reads back the alpha byte that results.
 */
#include "platform/graphics/CairoOpacity.h"

#include <utility>

#include <cairo.h>

namespace cg {

std::uint32_t cairoOpacity(double alpha) {
    // No alpha from 0 to 1 equals -1, so a thread's first call measures.
    static thread_local std::pair<double, std::uint32_t> opacity{-1, 0};
    if (opacity.first != alpha) {
        cairo_surface_t* one = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(one);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_paint_with_alpha(cr, alpha);
        cairo_destroy(cr);
        cairo_surface_flush(one);
        // Alpha is the top byte: at 1 the pixel 0xffffffff gives 255.
        opacity = {alpha, *reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(one)) >> 24};
        cairo_surface_destroy(one);
    }
    return opacity.second;
}

}  // namespace cg
