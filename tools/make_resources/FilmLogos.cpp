// The logo of each film family (2:1), shown on the panel and in the film
// picker. The makers are invented; each logo is a small box-top design.

#include <cmath>

#include "tools/make_resources/Bundle.h"
#include "tools/make_resources/Canvas.h"
#include "tools/make_resources/Film.h"
#include "tools/make_resources/Random.h"

namespace art {

namespace {

// The designs place everything with literal pixel coordinates on this 480 by 240 canvas, so
// changing the size would not scale them; only centred text, full-width bands and full-height
// shapes follow the constants.
constexpr int kWidth = 480, kHeight = 240;

using Design = void (*)(const Canvas& c);

// Layers go on from back to front. The red band climbs 50 pixels from left to right and stays 40
// thick, and the name is set after it so the letters overlap it.
void kaddo(const Canvas& c) {
    cairo_t* cr = c.cr();
    c.setColour(rgb(0xf7c417));
    cairo_paint(cr);
    c.setColour(rgb(0xd9261c));
    cairo_move_to(cr, 0, 170);
    cairo_line_to(cr, kWidth, 120);
    cairo_line_to(cr, kWidth, 160);
    cairo_line_to(cr, 0, 210);
    cairo_fill(cr);
    c.setColour(rgb(0xc8161c));
    c.text("kaddo", {"DejaVu Sans", 118, true, true, false, -0.04}, kWidth / 2.0, 130, Align::center);
    c.setColour(rgb(0x2a1a0a));
    c.text("COLOR FILM", {"DejaVu Sans", 22, true, false, true, 0.3}, kWidth / 2.0, 226, Align::center);
}

void fudje(const Canvas& c) {
    cairo_t* cr = c.cr();
    c.setColour(rgb(0xf4f4ee));
    cairo_paint(cr);
    c.setColour(rgb(0x128a3c));
    cairo_rectangle(cr, 0, 40, kWidth, 130);
    cairo_fill(cr);
    c.setColour(rgb(0xe02418));
    c.circle(448, 62, 12);
    cairo_fill(cr);
    c.setColour(rgb(0xffffff));
    c.text("FUDJE", {"DejaVu Sans", 96, true, false, false, 0.06}, kWidth / 2.0, 142, Align::center);
    c.setColour(rgb(0x128a3c));
    c.text("professional color", {"DejaVu Sans", 24, false, true, false, 0.1}, kWidth / 2.0, 210, Align::center);
}

// Both gradients follow one pattern: create, set as source, draw, destroy. Cairo holds its own
// reference to the current source, so destroying ours after drawing leaks nothing and leaves the
// context valid.
void monique(const Canvas& c) {
    cairo_t* cr = c.cr();
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, kHeight);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.12, 0.12, 0.13);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.02, 0.02, 0.02);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    // The light, dark, light ramp spans y 60 to 150, roughly the height of the lettering, and
    // makes the letters look like polished metal. It has to be set before the fill, because the
    // text is added as a path and takes whatever source is current.
    cairo_pattern_t* silver = cairo_pattern_create_linear(0, 60, 0, 150);
    cairo_pattern_add_color_stop_rgb(silver, 0, 0.95, 0.95, 0.97);
    cairo_pattern_add_color_stop_rgb(silver, 0.5, 0.6, 0.62, 0.66);
    cairo_pattern_add_color_stop_rgb(silver, 1, 0.9, 0.9, 0.92);
    cairo_set_source(cr, silver);
    c.textPath("Monique", {"DejaVu Serif", 92, false, true, false, 0}, kWidth / 2.0, 140, Align::center);
    cairo_fill(cr);
    cairo_pattern_destroy(silver);
    c.setColour(rgb(0xc0141c));
    cairo_rectangle(cr, 90, 168, 300, 4);
    cairo_fill(cr);
    c.setColour(grey(0.75f));
    c.text("DIGITAL COMPACT CLASSIC", {"DejaVu Sans", 19, false, false, true, 0.25}, kWidth / 2.0, 204, Align::center);
}

void paula(const Canvas& c) {
    cairo_t* cr = c.cr();
    c.setColour(rgb(0xfbfaf5));
    cairo_paint(cr);
    const int bars[] = {0x1e8c93, 0x3fb0a0, 0xf0a23a, 0xe0632a};
    // The bars are 20 wide on a pitch of 26, so the last one covers x 118 to 138 and stays clear
    // of the name, which starts at 170.
    for (int i = 0; i < 4; ++i) {
        c.setColour(rgb(bars[i]));
        cairo_rectangle(cr, 40 + i * 26, 30, 20, 180);
        cairo_fill(cr);
    }
    c.setColour(rgb(0x222222));
    c.text("paula", {"DejaVu Sans", 96, true, false, false, -0.03}, 170, 140, Align::left);
    c.setColour(rgb(0x1e8c93));
    c.text("instant print", {"DejaVu Sans", 24, false, false, false, 0.12}, 176, 190, Align::left);
}

void qonqa(const Canvas& c) {
    cairo_t* cr = c.cr();
    c.setColour(rgb(0x14286e));
    cairo_paint(cr);
    c.setColour(rgb(0xf08a1c));
    // Each stripe is a parallelogram 12 wide that leans 80 pixels to the right over the full
    // height. The first starts at x -40 at the bottom, so the canvas edge crops it. The orange set
    // above also colours the name after the loop.
    for (int i = 0; i < 6; ++i) {
        cairo_move_to(cr, -40 + i * 30, kHeight);
        cairo_line_to(cr, 40 + i * 30, 0);
        cairo_line_to(cr, 52 + i * 30, 0);
        cairo_line_to(cr, -28 + i * 30, kHeight);
        cairo_fill(cr);
    }
    c.text("QONQA", {"DejaVu Sans", 78, true, false, true, 0.02}, 318, 140, Align::center);
    c.setColour(rgb(0xffffff));
    c.text("HIGH SPEED", {"DejaVu Sans", 22, true, false, true, 0.4}, 318, 196, Align::center);
}

void ranedow(const Canvas& c) {
    cairo_t* cr = c.cr();
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, kWidth, kHeight);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.55, 0.05, 0.35);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 0.85, 0.2, 0.35);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.95, 0.55, 0.2);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    c.setColour(rgb(0xfff4e0));
    c.text("ranedow", {"DejaVu Serif", 92, true, true, false, -0.02}, kWidth / 2.0, 140, Align::center);
    c.setColour(rgb(0xfff4e0), 0.8);
    c.text("films & papers", {"DejaVu Serif", 24, false, true, false, 0.08}, kWidth / 2.0, 196, Align::center);
}

void shuffle(const Canvas& c) {
    cairo_t* cr = c.cr();
    c.setColour(rgb(0x161616));
    cairo_paint(cr);
    const int colours[] = {0xf7c417, 0x128a3c, 0xc0141c, 0x1e8c93, 0xf08a1c, 0xd0306a};
    // The swatches are 66 wide on a pitch of 74, so they run from x 20 to 456.
    for (int i = 0; i < 6; ++i) {
        c.setColour(rgb(colours[i]));
        cairo_rectangle(cr, 20 + i * 74, 20, 66, 14);
        cairo_fill(cr);
    }
    // Two crossing arrows.
    cairo_set_line_width(cr, 12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    c.setColour(rgb(0xffffff));
    // The two curves mirror each other about y 120 and cross there at x 105. Both are collected in
    // one path and stroked together, which also empties the path before the heads are filled.
    cairo_move_to(cr, 40, 80);
    cairo_curve_to(cr, 100, 80, 110, 160, 170, 160);
    cairo_move_to(cr, 40, 160);
    cairo_curve_to(cr, 100, 160, 110, 80, 170, 80);
    cairo_stroke(cr);
    for (double y : {80.0, 160.0}) {
        cairo_move_to(cr, 168, y - 18);
        cairo_line_to(cr, 196, y);
        cairo_line_to(cr, 168, y + 18);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    c.text("shuffle", {"DejaVu Sans", 62, true, false, false, 0}, 220, 145, Align::left);
    c.setColour(grey(0.7f));
    c.text("a film at random", {"DejaVu Sans", 22, false, true, false, 0.05}, 230, 200, Align::left);
}

// The job runs later, so it captures the design by value, as a plain function pointer. The path
// also seeds the grain, so a logo comes out the same on each run while different families get
// different grain.
void addLogo(Jobs& jobs, const std::string& family, Design design) {
    std::string path = "filmulators/" + family + "/logo.jpg";
    jobs.push_back({path, 0.1, [design](const Folders& f, const std::string& p) {
                        Canvas c(kWidth, kHeight);
                        design(c);
                        // Printed on card: a trace of grain and a soft edge wear.
                        FilmLook card;
                        // A base of exactly 0.5 lets the print serve as a signed offset once 0.5
                        // is subtracted below.
                        card.base = grey(0.5f);
                        card.mottle = 0.015f;
                        card.grain = 0.012f;
                        card.chromaGrain = 0;
                        card.vignette = 0.1f;
                        Picture print = drawFilm(kWidth, kHeight, card, seedOf(p));
                        Picture logo = c.toPicture();
                        // Only the red plane is read and its offset goes to all three channels, so
                        // the wear changes brightness without tinting, whatever chroma mottle the
                        // look has by default. A print value of 0.46 lowers each channel by 0.04.
                        logo.forEach([&](int x, int y, Rgb& v) {
                            float d = print.r.at(x, y) - 0.5f;
                            v.r += d, v.g += d, v.b += d;
                        });
                        logo.a = Plane();
                        // The offset can push flat white or black outside 0 to 1, for example 1.0
                        // plus 0.02, so the clamp has to follow the addition.
                        logo.clamp();
                        writeJpeg(f, p, logo, 0.92);
                    }});
}

}  // namespace

// The name is both the folder under filmulators and the family's identity, so it has to match the
// folder the film textures of that family are written to.
void addFilmLogos(Jobs& jobs) {
    addLogo(jobs, "kaddo", kaddo);
    addLogo(jobs, "fudje", fudje);
    addLogo(jobs, "monique", monique);
    addLogo(jobs, "paula", paula);
    addLogo(jobs, "qonqa", qonqa);
    addLogo(jobs, "ranedow", ranedow);
    addLogo(jobs, "shuffle", shuffle);
}

}  // namespace art
