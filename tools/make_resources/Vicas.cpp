// The vica skins: each dresses the camera screen as a vintage camera body of
// an invented maker. A skin is a portrait background (top plate over a
// covering), the trigger, the focusing screen behind the video, the
// variator's knob and the eight pieces of the bezel around the viewfinder.

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/make_resources/Bundle.h"
#include "tools/make_resources/Canvas.h"
#include "tools/make_resources/Film.h"
#include "tools/make_resources/Random.h"

namespace art {

namespace {

// The phone screen at three pixels a point: 390 × 844 points.
constexpr int kBackWidth = 1170, kBackHeight = 2532;
// Where the screen puts the viewfinder and the heading (points × 3).
constexpr int kViewfinderTop = 486, kPlateBottom = 450;
// Both are the sides of square canvases. The dial radii in drawTrigger and drawKnob derive from
// them, but some stroke widths and letter sizes there are plain pixels and will not follow a
// change.
constexpr int kTriggerSize = 390, kKnobSize = 120;
// The whole bezel is 2 × 96 + 384 = 576 pixels a side, and writeBezel cuts it at 96 and 480. The
// bar must stay at least 0.9 times the corner, or the lower bound passed to std::clamp there would
// exceed the upper one.
constexpr int kBezelCorner = 96, kBezelBar = 384;
constexpr int kScreenWidth = 750, kScreenHeight = 1000;

// pebble and vulcanite are embossed from noise and canvas gets a woven brightness pattern, while
// plastic and enamel stay flat and get a gloss instead. A new kind needs a case in covering() and
// a look at the comparisons below its switch.
enum class Covering { pebble, vulcanite, plastic, enamel, canvas };

// One row of data per skin, which the drawing functions only read. Colours are 0xRRGGBB integers
// that go through rgb() before use.
struct Body {
    const char* folder;
    const char* brand;
    const char* model;
    Covering covering;
    int coveringColour;
    int plateColour;
    bool platePolished;  // brushed metal, else painted or moulded
    int accent;
    int lettering;
    const char* family;  // lettering's typeface
    bool italic;
    // Since 0 means none, a pure black stripe cannot be asked for; 0x010101 would come closest.
    int stripe1, stripe2;  // 0: no stripes
};

// The jobs made in addVicas keep references to these rows, so the table must have static storage.
// The folder names the output directory and also feeds the seeds, so renaming one changes that
// skin's noise as well as its path.
const Body kBodies[] = {
    {"vordel", "VORDEL", "MULTI", Covering::pebble, 0x1c1c1c, 0xc9ccd0, true, 0xd0202a, 0x1a1a1a, "DejaVu Sans", false,
     0, 0},
    {"bouldor_supra", "BOULDOR", "SUPRA", Covering::pebble, 0x5a3a22, 0xb9bcc0, true, 0xe07a1e, 0x222222,
     "DejaVu Serif", false, 0, 0},
    {"luckyfloy_essel", "LUCKYFLOY", "ESSEL", Covering::vulcanite, 0x3e5366, 0xd2d5d9, true, 0xf2f2f2, 0x243140,
     "DejaVu Sans", true, 0, 0},
    {"milonta_quil", "MILONTA", "QUIL", Covering::enamel, 0x111111, 0x1a1a1a, false, 0xd4af37, 0xd4af37, "DejaVu Serif",
     true, 0, 0},
    {"monique_m3", "MONIQUE", "M3", Covering::vulcanite, 0x161616, 0xdfe2e6, true, 0xc4141c, 0x111111, "DejaVu Serif",
     true, 0, 0},
    {"paula_laurel", "PAULA", "LAUREL", Covering::plastic, 0xe9e2cf, 0xf4f0e4, false, 0x1e8c93, 0x2a2a2a, "DejaVu Sans",
     false, 0x1e8c93, 0xf0a23a},
    {"konoff_mc", "KONOFF", "MC", Covering::plastic, 0x202020, 0x2a2a2a, false, 0xe0301e, 0xf0f0f0, "DejaVu Sans",
     false, 0, 0},
    {"nixtol_am", "NIXTOL", "AM", Covering::plastic, 0xcbb89a, 0xd9c9ab, true, 0x3a3a3a, 0x3a3228, "DejaVu Sans", true,
     0, 0},
    {"aggapatix_4k", "AGGAPATIX", "4K", Covering::pebble, 0x6b4226, 0xd86a1e, false, 0xf5d9a0, 0xfff2d8, "DejaVu Sans",
     false, 0xf5d9a0, 0},
    {"axelbadt_y", "AXELBADT", "Y", Covering::pebble, 0x141414, 0x8a8f94, true, 0xe8e8e8, 0x111111, "DejaVu Sans",
     false, 0, 0},
    {"luckyfloy_now", "LUCKYFLOY", "NOW", Covering::plastic, 0xc8201e, 0xf6f6f2, false, 0xffd21f, 0xc8201e,
     "DejaVu Sans", true, 0xffd21f, 0},
    {"konoff_sevan", "KONOFF", "SEVAN", Covering::canvas, 0x4f5a32, 0xb08d57, true, 0x1a1a1a, 0x1a1a10, "DejaVu Serif",
     false, 0, 0},
    {"oldlymp_ksa", "OLDLYMP", "KSA", Covering::vulcanite, 0x2a2a2a, 0xc4c6c8, true, 0x2f6bd0, 0x222222, "DejaVu Sans",
     false, 0, 0},
};

// ---- Surfaces ---------------------------------------------------------------

// Embossed from a height field: lit from the top left.
void emboss(Picture& p, const Plane& height, float strength) {
    // The outermost pixels are left as they are, because each step reads the diagonal neighbours
    // on both sides.
    for (int y = 1; y < p.height() - 1; ++y)
        for (int x = 1; x < p.width() - 1; ++x) {
            float d = height.at(x - 1, y - 1) - height.at(x + 1, y + 1);
            // The clamp keeps the factor between 0.5 and 1.5, so steep noise can neither blacken a
            // pixel nor blow it out. At strength 2.2 a difference of 0.1 gives 1.22, while 0.3
            // would give 1.66 and is held at 1.5.
            float k = 1 + std::clamp(d * strength, -0.5f, 0.5f);
            p.r.at(x, y) *= k, p.g.at(x, y) *= k, p.b.at(x, y) *= k;
        }
}

// Layers go on in a fixed order: flat colour, relief by kind, patina, then gloss on the smooth
// kinds. The embossed kinds draw two seeds from rng and the others one, so an extra draw before
// the patina would change its pattern.
Picture covering(const Body& b, int w, int h, std::uint64_t seed) {
    Picture p(w, h, rgb(b.coveringColour));
    Rng rng(seed);
    switch (b.covering) {
    case Covering::pebble: {
        Plane hgt = fractalNoise(w, h, 16, 2, rng.next(), 0.4f);
        // Stretches the noise so that all below 0.3 becomes flat valley and all above 0.7 flat
        // top, leaving relief only on the slopes between. A value of 0.5 maps to 0.5 and then, by
        // the power 0.6, to about 0.66. The clamp must come before the power, since a negative
        // base with a fractional exponent yields NaN.
        for (float& v : hgt.values()) v = std::pow(std::clamp((v - 0.3f) * 2.5f, 0.0f, 1.0f), 0.6f);
        emboss(p, hgt, 2.2f);
        break;
    }
    case Covering::vulcanite: {
        Plane hgt = fractalNoise(w, h, 7, 2, rng.next(), 0.5f);
        emboss(p, hgt, 2.5f);
        break;
    }
    case Covering::canvas:
        p.forEach([&](int x, int y, Rgb& c) {
            // Columns in bands of 3.5 pixels alternate between two phases 1.5 radians apart, which
            // breaks the grid into an over-and-under weave. The product stays within ±1, so
            // brightness varies by at most 12 percent.
            float weave = std::sin(x * 0.9f) * std::sin(y * 0.9f + (int(x / 3.5f) % 2) * 1.5f);
            float k = 1 + 0.12f * weave;
            c.r *= k, c.g *= k, c.b *= k;
        });
        break;
    case Covering::plastic:
    case Covering::enamel: break;
    }
    FilmLook wear;
    // Middle grey makes the film a signed offset: what is drawn above 0.5 lightens the covering
    // and what is below darkens it.
    wear.base = grey(0.5f);
    wear.mottle = b.covering == Covering::enamel ? 0.01f : 0.03f;
    wear.grain = b.covering == Covering::plastic || b.covering == Covering::enamel ? 0.01f : 0.02f;
    wear.chromaGrain = 0;
    wear.vignette = 0.2f;
    Picture patina = drawFilm(w, h, wear, rng.next());
    p.forEach([&](int x, int y, Rgb& c) {
        // Only red is read and the same offset goes to all three channels, so the wear shifts
        // brightness and adds no tint of its own. A patina value of 0.6 adds 0.08.
        float d = (patina.r.at(x, y) - 0.5f) * 0.8f;
        c.r += d, c.g += d, c.b += d;
    });
    // Gloss on smooth coverings: a broad soft highlight.
    if (b.covering == Covering::plastic || b.covering == Covering::enamel) {
        p.forEach([&](int x, int y, Rgb& c) {
            float u = float(x) / w, v = float(y) / h;
            // A bell centred 30 percent across and 35 percent down. A quarter of the width to the
            // side, at u = 0.55, it has fallen to 1/e, about 0.37.
            float gloss = std::exp(-std::pow((u - 0.3f) / 0.25f, 2.0f) - std::pow((v - 0.35f) / 0.4f, 2.0f));
            c = lerp(c, grey(1), gloss * (b.covering == Covering::enamel ? 0.18f : 0.1f));
        });
    }
    // The offsets above can push values outside 0 to 1; drawBack clamps once, after everything is
    // composited.
    return p;
}

// Polished plates get horizontal brushing, the others a fainter, cloudy unevenness. Both are added
// equally to the three channels, so the plate's hue comes from plateColour alone.
Picture plateMaterial(const Body& b, int w, int h, std::uint64_t seed) {
    Picture p(w, h, rgb(b.plateColour));
    if (b.platePolished) {
        Plane n = grain(w, h, seed, 0.6f);
        // Smearing the grain along the rows turns its dots into brush streaks. Averaging also
        // flattens the contrast, which is why normalize follows before the values are scaled
        // around 0.5.
        blurAlongRows(n, 50);
        normalize(n);
        for (float& v : n.values()) v = (v - 0.5f) * 0.12f;
        p.add(n, {1, 1, 1});
    } else {
        Plane n = fractalNoise(w, h, 30, 3, seed);
        for (float& v : n.values()) v = (v - 0.5f) * 0.03f;
        p.add(n, {1, 1, 1});
    }
    // A cylinder's highlight down the plate's height.
    p.forEach([&](int, int y, Rgb& c) {
        float v = float(y) / h;
        // The factor is about 0.84 at the top edge, peaks near 1.08 at 30 percent of the height
        // and falls to 0.67 at the bottom, so the plate seems to curve away.
        float k = 0.82f + 0.3f * std::exp(-std::pow((v - 0.3f) / 0.18f, 2.0f)) - 0.15f * v;
        c.r *= k, c.g *= k, c.b *= k;
    });
    return p;
}

// Runs from light through the base colour to dark, then back to nearly light; the quick change
// between 0.45 and 0.55 is what reads as a metallic reflection. The caller owns the returned
// pattern and must destroy it after use.
cairo_pattern_t* metalGradient(Rgb base, double x0, double y0, double x1, double y1) {
    cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
    Rgb hi = lerp(base, grey(1), 0.6f), lo = lerp(base, grey(0), 0.45f);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 0.45, base.r, base.g, base.b);
    cairo_pattern_add_color_stop_rgb(g, 0.55, lo.r, lo.g, lo.b);
    cairo_pattern_add_color_stop_rgb(g, 1, hi.r * 0.9, hi.g * 0.9, hi.b * 0.9);
    return g;
}

// How far a dial's shadow reaches from its centre, in dial radii.
constexpr double kDialShadowReach = 1.07;

// Painted from back to front: shadow, metal disc, knurling, then a smaller top face. The drawing
// reaches beyond r because of the shadow, so a caller that must not clip it calls fitDialShadow
// first.
void knurledDial(const Canvas& c, double cx, double cy, double r, Rgb metal, int teeth) {
    cairo_t* cr = c.cr();
    // The lowest point lies at 0.05 r + 1.02 r = 1.07 r below the centre, which is the value of
    // kDialShadowReach. Change the two together.
    c.circle(cx + r * 0.03, cy + r * 0.05, r * 1.02);
    c.setColour(grey(0), 0.4);
    cairo_fill(cr);
    cairo_pattern_t* g = metalGradient(metal, cx - r, cy - r, cx + r, cy + r);
    c.circle(cx, cy, r);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // Cairo holds its own reference to the current source, so the pattern can be released while it
    // is still set.
    cairo_pattern_destroy(g);
    // The floor of one pixel keeps the knurling visible on small dials: a radius of 40 would
    // otherwise give 0.8.
    cairo_set_line_width(cr, std::max(1.0, r * 0.02));
    // All teeth are collected into one path and stroked once below, so the translucent colour does
    // not build up where lines touch. With 60 teeth they stand 6 degrees apart.
    for (int i = 0; i < teeth; ++i) {
        double a = i * 2 * M_PI / teeth;
        cairo_move_to(cr, cx + std::cos(a) * r * 0.86, cy + std::sin(a) * r * 0.86);
        cairo_line_to(cr, cx + std::cos(a) * r, cy + std::sin(a) * r);
    }
    c.setColour(grey(0.1f), 0.45);
    cairo_stroke(cr);
    // The inner circle is shifted up and left of the outer one, which moves the bright spot off
    // centre. The face ends at 0.8 r, short of the teeth that begin at 0.86 r.
    cairo_pattern_t* top = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, r * 0.05, cx, cy, r * 0.8);
    Rgb hi = lerp(metal, grey(1), 0.7f), lo = lerp(metal, grey(0), 0.2f);
    cairo_pattern_add_color_stop_rgb(top, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(top, 1, lo.r, lo.g, lo.b);
    c.circle(cx, cy, r * 0.8);
    cairo_set_source(cr, top);
    cairo_fill(cr);
    cairo_pattern_destroy(top);
}

// A round picture whose dial of radius r must keep its shadow on the canvas:
// everything is drawn shrunk about the centre just enough for that.
void fitDialShadow(const Canvas& c, double side, double r) {
    cairo_t* cr = c.cr();
    // The trigger has side 390 and r 193, so k = 194 / 206.5, about 0.94; the knob with side 120
    // and r 56 gets about 0.98. One pixel of margin is kept on each side, and the minimum with 1
    // means a dial is never enlarged.
    double k = std::min(1.0, (side / 2 - 1) / (kDialShadowReach * r));
    // Moving the origin to the centre, scaling and moving back keeps the centre in place. It
    // affects only what is drawn afterwards, so it must come before the first shape, and callers
    // go on using unscaled coordinates.
    cairo_translate(cr, side / 2, side / 2);
    cairo_scale(cr, k, k);
    cairo_translate(cr, -side / 2, -side / 2);
}

// The slot is a thick line tilted by about 16 degrees, with its ends inside the head. All sizes
// are fractions of r.
void screwHead(const Canvas& c, double x, double y, double r, Rgb metal) {
    cairo_t* cr = c.cr();
    cairo_pattern_t* g = metalGradient(metal, x - r, y - r, x + r, y + r);
    c.circle(x, y, r);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    c.setColour(grey(0.1f), 0.7);
    cairo_set_line_width(cr, r * 0.25);
    cairo_move_to(cr, x - r * 0.7, y - r * 0.2);
    cairo_line_to(cr, x + r * 0.7, y + r * 0.2);
    cairo_stroke(cr);
}

// Typeface and slant come from the body, while the caller picks size and weight. The family
// pointer comes from the static table.
Lettering letters(const Body& b, double size, bool bold = true) {
    return {b.family, size, bold, b.italic, false, 0.12};
}

// ---- back.jpg ---------------------------------------------------------------

Picture drawBack(const Body& b, std::uint64_t seed) {
    // The covering takes the first number and the plate the second; swapping the two calls would
    // give every skin different textures.
    Rng rng(seed);
    Picture back = covering(b, kBackWidth, kBackHeight, rng.next());
    Picture plate = plateMaterial(b, kBackWidth, kPlateBottom, rng.next());
    // The plate replaces the covering's top 450 rows outright. The covering is still drawn at full
    // height, so its gloss and vignette are placed relative to the whole screen.
    for (int y = 0; y < kPlateBottom; ++y)
        for (int x = 0; x < kBackWidth; ++x) {
            back.r.at(x, y) = plate.r.at(x, y), back.g.at(x, y) = plate.g.at(x, y), back.b.at(x, y) = plate.b.at(x, y);
        }

    // The fittings are drawn on a canvas of their own and laid over the textures in one step near
    // the end.
    Canvas c(kBackWidth, kBackHeight);
    cairo_t* cr = c.cr();
    Rgb metal = rgb(b.plateColour), accent = rgb(b.accent);
    // The seam where plate meets covering, and the covering's shadow under it.
    cairo_pattern_t* shadow = cairo_pattern_create_linear(0, kPlateBottom, 0, kPlateBottom + 60);
    cairo_pattern_add_color_stop_rgba(shadow, 0, 0, 0, 0, 0.55);
    cairo_pattern_add_color_stop_rgba(shadow, 1, 0, 0, 0, 0);
    cairo_rectangle(cr, 0, kPlateBottom, kBackWidth, 60);
    cairo_set_source(cr, shadow);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);
    c.setColour(lerp(metal, grey(1), 0.5f), 0.8);
    // Three bright pixels from row 444, with three rows of plate left below them, read as a
    // bevelled edge.
    cairo_rectangle(cr, 0, kPlateBottom - 6, kBackWidth, 3);
    cairo_fill(cr);

    // Stripes across the body, for the makers that wear them.
    if (b.stripe1) {
        // Drawn after the shadow, so the stripe covers that part of it. It spans rows 464 to 490
        // and the second one 496 to 522, leaving a gap of 6; the accent dot starts lower, at 544.
        c.setColour(rgb(b.stripe1));
        cairo_rectangle(cr, 0, kPlateBottom + 14, kBackWidth, 26);
        cairo_fill(cr);
    }
    if (b.stripe2) {
        c.setColour(rgb(b.stripe2));
        cairo_rectangle(cr, 0, kPlateBottom + 46, kBackWidth, 26);
        cairo_fill(cr);
    }

    // Dials on the top plate, cut off by the screen's top edge.
    knurledDial(c, 150, 40, 150, lerp(metal, grey(0.5f), 0.2f), 60);
    knurledDial(c, kBackWidth - 170, 30, 170, lerp(metal, grey(0.5f), 0.2f), 72);
    c.setColour(grey(0.1f), 0.85);
    Lettering scale{"DejaVu Sans", 22, true, false, true, 0};
    // The speed scale printed on the plate around the dial.
    const char* speeds[] = {"B", "1", "4", "15", "60", "250", "1000"};
    for (int i = 0; i < 7; ++i) {
        // Canvas y grows downwards, so these angles, 21.6 to 151.2 degrees, run clockwise along
        // the lower arc, the part left on screen. "15", at index 3, sits at 86.4 degrees, almost
        // straight below the dial's centre.
        double a = M_PI * (0.12 + i * 0.12);
        double r = 188;
        c.text(speeds[i], scale, kBackWidth - 170 + std::cos(a) * r, 30 + std::sin(a) * r + 8, Align::center);
    }
    // The maker's name, left and right of the info button.
    // (Between the info button above and the heading below.)
    c.setColour(rgb(b.lettering));
    // The brand is anchored at its left end and the model at its right, so longer names grow
    // towards the middle.
    c.text(b.brand, letters(b, 46), 64, 305, Align::left);
    auto luminance = [](Rgb v) { return 0.3f * v.r + 0.59f * v.g + 0.11f * v.b; };
    // The model is lettered in the accent only if its brightness differs enough from the plate.
    // For konoff_mc the difference is about 0.22, below the limit, so its red gives way to the
    // lettering colour.
    bool accentReads = std::abs(luminance(accent) - luminance(metal)) > 0.25f;
    c.setColour(accentReads ? accent : rgb(b.lettering));
    c.text(b.model, letters(b, 46), kBackWidth - 64, 305, Align::right);
    // Accessory shoe under the info button.
    c.setColour(lerp(metal, grey(0), 0.35f));
    c.roundedRect(kBackWidth / 2.0 - 110, 8, 220, 90, 10);
    cairo_fill(cr);
    c.setColour(lerp(metal, grey(0), 0.6f));
    cairo_rectangle(cr, kBackWidth / 2.0 - 80, 20, 160, 50);
    cairo_fill(cr);
    for (double x : {60.0, kBackWidth - 60.0}) screwHead(c, x, kPlateBottom - 50, 14, metal);

    // Lower body: the maker's mark under the controls and the strap lugs.
    c.setColour(lerp(rgb(b.coveringColour), grey(b.covering == Covering::plastic ? 0 : 1), 0.35f), 0.8);
    // The two escaped bytes are a middle dot in UTF-8. The colour set above is mixed from the
    // covering's own, towards black on plastic and towards white on the rest.
    c.text(std::string(b.brand) + " \xc2\xb7 " + b.model, letters(b, 34, false), kBackWidth / 2.0, kBackHeight - 24,
           Align::center);
    // Each lug is centred on a screen edge, so only its inner 40 pixels show.
    for (double x : {0.0, double(kBackWidth)}) {
        cairo_pattern_t* lug = metalGradient(metal, x - 40, 1200, x + 40, 1300);
        c.roundedRect(x - 40, 1180, 80, 140, 30);
        cairo_set_source(cr, lug);
        cairo_fill(cr);
        cairo_pattern_destroy(lug);
    }
    // A red dot, a self-timer lamp, whatever the maker likes: a small accent.
    c.setColour(accent);
    c.circle(kBackWidth - 110, kPlateBottom + 110, 16);
    cairo_fill(cr);
    c.compositeOnto(back);
    // Must follow the compositing, as the textures below may still hold values outside the range.
    back.clamp();
    return back;
}

// ---- underneath.jpg: the focusing screen --------------------------------------

Picture drawScreen(const Body& b, std::uint64_t seed) {
    FilmLook glass;
    // A dark grey with 15 percent of the covering's colour, so that the screen keeps a hint of its
    // body.
    glass.base = lerp(grey(0.16f), rgb(b.coveringColour), 0.15f);
    glass.mottle = 0.02f;
    glass.grain = 0.04f;
    glass.grainClump = 0.6f;
    glass.chromaGrain = 0;
    glass.vignette = 0.5f;
    Picture p = drawFilm(kScreenWidth, kScreenHeight, glass, seed);
    Canvas c(kScreenWidth, kScreenHeight);
    cairo_t* cr = c.cr();
    double cx = kScreenWidth / 2.0, cy = kScreenHeight / 2.0;
    c.setColour(grey(0.75f), 0.25);
    cairo_set_line_width(cr, 1.5);
    // Lines at one and two thirds: x = 250 and 500, y about 333 and 667. One stroke for all four
    // keeps the crossings as faint as the lines.
    for (int i = 1; i < 3; ++i) {
        cairo_move_to(cr, kScreenWidth * i / 3.0, 0);
        cairo_line_to(cr, kScreenWidth * i / 3.0, kScreenHeight);
        cairo_move_to(cr, 0, kScreenHeight * i / 3.0);
        cairo_line_to(cr, kScreenWidth, kScreenHeight * i / 3.0);
    }
    cairo_stroke(cr);
    // Microprism ring and split circle.
    for (double r = 60; r < 120; r += 6) {
        c.circle(cx, cy, r);
        // Tests whether r / 6 is odd, so that light and dark rings alternate: r = 60 gives 10 - 10
        // = 0 and is dark, r = 66 gives 11 - 10 = 1 and is light.
        c.setColour(grey(r / 6 - std::floor(r / 12) * 2 > 0.5 ? 0.55f : 0.25f), 0.25);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    c.circle(cx, cy, 60);
    c.setColour(grey(0.35f), 0.6);
    cairo_fill(cr);
    c.setColour(grey(0.8f), 0.5);
    // The line width of 3 is still the one set in the ring loop.
    cairo_move_to(cr, cx - 60, cy);
    cairo_line_to(cr, cx + 60, cy);
    cairo_stroke(cr);
    c.setColour(grey(0.7f), 0.35);
    // The space after the dot is needed: without it the F of the next word would be read as part
    // of the hexadecimal escape.
    c.text(std::string(b.brand) + " \xc2\xb7 FOCUSING SCREEN", {"DejaVu Sans", 20, true, false, true, 0.2}, cx,
           kScreenHeight - 40, Align::center);
    c.compositeOnto(p);
    p.clamp();
    return p;
}

// ---- trigger.png ------------------------------------------------------------

Picture drawTrigger(const Body& b) {
    Canvas c(kTriggerSize, kTriggerSize);
    cairo_t* cr = c.cr();
    double s = kTriggerSize, cx = s / 2, cy = s / 2;
    Rgb metal = rgb(b.plateColour), accent = rgb(b.accent);
    // Has to precede all drawing here, or the dial and the parts on top of it would be scaled
    // differently.
    fitDialShadow(c, s, s / 2 - 2);
    // The collar: knurled metal ring with the maker's name around it.
    knurledDial(c, cx, cy, s / 2 - 2, metal, 90);
    c.circle(cx, cy, s * 0.36);
    c.setColour(lerp(metal, grey(0), 0.55f));
    cairo_fill(cr);
    // The name set around the collar.
    std::string ring = std::string(b.brand) + " \xc2\xb7 " + b.model + " \xc2\xb7 ";
    Lettering small{"DejaVu Sans", 19, true, false, true, 0};
    // Starts 0.9 radians, about 52 degrees, left of the top and runs clockwise. The text is not
    // fitted to the circle, so a longer name simply reaches further round.
    double radius = s * 0.405, angle = -M_PI / 2 - 0.9;
    c.setColour(lerp(metal, grey(0), 0.7f), 0.9);
    for (std::size_t i = 0; i < ring.size();) {
        // Keeps the two bytes of the middle dot together. This handles ASCII and two-byte UTF-8
        // only; a name with longer sequences would be cut inside a character.
        std::size_t len = (static_cast<unsigned char>(ring[i]) >= 0xc0) ? 2 : 1;
        std::string glyph = ring.substr(i, len);
        i += len;
        double w = c.textWidth(glyph, small);
        // Half the glyph's width is advanced before drawing and half after, plus 1.5 pixels of
        // spacing, so each glyph is centred on its own angle. A 12-pixel glyph moves the angle by
        // 6 / 158 and then 7.5 / 158 radians.
        angle += w / 2 / radius;
        cairo_save(cr);
        cairo_translate(cr, cx + std::cos(angle) * radius, cy + std::sin(angle) * radius);
        cairo_rotate(cr, angle + M_PI / 2);
        // After the rotation the local y axis points at the dial's centre, so the 7 shifts the
        // glyph inwards.
        c.text(glyph, small, 0, 7, Align::center);
        // Drops this glyph's rotation but keeps the scale set by fitDialShadow.
        cairo_restore(cr);
        angle += (w / 2 + 1.5) / radius;
    }
    // The button itself: a domed cap in the maker's accent, or chrome.
    Rgb cap = b.platePolished && b.accent == 0xf2f2f2 ? metal : accent;
    // In the present table only luckyfloy_essel meets the condition above and gets a cap in plate
    // metal.
    cairo_pattern_t* dome = cairo_pattern_create_radial(cx - s * 0.1, cy - s * 0.12, s * 0.02, cx, cy, s * 0.33);
    Rgb hi = lerp(cap, grey(1), 0.75f), lo = lerp(cap, grey(0), 0.45f);
    cairo_pattern_add_color_stop_rgb(dome, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(dome, 0.45, cap.r, cap.g, cap.b);
    cairo_pattern_add_color_stop_rgb(dome, 1, lo.r, lo.g, lo.b);
    c.circle(cx, cy, s * 0.32);
    cairo_set_source(cr, dome);
    cairo_fill(cr);
    cairo_pattern_destroy(dome);
    // Filling consumed the path, so the circle is set again for its outline.
    c.circle(cx, cy, s * 0.32);
    c.setColour(grey(0), 0.5);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // A cable-release thread in the middle.
    c.circle(cx, cy, s * 0.045);
    c.setColour(lerp(cap, grey(0), 0.6f));
    cairo_fill(cr);
    return c.toPicture();
}

// ---- lens_selector.png: the variator's knob -------------------------------------

Picture drawKnob(const Body& b) {
    Canvas c(kKnobSize, kKnobSize);
    cairo_t* cr = c.cr();
    double s = kKnobSize;
    fitDialShadow(c, s, s / 2 - 4);
    knurledDial(c, s / 2, s / 2, s / 2 - 4, rgb(b.plateColour), 36);
    // The index across the knob, at right angles to the slider's track.
    c.setColour(rgb(b.accent));
    cairo_set_line_width(cr, s * 0.08);
    // Round caps add half the line width at each end, so the index spans 24 to 96, within the
    // dial's top face.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, s * 0.24, s / 2);
    cairo_line_to(cr, s * 0.76, s / 2);
    cairo_stroke(cr);
    return c.toPicture();
}

// ---- viewfinder/*.png: the bezel ---------------------------------------------

void writeBezel(const Folders& f, const std::string& folder, const Body& b, std::uint64_t seed) {
    const int n = 2 * kBezelCorner + kBezelBar;
    Rgb metal = rgb(b.plateColour);
    Picture bezel(n, n, metal, true);
    Plane streaks = grain(n, n, seed, 0.6f);
    blurAlongRows(streaks, 20);
    normalize(streaks);
    // A raised rim, lit from the top left, with a dark lip at the inside.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dl = x, dt = y, dr = n - 1 - x, db = n - 1 - y;
            // Inside the window d goes on rising, to nearly 3 at the centre, hence the clamp in
            // the next step.
            float d = std::min({dl, dt, dr, db}) / kBezelCorner;  // 0 outside .. 1 at the window
            bool lit = std::min(dl, dt) < std::min(dr, db);
            float rim = std::sin(float(M_PI) * std::clamp(d, 0.0f, 1.0f));
            // At the outer edge a lit side gets 1.15 and a shaded one 0.70, before the streaks add
            // or take a few hundredths. The difference shrinks towards the window, where 1 - d
            // reaches 0.
            float k = 0.85f + (lit ? 0.3f : -0.15f) * (1 - d) + 0.1f * rim + (streaks.at(x, y) - 0.5f) * 0.08f;
            if (d > 0.82f) k *= 0.35f;  // the dark lip
            Rgb c{metal.r * k, metal.g * k, metal.b * k};
            bezel.r.at(x, y) = c.r, bezel.g.at(x, y) = c.g, bezel.b.at(x, y) = c.b;
            // The window: open inside, a soft edge.
            bezel.a.at(x, y) = std::clamp((1.0f - d) * kBezelCorner, 0.0f, 1.0f);
        }
    // Rounded window corners: the video shows through a rounded opening.
    float radius = kBezelCorner * 0.45f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float cxp = std::clamp(float(x), float(kBezelCorner) + radius, float(n - kBezelCorner) - radius);
            float cyp = std::clamp(float(y), float(kBezelCorner) + radius, float(n - kBezelCorner) - radius);
            bool inside = x >= kBezelCorner && y >= kBezelCorner && x < n - kBezelCorner && y < n - kBezelCorner;
            if (!inside) continue;
            float dist = std::hypot(x - cxp, y - cyp);
            bezel.a.at(x, y) = std::clamp(dist - radius + 0.5f, 0.0f, 1.0f);
            if (bezel.a.at(x, y) > 0) {
                bezel.r.at(x, y) = metal.r * 0.3f, bezel.g.at(x, y) = metal.g * 0.3f, bezel.b.at(x, y) = metal.b * 0.3f;
            }
        }
    bezel.clamp();
    const int c = kBezelCorner, m = kBezelBar;
    struct Cell {
        const char* name;
        int x, y, w, h;
    };
    // The names are the file names. The rectangles do not overlap: corners are 96 by 96 and bars
    // 384 long by 96 thick.
    const Cell cells[] = {
        {"tlc", 0, 0, c, c},         {"tb", c, 0, m, c},     {"trc", c + m, 0, c, c}, {"rb", c + m, c, c, m},
        {"brc", c + m, c + m, c, c}, {"bb", c, c + m, m, c}, {"blc", 0, c + m, c, c}, {"lb", 0, c, c, m},
    };
    for (const Cell& cell : cells) {
        Picture piece(cell.w, cell.h, {}, true);
        for (int y = 0; y < cell.h; ++y)
            for (int x = 0; x < cell.w; ++x) {
                piece.r.at(x, y) = bezel.r.at(cell.x + x, cell.y + y);
                piece.g.at(x, y) = bezel.g.at(cell.x + x, cell.y + y);
                piece.b.at(x, y) = bezel.b.at(cell.x + x, cell.y + y);
                piece.a.at(x, y) = bezel.a.at(cell.x + x, cell.y + y);
            }
        writePng(f, folder + "viewfinder/" + cell.name + ".png", piece);
    }
}

// Each seed comes from the folder and the picture's name, so a skin looks the same whatever the
// order of the jobs or the number of threads. The trigger and the knob use no noise and need none.
void drawSkin(const Folders& f, const std::string& folder, const Body& b) {
    writeJpeg(f, folder + "back.jpg", drawBack(b, seedOf(folder + "back")), 0.9);
    writeJpeg(f, folder + "underneath.jpg", drawScreen(b, seedOf(folder + "underneath")), 0.9);
    writePng(f, folder + "trigger.png", drawTrigger(b));
    writePng(f, folder + "lens_selector.png", drawKnob(b));
    writeBezel(f, folder, b, seedOf(folder + "bezel"));
}

}  // namespace

void addVicas(Jobs& jobs) {
    for (const Body& b : kBodies) {
        std::string folder = std::string("vicas/") + b.folder + "/";
        // One job makes all twelve pictures of a skin. The folder doubles as the job's path and is
        // handed back as p; its trailing slash matters, because file names are appended directly.
        // Capturing b by reference is sound because it refers to the static table.
        jobs.push_back({folder, 6.0, [&b](const Folders& f, const std::string& p) { drawSkin(f, p, b); }});
    }
}

}  // namespace art
