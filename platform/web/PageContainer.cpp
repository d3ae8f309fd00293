/*
 * Gives litehtml what it needs to lay out and paint a page: pango measures and draws text, cairo
 * draws boxes and pictures, and files come from under one allowed root. create_font hands out a
 * pointer that text_width and draw_text take back until delete_font. Each drawing call receives
 * the cairo context, saves it, applies the current clip stack and restores it. Pictures and style
 * sheets both pass through allowedFile. A clicked link is only stored, until takeClickedHref
 * collects it.
 */
#include "platform/web/PageContainer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/TextLayout.h"
#include "platform/image/Image.h"
#include "platform/web/UrlResolution.h"
#include "platform/web/WebView.h"

namespace web {

namespace fs = std::filesystem;

// One font as litehtml knows it: its address is the handle. Ascent and descent are whole pixels,
// and widths can be cached by text alone because the font does not change after create_font.
struct PageContainer::Font {
    PangoFontDescription* description = nullptr;
    PangoLayout* layout = nullptr;  // set with this font, reused for every word
    int ascent = 0, descent = 0;
    unsigned decoration = 0;
    std::unordered_map<std::string, int> widths;  // words come back many times

    ~Font() {
        if (layout) g_object_unref(layout);
        if (description) pango_font_description_free(description);
    }
};

namespace {

cairo_t* cairoOf(litehtml::uint_ptr hdc) { return reinterpret_cast<cairo_t*>(hdc); }

// Channels of 0 to 255 become cairo's 0 to 1, so an alpha of 128 gives about 0.5.
void setColor(cairo_t* cr, const litehtml::web_color& c) {
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

// A CSS family list ("DejaVu Sans", Helvetica, sans-serif) as pango reads it.
std::string familyList(const char* faceName) {
    // Only the quotes are dropped; the commas stay, since pango takes a comma-separated list too.
    // A null or empty name falls back to sans-serif.
    std::string out;
    for (const char* p = faceName ? faceName : ""; *p; ++p)
        if (*p != '"' && *p != '\'') out += *p;
    return out.empty() ? "sans-serif" : out;
}

// A rounded rectangle path; radii are clamped so that corners never overlap.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, const litehtml::border_radiuses& r) {
    // No radius exceeds half the shorter side: a radius of 50 on a 100 by 20 box becomes 10. Only
    // the horizontal radii are read, so corners are circular.
    auto clampR = [&](int v) { return std::clamp(static_cast<double>(v), 0.0, std::min(w, h) / 2); };
    const double tl = clampR(r.top_left_x), tr = clampR(r.top_right_x), br = clampR(r.bottom_right_x),
                 bl = clampR(r.bottom_left_x);
    const double pi = std::numbers::pi;
    // A new sub-path keeps the first arc from being joined to an earlier point, which lets
    // draw_borders put two outlines into one path. The corners run clockwise from the top left,
    // and the arcs' end points supply the straight sides.
    cairo_new_sub_path(cr);
    if (tl > 0) cairo_arc(cr, x + tl, y + tl, tl, pi, 1.5 * pi);
    else cairo_move_to(cr, x, y);
    if (tr > 0) cairo_arc(cr, x + w - tr, y + tr, tr, 1.5 * pi, 2 * pi);
    else cairo_line_to(cr, x + w, y);
    if (br > 0) cairo_arc(cr, x + w - br, y + h - br, br, 0, 0.5 * pi);
    else cairo_line_to(cr, x + w, y + h);
    if (bl > 0) cairo_arc(cr, x + bl, y + h - bl, bl, 0.5 * pi, pi);
    else cairo_line_to(cr, x, y + h);
    cairo_close_path(cr);
}

// Looks at the same four horizontal radii that roundedRect uses, so a shape reported as square
// would also be drawn square.
bool hasRadius(const litehtml::border_radiuses& r) {
    return r.top_left_x > 0 || r.top_right_x > 0 || r.bottom_right_x > 0 || r.bottom_left_x > 0;
}

}  // namespace

// The toolkit's font maps are per thread, and a page is laid out on the main
// loop but may be drawn by the window's render thread: pages share a map of
// their own (fonts load once), used only under pageEngineMutex.
PangoFontMap* PageContainer::sharedFontMap() {
    static PangoFontMap* map = pango_cairo_font_map_new();
    return map;
}

std::mutex& pageEngineMutex() {
    static std::mutex mutex;
    return mutex;
}

PageContainer::PageContainer(std::optional<fnd::Url> base, fs::path allowedRoot)
    : base_(std::move(base)), allowedRoot_(std::move(allowedRoot)) {
    // The context belongs to this container while the map is shared, so the destructor releases
    // the context and leaves the map alone.
    pango_ = pango_font_map_create_context(sharedFontMap());
    // Unhinted metrics, so that what is measured is what is drawn at any scale.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango_, options);
    cairo_font_options_destroy(options);
    // At 72 dpi a pango point is one unit. The sizes set in create_font are absolute and do not
    // depend on this.
    pango_cairo_context_set_resolution(pango_, 72.0);
    measure_ = pango_layout_new(pango_);
}

PageContainer::~PageContainer() {
    fonts_.clear();
    if (measure_) g_object_unref(measure_);
    if (pango_) g_object_unref(pango_);
}

// Reading also clears the stored link, so a click is handed out once.
std::optional<std::string> PageContainer::takeClickedHref() { return std::exchange(clickedHref_, std::nullopt); }

litehtml::uint_ptr PageContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                              litehtml::font_style italic, unsigned int decoration,
                                              litehtml::font_metrics* fm) {
    cg::TextLock lock(cg::textMutex());
    auto font = std::make_unique<Font>();
    font->description = pango_font_description_new();
    pango_font_description_set_family(font->description, familyList(faceName).c_str());
    // Pango counts in units of 1/1024 pixel, so a 16 pixel font is set as 16384. A size of zero or
    // less is raised to one pixel.
    pango_font_description_set_absolute_size(font->description, std::max(1, size) * PANGO_SCALE);
    pango_font_description_set_weight(font->description, static_cast<PangoWeight>(std::clamp(weight, 100, 1000)));
    pango_font_description_set_style(font->description,
                                     italic == litehtml::fontStyleItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    font->decoration = decoration;
    font->layout = pango_layout_new(pango_);
    pango_layout_set_font_description(font->layout, font->description);

    PangoFontMetrics* metrics = pango_context_get_metrics(pango_, font->description, nullptr);
    // litehtml lays out in whole pixels, so the metrics are rounded here and the rounded descent
    // is used again in draw_text to find the baseline.
    font->ascent = static_cast<int>(std::lround(pango_font_metrics_get_ascent(metrics) / double(PANGO_SCALE)));
    font->descent = static_cast<int>(std::lround(pango_font_metrics_get_descent(metrics) / double(PANGO_SCALE)));
    pango_font_metrics_unref(metrics);
    if (fm) {
        fm->ascent = font->ascent;
        fm->descent = font->descent;
        fm->height = font->ascent + font->descent;
        pango_layout_set_text(font->layout, "x", 1);
        PangoRectangle ink;
        pango_layout_get_pixel_extents(font->layout, &ink, nullptr);
        // The x-height is measured from the inked box of a real "x"; a font that inks nothing for
        // it gets half the ascent.
        fm->x_height = ink.height > 0 ? ink.height : font->ascent / 2;
        // Asks for spaces to be drawn as well, so that an underline runs on between words.
        fm->draw_spaces = italic == litehtml::fontStyleItalic || decoration != 0;
    }
    fonts_.push_back(std::move(font));
    // The Font lives on the heap under a unique_ptr, so its address stays good when fonts_ grows.
    return reinterpret_cast<litehtml::uint_ptr>(fonts_.back().get());
}

// Erasing the entry destroys the Font with its layout and cached widths, so the handle must not be
// used afterwards. An unknown handle removes nothing.
void PageContainer::delete_font(litehtml::uint_ptr font) {
    std::erase_if(fonts_, [font](const auto& f) { return reinterpret_cast<litehtml::uint_ptr>(f.get()) == font; });
}

int PageContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr handle) {
    auto* font = reinterpret_cast<Font*>(handle);
    if (!font || !text) return 0;
    // One lookup both finds a known word and reserves the place for a new one; pango and its lock
    // are needed only for the new one.
    auto [at, fresh] = font->widths.try_emplace(text, 0);
    if (fresh) {
        cg::TextLock lock(cg::textMutex());
        pango_layout_set_text(font->layout, text, -1);
        PangoRectangle logical;
        // The logical box is the advance width, which counts spaces that leave no ink. A width of
        // 10854 units is 10.6 pixels and is stored as 11.
        pango_layout_get_extents(font->layout, nullptr, &logical);
        at->second = static_cast<int>(std::lround(logical.width / double(PANGO_SCALE)));
    }
    return at->second;
}

void PageContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr handle,
                              litehtml::web_color color, const litehtml::position& pos) {
    auto* font = reinterpret_cast<Font*>(handle);
    cairo_t* cr = cairoOf(hdc);
    if (!font || !text || !cr) return;
    cg::TextLock lock(cg::textMutex());
    cairo_save(cr);
    applyClips(cr);
    setColor(cr, color);
    pango_layout_set_text(font->layout, text, -1);
    // The text hangs from the baseline, not from the top of the box, because pango's own baseline
    // is not rounded. With a bottom of 40 and a descent of 4 the baseline is 36; if pango's lies
    // 14.8 below the layout's top, the layout starts at 21.2.
    const double baseline = pos.bottom() - font->descent;
    const double layoutBaseline = pango_layout_get_baseline(font->layout) / double(PANGO_SCALE);
    cairo_move_to(cr, pos.x, baseline - layoutBaseline);
    pango_cairo_show_layout(cr, font->layout);
    if (font->decoration != 0) {
        // Lines thicken with the font but stay at least a pixel: ascent and descent of 24 and 8
        // give 2 pixels, anything up to 16 in total gives 1.
        const double thickness = std::max(1.0, (font->ascent + font->descent) / 16.0);
        const double width = text_width(text, handle);
        auto line = [&](double y) {
            cairo_rectangle(cr, pos.x, y - thickness / 2, width, thickness);
            cairo_fill(cr);
        };
        // The decorations are bit flags, so one text can carry several lines. Each is centred on
        // its height: a one pixel underline covers 1 to 2 pixels below the baseline.
        if (font->decoration & litehtml::font_decoration_underline) line(baseline + thickness * 1.5);
        if (font->decoration & litehtml::font_decoration_linethrough) line(baseline - font->ascent * 0.3);
        if (font->decoration & litehtml::font_decoration_overline) line(baseline - font->ascent);
    }
    cairo_restore(cr);
}

// CSS counts 96 pixels and 72 points to the inch, so 12 points are 16 pixels.
int PageContainer::pt_to_px(int pt) const { return static_cast<int>(std::lround(pt * 96.0 / 72.0)); }
int PageContainer::get_default_font_size() const { return 16; }
const litehtml::tchar_t* PageContainer::get_default_font_name() const { return "sans-serif"; }

void PageContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    cairo_t* cr = cairoOf(hdc);
    if (!cr || marker.marker_type == litehtml::list_style_type_none) return;
    cairo_save(cr);
    applyClips(cr);
    setColor(cr, marker.color);
    const auto& p = marker.pos;
    const double side = std::min(p.width, p.height);
    const double cx = p.x + p.width / 2.0, cy = p.y + p.height / 2.0;
    switch (marker.marker_type) {
    case litehtml::list_style_type_circle:
        cairo_set_line_width(cr, 1);
        // The radius is half a pixel short so that the one pixel stroke stays within the marker's
        // box: a side of 6 gives radius 2.5 and an outer edge at 3.
        cairo_arc(cr, cx, cy, std::max(1.0, side / 2 - 0.5), 0, 2 * std::numbers::pi);
        cairo_stroke(cr);
        break;
    case litehtml::list_style_type_square:
        cairo_rectangle(cr, p.x, p.y, p.width, p.height);
        cairo_fill(cr);
        break;
    default:  // disc, and numbered styles (the pages use none)
        cairo_arc(cr, cx, cy, side / 2, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
        break;
    }
    cairo_restore(cr);
}

// Turns a reference into a local path, or nothing when it does not resolve or lies outside the
// allowed root. A base given by the caller is itself resolved against the page's; if that fails,
// the page's base is used.
std::optional<fs::path> PageContainer::allowedFile(const std::string& reference, const std::string& base) const {
    std::optional<fnd::Url> from = base_;
    if (!base.empty())
        if (auto b = resolveReference(base_, base)) from = b;
    auto url = resolveReference(from, reference);
    if (!url || !isFileInside(*url, allowedRoot_)) {
        // The set of refused references keeps the log to one line for each, however often layout
        // and drawing ask again.
        if (refused_.insert(reference).second)
            fnd::log("web view: not loading " + reference + ": only files of the bundle load");
        return std::nullopt;
    }
    return fs::path(url->path());
}

// Returns a surface that images_ keeps owning, so callers must not destroy it; null means refused
// or unreadable.
cairo_surface_t* PageContainer::image(const std::string& src, const std::string& base) {
    auto file = allowedFile(src, base);
    if (!file) return nullptr;
    // The entry is made before decoding and stays even when that fails, so a broken picture is
    // tried and logged once.
    auto [at, fresh] = images_.try_emplace(*file);
    if (fresh) {
        if (auto decoded = img::decodeFile(file->string())) at->second = cg::surfaceFromImage(*decoded);
        if (!at->second) fnd::log("web view: cannot read the picture " + file->string());
    }
    return at->second.get();
}

// Fills the cache ahead of layout. Decoding finishes within the call, so the flag about redrawing
// when ready is not needed.
void PageContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) {
    if (src && *src) image(src, baseurl ? baseurl : "");
}

void PageContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) {
    cairo_surface_t* surface = src && *src ? image(src, baseurl ? baseurl : "") : nullptr;
    // A picture that cannot be had measures 0 by 0.
    sz.width = surface ? cairo_image_surface_get_width(surface) : 0;
    sz.height = surface ? cairo_image_surface_get_height(surface) : 0;
}

void PageContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    cairo_t* cr = cairoOf(hdc);
    if (!cr) return;
    cairo_save(cr);
    applyClips(cr);
    const auto& clip = bg.clip_box;
    roundedRect(cr, clip.x, clip.y, clip.width, clip.height, bg.border_radius);
    // With the rounded box as the clip, the plain paint and the rectangles below are cut to its
    // corners without knowing about them.
    cairo_clip(cr);
    if (bg.color.alpha > 0) {
        setColor(cr, bg.color);
        cairo_paint(cr);
    }
    cairo_surface_t* picture = bg.image.empty() ? nullptr : image(bg.image, bg.baseurl);
    if (picture && bg.image_size.width > 0 && bg.image_size.height > 0) {
        // Scale from the picture's own pixels to the size the page wants: 200 pixels shown 100
        // wide give 0.5.
        const double sx = bg.image_size.width / double(cairo_image_surface_get_width(picture));
        const double sy = bg.image_size.height / double(cairo_image_surface_get_height(picture));
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picture);
        cairo_matrix_t m;
        // A pattern matrix maps from the page to the picture, so the scale is inverted. With the
        // picture at x 10 and a scale of 0.5, page x 60 reads picture pixel (60 - 10) * 2 = 100.
        cairo_matrix_init_scale(&m, 1 / sx, 1 / sy);
        cairo_matrix_translate(&m, -bg.position_x, -bg.position_y);  // first to the picture's corner, then its pixels
        cairo_pattern_set_matrix(pattern, &m);
        const bool repeats = bg.repeat != litehtml::background_repeat_no_repeat;
        cairo_pattern_set_extend(pattern, repeats ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_NONE);
        cairo_set_source(cr, pattern);
        // The repeating pattern tiles both ways, so the filled rectangle sets the direction: a
        // strip one picture high for repeat-x, one picture wide for repeat-y. Without repeat it
        // covers one picture.
        if (bg.repeat == litehtml::background_repeat_repeat_x)
            cairo_rectangle(cr, clip.x, bg.position_y, clip.width, bg.image_size.height);
        else if (bg.repeat == litehtml::background_repeat_repeat_y)
            cairo_rectangle(cr, bg.position_x, clip.y, bg.image_size.width, clip.height);
        else if (!repeats) cairo_rectangle(cr, bg.position_x, bg.position_y, bg.image_size.width, bg.image_size.height);
        else cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
        cairo_fill(cr);
        // The context holds its own reference to the source, so the local one can be dropped here.
        cairo_pattern_destroy(pattern);
    }
    cairo_restore(cr);
}

void PageContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& b, const litehtml::position& box,
                                 bool) {
    cairo_t* cr = cairoOf(hdc);
    if (!cr) return;
    auto visible = [](const litehtml::border& side) {
        return side.width > 0 && side.style != litehtml::border_style_none &&
               side.style != litehtml::border_style_hidden && side.color.alpha > 0;
    };
    if (!visible(b.left) && !visible(b.top) && !visible(b.right) && !visible(b.bottom)) return;
    cairo_save(cr);
    applyClips(cr);
    auto same = [](const litehtml::border& x, const litehtml::border& y) {
        return x.width == y.width && x.style == y.style && x.color.red == y.color.red &&
               x.color.green == y.color.green && x.color.blue == y.color.blue && x.color.alpha == y.color.alpha;
    };
    // Equal width, style and colour on all four sides allow a single shape, which can follow
    // rounded corners without seams.
    if (same(b.left, b.top) && same(b.left, b.right) && same(b.left, b.bottom)) {
        // One ring between the outer and the inner rounded edge.
        const double w = b.left.width;
        // The inner edge bends less by the border's width, so the ring keeps its thickness: radius
        // 8 and width 3 leave 5 inside, and a radius smaller than the width leaves a square
        // corner.
        litehtml::border_radiuses inner = b.radius;
        for (int* r : {&inner.top_left_x, &inner.top_right_x, &inner.bottom_right_x, &inner.bottom_left_x})
            *r = std::max(0, *r - b.left.width);
        roundedRect(cr, box.x, box.y, box.width, box.height, b.radius);
        // A box too small to have an inside gets no inner outline and is filled whole.
        if (box.width > 2 * w && box.height > 2 * w)
            roundedRect(cr, box.x + w, box.y + w, box.width - 2 * w, box.height - 2 * w, inner);
        // Both outlines run the same way round, so the default winding rule would fill the middle
        // too; even-odd leaves it open. The restore at the end brings the old rule back.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        setColor(cr, b.left.color);
        cairo_fill(cr);
    } else {
        // Sides of their own: plain strips (the pages round only uniform borders).
        auto strip = [&](const litehtml::border& side, double x, double y, double w, double h) {
            if (!visible(side)) return;
            setColor(cr, side.color);
            cairo_rectangle(cr, x, y, w, h);
            cairo_fill(cr);
        };
        // The left and right strips span the full height and come last, so opaque ones cover the
        // corners.
        strip(b.top, box.x, box.y, box.width, b.top.width);
        strip(b.bottom, box.x, box.bottom() - b.bottom.width, box.width, b.bottom.width);
        strip(b.left, box.x, box.y, b.left.width, box.height);
        strip(b.right, box.right() - b.right.width, box.y, b.right.width, box.height);
    }
    cairo_restore(cr);
}

// Following the link is left to whoever calls takeClickedHref. A second click before that replaces
// the first.
void PageContainer::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) {
    if (url) clickedHref_ = url;
}

// GLib changes case by Unicode characters and returns new strings, which may differ in byte length
// and must be freed with g_free.
void PageContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    if (tt == litehtml::text_transform_none || text.empty()) return;
    gchar* changed = nullptr;
    if (tt == litehtml::text_transform_uppercase) changed = g_utf8_strup(text.c_str(), -1);
    else if (tt == litehtml::text_transform_lowercase) changed = g_utf8_strdown(text.c_str(), -1);
    else if (tt == litehtml::text_transform_capitalize) {
        // Only the first character is raised, and it may be several bytes long. The pointer
        // reaches into text itself, so the new string is complete before it is assigned.
        const gchar* next = g_utf8_next_char(text.c_str());
        gchar* first = g_utf8_strup(text.c_str(), next - text.c_str());
        text = std::string(first) + std::string(next);
        g_free(first);
        return;
    }
    if (changed) {
        text = changed;
        g_free(changed);
    }
}

void PageContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) {
    // Emptied first, so a refused or unreadable sheet adds no rules.
    text.clear();
    auto file = allowedFile(url, baseurl);
    if (!file) return;
    if (auto css = fnd::readFile(*file)) text = std::move(*css);
    // References inside the sheet are relative to the sheet, not to the page. This must follow
    // allowedFile, which still needs the old base.
    baseurl = fnd::Url::fileUrl(file->string()).absoluteString();
}

// No cairo context comes with this call, so the clip is only remembered here and applied by each
// drawing call.
void PageContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool, bool) {
    clips_.push_back({pos, radius});
}

void PageContainer::del_clip() {
    if (!clips_.empty()) clips_.pop_back();
}

// Each cairo_clip intersects with what is already there: boxes covering x 0 to 100 and 50 to 150
// leave 50 to 100. A clip can't be widened again except by a restore, so callers must save the
// context first.
void PageContainer::applyClips(cairo_t* cr) const {
    for (const Clip& c : clips_) {
        if (hasRadius(c.radius)) roundedRect(cr, c.box.x, c.box.y, c.box.width, c.box.height, c.radius);
        else cairo_rectangle(cr, c.box.x, c.box.y, c.box.width, c.box.height);
        cairo_clip(cr);
    }
}

void PageContainer::get_client_rect(litehtml::position& client) const {
    client = litehtml::position(0, 0, viewportWidth_, viewportHeight_);
}

void PageContainer::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    // The page sees the viewport as the whole device, so queries on width and device width agree.
    media.width = media.device_width = viewportWidth_;
    media.height = media.device_height = viewportHeight_;
    media.color = 8;
    media.color_index = 0;
    media.monochrome = 0;
    // The same 96 per inch that pt_to_px assumes.
    media.resolution = 96;
}

void PageContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "en";
    culture.clear();
}

}  // namespace web
