#include "tools/make_resources/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include <pango/pangocairo.h>

namespace art {

Canvas::Canvas(int width, int height)
    : w_(width), h_(height), surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::roundedRect(double x, double y, double w, double h, double radius) const {
    radius = std::min({radius, w / 2, h / 2});
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr_, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr_, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr_, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}

void Canvas::circle(double cx, double cy, double r) const {
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, cx, cy, r, 0, 2 * M_PI);
    cairo_close_path(cr_);
}

namespace {

// Cairo's font caches race when threads shape or draw text at once; the art's
// text is a small share of its work, so it is simply taken in turn.
std::mutex textMutex;

PangoLayout* layoutFor(cairo_t* cr, const std::string& s, const Lettering& font) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    pango_layout_context_changed(layout);

    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, font.family.c_str());
    pango_font_description_set_absolute_size(desc, font.size * PANGO_SCALE);
    pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    if (font.condensed) pango_font_description_set_stretch(desc, PANGO_STRETCH_CONDENSED);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    if (font.spacing != 0) {
        PangoAttrList* attrs = pango_attr_list_new();
        pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(int(font.spacing * font.size * PANGO_SCALE)));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    pango_layout_set_text(layout, s.c_str(), -1);
    return layout;
}

// Moves to where the layout's top-left must go for the baseline anchor.
// Letter spacing also follows the last letter; it is left out of the width.
void placeLayout(cairo_t* cr, PangoLayout* layout, const Lettering& font, double x, double y, Align align) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    double width = logical.width / double(PANGO_SCALE) - font.spacing * font.size;
    double baseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    double left = align == Align::left ? x : align == Align::center ? x - width / 2 : x - width;
    cairo_move_to(cr, left, y - baseline);
}

}  // namespace

double Canvas::text(const std::string& s, const Lettering& font, double x, double y, Align align) const {
    std::scoped_lock lock(textMutex);
    PangoLayout* layout = layoutFor(cr_, s, font);
    placeLayout(cr_, layout, font, x, y, align);
    pango_cairo_show_layout(cr_, layout);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    cairo_new_path(cr_);
    return logical.width / double(PANGO_SCALE);
}

double Canvas::textWidth(const std::string& s, const Lettering& font) const {
    std::scoped_lock lock(textMutex);
    PangoLayout* layout = layoutFor(cr_, s, font);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return logical.width / double(PANGO_SCALE);
}

void Canvas::textPath(const std::string& s, const Lettering& font, double x, double y, Align align) const {
    std::scoped_lock lock(textMutex);
    PangoLayout* layout = layoutFor(cr_, s, font);
    placeLayout(cr_, layout, font, x, y, align);
    pango_cairo_layout_path(cr_, layout);
    g_object_unref(layout);
}

Picture Canvas::toPicture() const {
    cairo_surface_flush(surface_);
    Picture p(w_, h_, {}, true);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < h_; ++y) {
        const std::uint32_t* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < w_; ++x) {
            std::uint32_t v = row[x];
            float a = (v >> 24) / 255.0f;
            float inv = a > 0 ? 1.0f / (a * 255.0f) : 0;
            p.r.at(x, y) = ((v >> 16) & 255) * inv;
            p.g.at(x, y) = ((v >> 8) & 255) * inv;
            p.b.at(x, y) = (v & 255) * inv;
            p.a.at(x, y) = a;
        }
    }
    return p;
}

void Canvas::compositeOnto(Picture& p, float opacity) const {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    int w = std::min(w_, p.width()), h = std::min(h_, p.height());
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        float *pr = p.r.row(y), *pg = p.g.row(y), *pb = p.b.row(y);
        float* pa = p.hasAlpha() ? p.a.row(y) : nullptr;
        for (int x = 0; x < w; ++x) {
            std::uint32_t v = row[x];
            if ((v >> 24) == 0) continue;
            // Premultiplied source over a straight (or opaque) destination.
            float k = opacity / 255.0f;
            float sa = (v >> 24) * k, sr = ((v >> 16) & 255) * k, sg = ((v >> 8) & 255) * k, sb = (v & 255) * k;
            if (pa) {
                float da = pa[x] * (1 - sa), oa = sa + da;
                float inv = oa > 0 ? 1 / oa : 0;
                pr[x] = (sr + pr[x] * da) * inv;
                pg[x] = (sg + pg[x] * da) * inv;
                pb[x] = (sb + pb[x] * da) * inv;
                pa[x] = oa;
            } else {
                pr[x] = sr + pr[x] * (1 - sa);
                pg[x] = sg + pg[x] * (1 - sa);
                pb[x] = sb + pb[x] * (1 - sa);
            }
        }
    }
}

void Canvas::paint(const Picture& p, double x, double y, double w, double h, double alpha) const {
    cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width(), p.height());
    unsigned char* data = cairo_image_surface_get_data(src);
    int stride = cairo_image_surface_get_stride(src);
    auto to8 = [](float v) { return std::uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (int py = 0; py < p.height(); ++py) {
        std::uint32_t* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(py) * stride);
        for (int px = 0; px < p.width(); ++px) {
            float a = p.hasAlpha() ? std::clamp(p.a.at(px, py), 0.0f, 1.0f) : 1.0f;
            row[px] = (to8(a) << 24) | (to8(p.r.at(px, py) * a) << 16) | (to8(p.g.at(px, py) * a) << 8) |
                      to8(p.b.at(px, py) * a);
        }
    }
    cairo_surface_mark_dirty(src);
    cairo_save(cr_);
    cairo_translate(cr_, x, y);
    cairo_scale(cr_, w / p.width(), h / p.height());
    cairo_set_source_surface(cr_, src, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
    cairo_surface_destroy(src);
}

}  // namespace art
