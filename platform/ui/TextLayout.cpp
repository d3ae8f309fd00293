#include "platform/ui/TextLayout.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <memory>

namespace ui {
namespace {

struct LayoutRelease {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using Layout = std::unique_ptr<PangoLayout, LayoutRelease>;

// One context for measuring and drawing alike: unhinted metrics and unrounded
// glyph positions keep a layout independent of the scale it is drawn at.
PangoContext* sharedContext() {
    static PangoContext* context = [] {
        PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(c, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(c, FALSE);
        return c;
    }();
    return context;
}

PangoFontDescription* describe(const Font& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.resolvedFamily().c_str());
    pango_font_description_set_absolute_size(d, std::max(font.size(), 0.1) * PANGO_SCALE);
    pango_font_description_set_weight(d, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    return d;
}

guint16 channel(double v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }

struct BuiltLayout {
    Layout layout;
    double visibleHeight = 0;  // of the lines shown (numberOfLines applied)
    double width = 0;
};

BuiltLayout build(const AttributedString& text, const TextStyle& style, double width) {
    Layout layout(pango_layout_new(sharedContext()));
    const std::string& raw = text.string();
    bool valid = g_utf8_validate(raw.data(), static_cast<gssize>(raw.size()), nullptr);
    std::string shown = raw;
    if (!valid) {
        gchar* repaired = g_utf8_make_valid(raw.data(), static_cast<gssize>(raw.size()));
        shown = repaired;
        g_free(repaired);
    }
    pango_layout_set_text(layout.get(), shown.data(), static_cast<int>(shown.size()));

    PangoFontDescription* base = describe(style.font);
    pango_layout_set_font_description(layout.get(), base);
    pango_font_description_free(base);

    if (valid && !text.runs().empty()) {
        PangoAttrList* attributes = pango_attr_list_new();
        for (const TextRun& run : text.runs()) {
            // Runs count UTF-16 units; pango counts bytes of the UTF-8 text.
            const TextRange bytes = text.byteRange(run.range);
            const auto start = static_cast<guint>(bytes.location), end = static_cast<guint>(bytes.end());
            if (run.font) {
                PangoFontDescription* d = describe(*run.font);
                PangoAttribute* a = pango_attr_font_desc_new(d);
                pango_font_description_free(d);
                a->start_index = start, a->end_index = end;
                pango_attr_list_insert(attributes, a);
            }
            if (run.color) {
                PangoAttribute* fg = pango_attr_foreground_new(channel(run.color->r), channel(run.color->g),
                                                               channel(run.color->b));
                fg->start_index = start, fg->end_index = end;
                pango_attr_list_insert(attributes, fg);
                PangoAttribute* alpha = pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(run.color->a)));
                alpha->start_index = start, alpha->end_index = end;
                pango_attr_list_insert(attributes, alpha);
            }
        }
        pango_layout_set_attributes(layout.get(), attributes);
        pango_attr_list_unref(attributes);
    }

    TextAlignment alignment = text.alignment().value_or(style.alignment);
    switch (alignment) {
    case TextAlignment::Center: pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER); break;
    case TextAlignment::Right: pango_layout_set_alignment(layout.get(), PANGO_ALIGN_RIGHT); break;
    case TextAlignment::Justified: pango_layout_set_justify(layout.get(), TRUE); [[fallthrough]];
    default: pango_layout_set_alignment(layout.get(), PANGO_ALIGN_LEFT); break;
    }

    bool bounded = std::isfinite(width) && width > 0;
    if (bounded) pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
    const int lines = std::max(0, style.numberOfLines);
    switch (style.lineBreak) {
    case LineBreakMode::CharWrap: pango_layout_set_wrap(layout.get(), PANGO_WRAP_CHAR); break;
    case LineBreakMode::TruncateHead:
    case LineBreakMode::TruncateMiddle:
    case LineBreakMode::TruncateTail:
        // Unlimited lines wrap; truncation applies at the last line allowed.
        if (bounded && lines > 0) {
            pango_layout_set_ellipsize(layout.get(), style.lineBreak == LineBreakMode::TruncateHead ? PANGO_ELLIPSIZE_START
                                                     : style.lineBreak == LineBreakMode::TruncateMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                                                         : PANGO_ELLIPSIZE_END);
            pango_layout_set_height(layout.get(), -lines);
        }
        [[fallthrough]];
    default: pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR); break;
    }

    BuiltLayout built;
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    built.width = logical.width / double(PANGO_SCALE);
    built.visibleHeight = logical.height / double(PANGO_SCALE);
    if (lines > 0 && pango_layout_get_line_count(layout.get()) > lines) {
        // Lines past the limit are not shown: the height ends where line `lines` starts.
        PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
        for (int i = 0; i < lines && pango_layout_iter_next_line(iter);) ++i;
        PangoRectangle line;
        pango_layout_iter_get_line_extents(iter, nullptr, &line);
        built.visibleHeight = line.y / double(PANGO_SCALE);
        pango_layout_iter_free(iter);
    }
    built.layout = std::move(layout);
    return built;
}

}  // namespace

Size measureText(const AttributedString& text, const TextStyle& style, double width) {
    if (text.empty()) return {0, 0};
    BuiltLayout built = build(text, style, width);
    return {std::ceil(built.width), std::ceil(built.visibleHeight)};
}

void drawText(cairo_t* cr, const AttributedString& text, const TextStyle& style, const Rect& box,
              VerticalPlacement placement) {
    if (text.empty() || box.width() <= 0) return;
    BuiltLayout built = build(text, style, box.width());
    double y = box.y();
    if (placement == VerticalPlacement::Centre) y += (box.height() - built.visibleHeight) / 2;
    cairo_save(cr);
    PangoRectangle logical;
    pango_layout_get_extents(built.layout.get(), nullptr, &logical);
    if (built.visibleHeight < logical.height / double(PANGO_SCALE)) {
        cairo_rectangle(cr, box.x() - box.width(), y, box.width() * 3, built.visibleHeight);
        cairo_clip(cr);
    }
    cairo_set_source_rgba(cr, style.color.r, style.color.g, style.color.b, style.color.a);
    cairo_move_to(cr, box.x(), y);
    pango_cairo_show_layout(cr, built.layout.get());
    cairo_restore(cr);
}

}  // namespace ui
