#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/graphics/TextLayout.h"

namespace cg {
namespace {

struct GObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};

int pangoUnits(double points) { return static_cast<int>(std::lround(points * PANGO_SCALE)); }

guint16 colour16(double component) {
    return static_cast<guint16>(std::lround(std::clamp(component, 0.0, 1.0) * 65535));
}

// Font and colour attributes covering [start, end) bytes of the layout's text.
void addRunAttributes(PangoAttrList* list, const TextRun& run, guint start, guint end) {
    PangoFontDescription* description = fontDescription(run.font.family, run.font.size, run.font.bold);
    PangoAttribute* font = pango_attr_font_desc_new(description);
    pango_font_description_free(description);
    font->start_index = start;
    font->end_index = end;
    pango_attr_list_insert(list, font);
    addColourAttributes(list, run.color, start, end);
}

}  // namespace

std::recursive_mutex& textMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

PangoContext* textContext() {
    thread_local std::unique_ptr<PangoContext, GObjectRelease> context = [] {
        PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(c, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(c, 72.0);
        pango_context_set_round_glyph_positions(c, FALSE);
        return std::unique_ptr<PangoContext, GObjectRelease>(c);
    }();
    return context.get();
}

PangoFontDescription* fontDescription(const std::string& family, double size, bool bold) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, family.c_str());
    pango_font_description_set_absolute_size(d, std::max(size, 0.1) * PANGO_SCALE);
    pango_font_description_set_weight(d, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    return d;
}

void addColourAttributes(PangoAttrList* list, const Color& colour, guint start, guint end) {
    // Pango reads an alpha of 0 as "no alpha given", which would draw the text opaque.
    PangoAttribute* attributes[] = {
        pango_attr_foreground_new(colour16(colour.r), colour16(colour.g), colour16(colour.b)),
        pango_attr_foreground_alpha_new(std::max<guint16>(1, colour16(colour.a))),
    };
    for (PangoAttribute* a : attributes) {
        a->start_index = start;
        a->end_index = end;
        pango_attr_list_insert(list, a);
    }
}

void fillLayout(PangoLayout* layout, const std::vector<TextRun>& runs, const Paragraph& paragraph, double width,
                double height) {
    std::string text;
    PangoAttrList* attributes = pango_attr_list_new();
    for (const TextRun& run : runs) {
        const guint start = static_cast<guint>(text.size());
        text += run.text;
        addRunAttributes(attributes, run, start, static_cast<guint>(text.size()));
    }
    // A font for the empty text too, so that its line has a height.
    if (!runs.empty()) {
        const Font& first = runs.front().font;
        PangoFontDescription* base = fontDescription(first.family, first.size, first.bold);
        pango_layout_set_font_description(layout, base);
        pango_font_description_free(base);
    }
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);

    switch (paragraph.alignment) {
    case TextAlignment::left: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
    case TextAlignment::center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
    case TextAlignment::right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
    case TextAlignment::justified:
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        pango_layout_set_justify(layout, TRUE);
        break;
    }
    const bool breaks = paragraph.lineBreak != LineBreak::clip && std::isfinite(width) && width > 0;
    pango_layout_set_width(layout, breaks ? pangoUnits(width) : -1);
    pango_layout_set_wrap(layout, paragraph.lineBreak == LineBreak::charWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    if (paragraph.lineBreak == LineBreak::truncateTail && breaks) {
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        if (paragraph.maxLines > 0) pango_layout_set_height(layout, -paragraph.maxLines);
        else if (std::isfinite(height) && height > 0) pango_layout_set_height(layout, pangoUnits(height));
    }
}

Size layoutSize(PangoLayout* layout) {
    int width = 0, height = 0;
    pango_layout_get_size(layout, &width, &height);
    return {double(width) / PANGO_SCALE, double(height) / PANGO_SCALE};
}

Size measureText(const std::vector<TextRun>& runs, const Paragraph& paragraph, double maxWidth) {
    TextLock lock(textMutex());
    std::unique_ptr<PangoLayout, GObjectRelease> layout(pango_layout_new(textContext()));
    fillLayout(layout.get(), runs, paragraph, maxWidth);
    Size size = layoutSize(layout.get());
    // Lines past maxLines are not shown, so they take no room.
    if (paragraph.maxLines > 0 && pango_layout_get_line_count(layout.get()) > paragraph.maxLines) {
        PangoLayoutIter* it = pango_layout_get_iter(layout.get());
        for (int i = 1; i < paragraph.maxLines; ++i) pango_layout_iter_next_line(it);
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(it, &y0, &y1);
        pango_layout_iter_free(it);
        size.height = double(y1) / PANGO_SCALE;
    }
    return size;
}

Size measureText(std::string_view text, const Font& font, double maxWidth, const Paragraph& paragraph) {
    return measureText({TextRun{std::string(text), font, Color::black()}}, paragraph, maxWidth);
}

}  // namespace cg
