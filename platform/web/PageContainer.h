#pragma once
// What the layout engine asks of its host, answered with cairo and pango:
// fonts through fontconfig, text, backgrounds, borders, list markers and
// images. Images and imported style sheets load only from files inside the
// allowed folder (the bundle); everything else is left out.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <litehtml.h>

#include "platform/foundation/Url.h"
#include "platform/graphics/CairoImage.h"

namespace web {

// Held for everything a page does with the layout engine and its fonts.
std::mutex& pageEngineMutex();

class PageContainer final : public litehtml::document_container {
public:
    PageContainer(std::optional<fnd::Url> base, std::filesystem::path allowedRoot);
    ~PageContainer();
    PageContainer(const PageContainer&) = delete;
    PageContainer& operator=(const PageContainer&) = delete;

    // The viewport the page is laid out in, in points.
    void setViewport(int width, int height) { viewportWidth_ = width, viewportHeight_ = height; }
    // The href of the last anchor the engine reported clicked, once.
    std::optional<std::string> takeClickedHref();

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr font) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                      bool root) override;
    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t*) override {}  // references keep resolving against the load's base
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
    struct Font;
    // The file a reference names, when it lies inside the allowed folder.
    std::optional<std::filesystem::path> allowedFile(const std::string& reference, const std::string& base) const;
    cairo_surface_t* image(const std::string& src, const std::string& base);
    void applyClips(cairo_t* cr) const;

    std::optional<fnd::Url> base_;
    std::filesystem::path allowedRoot_;
    static PangoFontMap* sharedFontMap();
    PangoContext* pango_ = nullptr;
    PangoLayout* measure_ = nullptr;
    std::vector<std::unique_ptr<Font>> fonts_;
    std::map<std::filesystem::path, cg::Surface> images_;  // null surfaces: files that did not decode
    struct Clip {
        litehtml::position box;
        litehtml::border_radiuses radius;
    };
    std::vector<Clip> clips_;
    mutable std::set<std::string> refused_;  // logged once each
    int viewportWidth_ = 0, viewportHeight_ = 0;
    std::optional<std::string> clickedHref_;
};

}  // namespace web
