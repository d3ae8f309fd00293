#include "platform/ui/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"

namespace ui {
namespace {

struct LayoutRelease {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using Layout = std::unique_ptr<PangoLayout, LayoutRelease>;

PangoFontDescription* describe(const Font& font) {
    return cg::fontDescription(font.resolvedFamily(), font.size(), font.isBold());
}

struct BuiltLayout {
    Layout layout;
    double visibleHeight = 0;  // of the lines shown (numberOfLines applied)
    double width = 0;
};

BuiltLayout build(const AttributedString& text, const TextStyle& style, double width) {
    Layout layout(pango_layout_new(cg::textContext()));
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

    PangoAttrList* attributes = pango_attr_list_new();
    // The style's colour under the text's own colours (later attributes win).
    cg::addColourAttributes(attributes, style.color, 0, PANGO_ATTR_INDEX_TO_TEXT_END);
    if (valid && !text.runs().empty()) {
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
            if (run.color) cg::addColourAttributes(attributes, *run.color, start, end);
        }
    }
    pango_layout_set_attributes(layout.get(), attributes);
    pango_attr_list_unref(attributes);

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
            pango_layout_set_ellipsize(layout.get(),
                                       style.lineBreak == LineBreakMode::TruncateHead     ? PANGO_ELLIPSIZE_START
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
    cg::TextLock lock(cg::textMutex());
    BuiltLayout built = build(text, style, width);
    return {std::ceil(built.width), std::ceil(built.visibleHeight)};
}

void drawText(cg::Context& context, const AttributedString& text, const TextStyle& style, const Rect& box,
              VerticalPlacement placement) {
    if (text.empty() || box.width() <= 0) return;
    cg::TextLock lock(cg::textMutex());
    BuiltLayout built = build(text, style, box.width());
    double y = box.y();
    if (placement == VerticalPlacement::Centre) y += (box.height() - built.visibleHeight) / 2;
    context.saveState();
    PangoRectangle logical;
    pango_layout_get_extents(built.layout.get(), nullptr, &logical);
    if (built.visibleHeight < logical.height / double(PANGO_SCALE))
        context.clipToRect(Rect(box.x() - box.width(), y, box.width() * 3, built.visibleHeight));
    context.drawLayout(built.layout.get(), {box.x(), y});
    context.restoreState();
}

}  // namespace ui
