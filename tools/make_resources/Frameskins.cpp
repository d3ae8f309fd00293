// The twenty frameskins: eight border pieces with alpha cut from one atlas,
// the overlay texture of the same layout, each frame its own material. The
// margins come from the frameskin's info text, so the window the art leaves
// open is exactly as deep as the photo reaches under the border.

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "tools/make_resources/Bundle.h"
#include "tools/make_resources/Film.h"
#include "tools/make_resources/FrameArt.h"

namespace art {

namespace {

// ---- Materials ------------------------------------------------------------

// Streaks along the bars' length: brushed metal and the like.
Picture streaked(const FrameArt& a, Rgb base, float strength, bool horizontal, std::uint64_t seed, float length = 60) {
    // The noise starts without direction; blurring it along one axis only is what turns it into
    // streaks. Blurring flattens its contrast, which is why it is normalised before use.
    Plane n = grain(a.g.width(), a.g.height(), seed, 0.6f);
    if (horizontal) blurAlongRows(n, length);
    else blurAlongColumns(n, length);
    normalize(n);
    Picture p = a.plain(base);
    // Recentres the noise around zero: 0.5 adds nothing, 1 adds the full strength and 0 takes it
    // away. The same amount then goes to all three channels, so streaks do not tint the metal.
    for (float& v : n.values()) v = (v - 0.5f) * 2 * strength;
    p.add(n, {1, 1, 1});
    return p;
}

// Wood: grain lines along the bar with slow waves and rings.
Picture wood(const FrameArt& a, Rgb light, Rgb dark, bool horizontal, std::uint64_t seed) {
    Picture p = a.plain(light);
    p.forEach([&](int x, int y, Rgb& c) {
        // From here u runs along the bar and v across it, so one formula serves both directions.
        // The noise is stretched far more along u than v, which gives the grain its direction.
        float u = horizontal ? x : y, v = horizontal ? y : x;
        float wave = fbm(seed, u / 700.0f, v / 90.0f, 4);
        // Without the wave the rings would be straight lines repeating about every 44 pixels; the
        // wave term bends and crowds them.
        float rings = 0.5f + 0.5f * std::sin((v / 7.0f + wave * 18.0f));
        float fine = fbm(seed + 9, u / 40.0f, v / 2.5f, 2);
        // Rings carry most of the tone and the fine fibres break them up. A ring of 1 with fine
        // noise of 0.5 gives 0.825, close to the dark colour; the clamp keeps the mix between the
        // two woods.
        float t = std::clamp(rings * 0.7f + fine * 0.45f - 0.1f, 0.0f, 1.0f);
        c = lerp(light, dark, t);
    });
    return p;
}

Picture film(const FrameArt& a, const FilmLook& look, std::uint64_t seed) {
    return drawFilm(a.g.width(), a.g.height(), look, seed);
}

// Leaves the alpha plane alone, so a material can be laid down without disturbing the shape of the
// frame. The material has to be the size of the atlas.
void copyColour(FrameArt& a, const Picture& m) { a.picture.r = m.r, a.picture.g = m.g, a.picture.b = m.b; }

// ---- Profiles across a bar (0 outer edge, 1 window) -------------------------

float roundedEdge(float t) { return std::min(1.0f, t / 0.08f); }
// Rises to the middle of the bar and falls again, so shade lights one half and darkens the other,
// as on a padded bar.
float pillow(float t) { return std::sin(float(M_PI) * t); }
// A rounded hump over the outer 55 % of the bar, then a step up to 0.5 that slopes back to 0 at
// the window. The step is so steep that shade reaches its limit there and draws a crisp line along
// the bar.
float moulding(float t) {
    return 0.6f * std::sin(float(M_PI) * std::min(1.0f, t / 0.55f)) +
           (t > 0.55f ? 0.5f - 0.5f * (t - 0.55f) / 0.45f : 0);
}
// Flat for the outer 70 %, then dropping from 1 to -0.6 at the window. The falling slope reverses
// the light, so the top and left bevels turn dark and the bottom and right ones bright, as in a
// sunken opening.
float deepBevel(float t) { return t < 0.7f ? 1.0f : 1.0f - (t - 0.7f) / 0.3f * 1.6f; }
// A tight roll on the outer quarter and a shallow swell over the rest. Both parts are 0 where they
// meet at 0.25, so there is no step between them.
float rolledRim(float t) {
    return t < 0.25f ? std::sin(float(M_PI) * t / 0.25f) * 0.8f : 0.2f * std::sin(float(M_PI) * (t - 0.25f) / 0.75f);
}

// ---- Decoration helpers -----------------------------------------------------

void keyline(const FrameArt& a, const Canvas& c, float insetFraction, double width, Rgb colour, double alpha = 1) {
    const FrameGeometry& g = a.g;
    // An inset of 0 lies on the window's edge and 1 on the outer edge; between them the line sits
    // where across is 1 minus the inset. With a window edge at 297, an inset of 0.4 puts the left
    // line at 178.2. The fraction applies to each bar separately, so unequal bars get unequal
    // distances.
    double x0 = g.windowLeft() * (1 - insetFraction), y0 = g.windowTop() * (1 - insetFraction);
    double x1 = g.windowRight() + (g.width() - g.windowRight()) * insetFraction;
    double y1 = g.windowBottom() + (g.height() - g.windowBottom()) * insetFraction;
    cairo_rectangle(c.cr(), x0, y0, x1 - x0, y1 - y0);
    c.setColour(colour, alpha);
    cairo_set_line_width(c.cr(), width);
    cairo_stroke(c.cr());
}

// The corners' centres, half way across their cells.
struct Corner {
    double x, y;
};
Corner cornerCentre(const FrameGeometry& g, int i) {
    // The centre is taken between the outer edge and the window, not the cell border, so ornaments
    // look centred on the visible frame. Index 0 is top left, 1 top right, 2 bottom left and 3
    // bottom right.
    double lx = g.windowLeft() / 2, rx = g.width() - (g.width() - g.windowRight()) / 2;
    double ty = g.windowTop() / 2, by = g.height() - (g.height() - g.windowBottom()) / 2;
    return {i % 2 == 0 ? lx : rx, i < 2 ? ty : by};
}

void screw(const Canvas& c, double x, double y, double r, double angle) {
    cairo_t* cr = c.cr();
    // The highlight sits towards the upper left and the shadow disc below is pushed to the lower
    // right, which agrees with the light that shade assumes.
    cairo_pattern_t* head = cairo_pattern_create_radial(x - r * 0.3, y - r * 0.3, r * 0.1, x, y, r);
    cairo_pattern_add_color_stop_rgb(head, 0, 0.95, 0.95, 0.95);
    cairo_pattern_add_color_stop_rgb(head, 0.7, 0.55, 0.56, 0.58);
    cairo_pattern_add_color_stop_rgb(head, 1, 0.3, 0.3, 0.32);
    c.circle(x + r * 0.12, y + r * 0.15, r * 1.05);
    c.setColour(grey(0), 0.35);
    cairo_fill(cr);
    c.circle(x, y, r);
    // The gradient becomes the source only now, because the shadow's colour had replaced any
    // source set earlier.
    cairo_set_source(cr, head);
    cairo_fill(cr);
    cairo_pattern_destroy(head);
    cairo_set_line_width(cr, r * 0.22);
    c.setColour(grey(0.18f));
    // The slot runs through the centre in both directions, so angles from 0 to pi already cover
    // each possible position.
    cairo_move_to(cr, x - std::cos(angle) * r * 0.75, y - std::sin(angle) * r * 0.75);
    cairo_line_to(cr, x + std::cos(angle) * r * 0.75, y + std::sin(angle) * r * 0.75);
    cairo_stroke(cr);
}

// ---- The frames ------------------------------------------------------------

void paula6(FrameArt& a) {
    FilmLook l;
    l.base = rgb(0xf4f3ee);
    l.mottle = 0.01f;
    l.grain = 0.008f;
    l.chromaGrain = 0;
    // Each design draws its seeds from the frame's own generator in sequence. Adding or removing a
    // draw changes the later random parts of that design but not those of other frames.
    copyColour(a, film(a, l, a.rng.next()));
    a.shade(roundedEdge, 0.05f);
    Canvas c(a.g.width(), a.g.height());
    keyline(a, c, 0.0f, 3, grey(0.78f));
    a.decorate(c);
    // Has to follow the decoration: it overwrites the whole window, including the inner half of
    // the keyline stroked on the window's edge, and would otherwise have its own colour painted
    // over. Rounding only scales alpha at the outer corners.
    a.windowShadow(0.55f);
    a.roundCorners(14);
}

void diametal1(FrameArt& a) {
    Rgb steel = rgb(0x9da2a8);
    // Two sheets of the same steel, brushed in different directions, so the streaks turn at the
    // mitres as they would on four separate bars.
    Picture along = streaked(a, steel, 0.08f, true, a.rng.next());
    Picture down = streaked(a, steel, 0.08f, false, a.rng.next());
    a.mitred(along, down);
    a.shade(moulding, 0.35f);
    Canvas c(a.g.width(), a.g.height());
    for (int i = 0; i < 4; ++i) {
        // The screw radius follows the left column, 33 pixels for 300. The random angle keeps the
        // four slots from lining up.
        Corner k = cornerCentre(a.g, i);
        screw(c, k.x, k.y, a.g.left * 0.11, a.rng.uniform(0, M_PI));
    }
    keyline(a, c, 0.02f, 2, grey(0.25f), 0.6);
    a.decorate(c);
    a.windowShadow(0.7f);
}

void tinbo1(FrameArt& a) {
    FilmLook enamel;
    enamel.base = rgb(0xe6d9a8);
    enamel.mottle = 0.03f;
    enamel.grain = 0.01f;
    enamel.scratches = 14;
    enamel.dust = 40;
    copyColour(a, film(a, enamel, a.rng.next()));
    // Rust creeping in from the outer edge.
    Plane rust = fractalNoise(a.g.width(), a.g.height(), 90, 5, a.rng.next());
    for (int y = 0; y < a.g.height(); ++y)
        for (int x = 0; x < a.g.width(); ++x) {
            // Counting the window as 1 gives it the highest rust threshold.
            float t = a.g.inWindow(x, y) ? 1 : a.g.across(x, y);
            float& v = rust.at(x, y);
            // The threshold climbs from 0.56 at the outer edge to 1.06 at the window. Noise of 0.7
            // gives rust of 0.7 at the edge and none from t 0.28 inwards; the factor 5 makes the
            // patches end sharply.
            v = std::clamp((v - 0.56f - t * 0.5f) * 5, 0.0f, 1.0f);
        }
    a.picture.tint(rust, rgb(0x7a3a14), 0.85f);
    // Shading comes after the rust so that the rust takes on the light of the rolled rim too.
    a.shade(rolledRim, 0.6f);
    Canvas c(a.g.width(), a.g.height());
    keyline(a, c, 0.55f, 3, rgb(0xb03020), 0.8);
    keyline(a, c, 0.45f, 1.5, rgb(0xb03020), 0.6);
    a.decorate(c);
    a.windowShadow(0.65f);
    a.roundCorners(24);
}

void cardy1(FrameArt& a) {
    FilmLook kraft;
    kraft.base = rgb(0xb08a5c);
    kraft.mottle = 0.04f;
    kraft.mottleScale = 200;
    kraft.fibres = 0.8f;
    kraft.tooth = 0.02f;
    kraft.grain = 0.012f;
    copyColour(a, film(a, kraft, a.rng.next()));
    // The bevelled cut shows the card's pale core.
    a.picture.forEach([&](int x, int y, Rgb& c) {
        // Without this test the window would be painted as bevel, since across is 1 or more there.
        if (a.g.inWindow(x, y)) return;
        float t = a.g.across(x, y);
        if (t > 0.86f) {
            Side s = a.g.side(x, y);
            // This frame does not call shade, so the bevel carries the light itself: bright on top
            // and left, darker on bottom and right.
            float lit = (s == Side::top || s == Side::left) ? 0.96f : 0.82f;
            c = lerp(c, grey(lit), 0.85f);
        }
    });
    a.windowShadow(0.5f);
}

void blahite(FrameArt& a) {
    FilmLook mat;
    mat.base = grey(0.07f);
    mat.mottle = 0.01f;
    mat.grain = 0.01f;
    mat.chromaGrain = 0;
    copyColour(a, film(a, mat, a.rng.next()));
    Canvas c(a.g.width(), a.g.height());
    // The line lies at 60 % of the way from the outer edge to the window, the only contrast on an
    // otherwise black mat.
    keyline(a, c, 0.4f, 5, grey(0.96f));
    a.decorate(c);
    a.windowShadow(0.6f);
}

void forfi(FrameArt& a) {
    FilmLook rebate;
    rebate.base = rgb(0x15120f);
    rebate.mottle = 0.01f;
    rebate.grain = 0.01f;
    rebate.dust = 60;
    rebate.lightDust = true;
    copyColour(a, film(a, rebate, a.rng.next()));
    // The clear base between rebate and picture.
    a.picture.forEach([&](int x, int y, Rgb& c) {
        if (a.g.inWindow(x, y)) return;
        float t = a.g.across(x, y);
        // The mix grows from nothing at t 0.75 to 0.8 at the window, so the lighter strip has no
        // hard outer edge; half way, at 0.875, it is 0.4.
        if (t > 0.75f) c = lerp(c, rgb(0x3a3025), (t - 0.75f) / 0.25f * 0.8f);
    });
    Canvas c(a.g.width(), a.g.height());
    c.setColour(rgb(0xd8c8a0), 0.85);
    // Size and position are fractions of the corner's row and column, which keeps the lettering in
    // the bottom left and out of the top and bottom bars' stretchable middles for as long as the
    // text is short.
    c.text("FORFI 4x5  400", {"DejaVu Sans", a.g.bottom * 0.13, true, false, true, 0.1}, a.g.left * 0.2,
           a.g.height() - a.g.bottom * 0.45, Align::left);
    a.decorate(c);
    // The notch code, cut into the top edge of the top-right corner.
    double depth = a.g.top * 0.07;
    // With a right column of 300 the notches sit 225, 165 and 105 pixels from the right edge, each
    // 27 wide at the mouth. These loops have no bounds check, so the fractions must keep the
    // notches inside the atlas.
    for (int i = 0; i < 3; ++i) {
        double cx = a.g.width() - a.g.right * (0.75 - i * 0.2), half = a.g.right * 0.045;
        for (int y = 0; y < int(depth) + 1; ++y)
            for (int x = int(cx - half) - 1; x <= int(cx + half) + 1; ++x) {
                // A V notch, then two square ones.
                double open = i == 0 ? half * (1 - y / depth) : half;
                // Cover is 0 within the opening and 1 outside it, with a ramp one pixel wide
                // between. For the V the opening narrows with depth until it closes; the other two
                // keep their width.
                double cover = std::clamp(std::abs(x + 0.5 - cx) - open + 0.5, 0.0, 1.0);
                a.picture.a.at(x, y) *= float(cover);
            }
    }
    a.windowShadow(0.4f, rgb(0x0a0806));
}

void kaddoStrip(FrameArt& a) {
    FilmLook base;
    base.base = rgb(0xc46a32);
    base.mottle = 0.02f;
    base.grain = 0.012f;
    base.dust = 50;
    copyColour(a, film(a, base, a.rng.next()));
    Canvas c(a.g.width(), a.g.height());
    cairo_t* cr = c.cr();
    // Edge printing along the top and bottom rows (plain bands stretch well).
    c.setColour(rgb(0xf0b070), 0.9);
    // The bands cross the full width, so the corner pieces and the stretched middle piece join
    // without a break.
    cairo_rectangle(cr, 0, a.g.top * 0.06, a.g.width(), a.g.top * 0.03);
    // The offset of 0.09 less the thickness of 0.03 leaves the same gap of 0.06 to the edge as at
    // the top.
    cairo_rectangle(cr, 0, a.g.height() - a.g.bottom * 0.09, a.g.width(), a.g.bottom * 0.03);
    cairo_fill(cr);
    // Frame numbers in the corners.
    Lettering digits{"DejaVu Sans Mono", a.g.bottom * 0.16, true, false, false, 0};
    c.setColour(rgb(0xf3c08a));
    c.text("12", digits, a.g.left * 0.5, a.g.height() - a.g.bottom * 0.18, Align::center);
    c.text("12A", digits, a.g.width() - a.g.right * 0.5, a.g.height() - a.g.bottom * 0.18, Align::center);
    c.text("KADDO 400", {"DejaVu Sans", a.g.top * 0.13, true, false, true, 0.1}, a.g.left * 0.5, a.g.top * 0.95,
           Align::center);
    a.decorate(c);
    // The window's alpha is finished here, before the holes scale the alpha of the border.
    a.windowShadow(0.35f, rgb(0x301404));
    // Sprocket holes punched through, three in each corner cell.
    auto hole = [&](double cx, double cy, double w, double h) {
        // The box is one pixel larger than the hole on each side, so the soft edge is not cut off.
        for (int y = int(cy - h / 2) - 1; y <= int(cy + h / 2) + 1; ++y)
            for (int x = int(cx - w / 2) - 1; x <= int(cx + w / 2) + 1; ++x) {
                if (x < 0 || y < 0 || x >= a.g.width() || y >= a.g.height()) continue;
                double r = w * 0.2;
                // Distance beyond the inner rectangle whose corners are the centres of the
                // rounding; it stays 0 along the straight parts. Together with qy it gives a
                // signed distance to the outline, negative inside the hole.
                double qx = std::max(0.0, std::abs(x + 0.5 - cx) - (w / 2 - r));
                double qy = std::max(0.0, std::abs(y + 0.5 - cy) - (h / 2 - r));
                double d = std::hypot(qx, qy) - r;
                // Alpha falls to 0 half a pixel inside the outline and is untouched half a pixel
                // outside. Multiplying lets it combine with whatever alpha is already there.
                a.picture.a.at(x, y) *= float(std::clamp(d + 0.5, 0.0, 1.0));
            }
    };
    double hw = a.g.left * 0.17, hh = a.g.top * 0.3;
    for (int i = 0; i < 3; ++i) {
        // For a column of 420 the centres lie at 71.4, 197.4 and 323.4 from the edge with holes
        // 71.4 wide, so the third ends near 359, short of the window. The right side mirrors this.
        double lx = a.g.left * (0.17 + i * 0.3), rx = a.g.width() - a.g.right * (0.17 + i * 0.3);
        for (double cy : {a.g.top * 0.38, a.g.height() - a.g.bottom * 0.5}) {
            hole(lx, cy, hw, hh);
            hole(rx, cy, hw, hh);
        }
    }
}

void redbo(FrameArt& a) {
    FilmLook lacquer;
    lacquer.base = rgb(0xa3121a);
    lacquer.mottle = 0.015f;
    lacquer.grain = 0.006f;
    lacquer.chromaGrain = 0;
    copyColour(a, film(a, lacquer, a.rng.next()));
    a.shade(pillow, 0.3f);
    // A gloss band across every bar.
    a.picture.forEach([&](int x, int y, Rgb& c) {
        if (a.g.inWindow(x, y)) return;
        float t = a.g.across(x, y);
        // A narrow bell around 30 % of the bar: 0.35 at its peak and about 0.13 at t 0.37. It is
        // added after shade, so the gloss is equally strong on all four bars instead of following
        // the light.
        float gloss = std::exp(-std::pow((t - 0.3f) / 0.07f, 2.0f)) * 0.35f;
        c = lerp(c, grey(1), gloss);
    });
    Canvas c(a.g.width(), a.g.height());
    // The first gold line lies close to the window and the second close to the outer edge, framing
    // the gloss band between them.
    keyline(a, c, 0.12f, 4, rgb(0xd8b04a));
    keyline(a, c, 0.96f, 2, rgb(0xd8b04a), 0.8);
    a.decorate(c);
    a.windowShadow(0.6f);
}

void barberbox(FrameArt& a) {
    // Each direction gets its own sheet, so the grain runs along the bar and breaks at the mitre
    // like joined timber.
    Picture along = wood(a, rgb(0x6a3f22), rgb(0x2e170a), true, a.rng.next());
    Picture down = wood(a, rgb(0x6a3f22), rgb(0x2e170a), false, a.rng.next());
    a.mitred(along, down);
    a.shade(moulding, 0.3f);
    Canvas c(a.g.width(), a.g.height());
    cairo_t* cr = c.cr();
    keyline(a, c, 0.93f, 3, rgb(0xe0bb5a));
    // Gilded ornaments: a rosette in each corner.
    for (int i = 0; i < 4; ++i) {
        Corner k = cornerCentre(a.g, i);
        double r = a.g.left * 0.3;
        cairo_pattern_t* gold = cairo_pattern_create_radial(k.x - r * 0.3, k.y - r * 0.3, r * 0.1, k.x, k.y, r * 1.2);
        cairo_pattern_add_color_stop_rgb(gold, 0, 1.0, 0.93, 0.6);
        cairo_pattern_add_color_stop_rgb(gold, 0.6, 0.8, 0.6, 0.22);
        cairo_pattern_add_color_stop_rgb(gold, 1, 0.45, 0.3, 0.08);
        // Set before the petals are transformed, because cairo fixes a pattern to the coordinates
        // in force at this moment. One gradient therefore runs across the whole rosette instead of
        // restarting in each petal.
        cairo_set_source(cr, gold);
        for (int petal = 0; petal < 8; ++petal) {
            double ang = petal * M_PI / 4;
            cairo_save(cr);
            cairo_translate(cr, k.x + std::cos(ang) * r * 0.55, k.y + std::sin(ang) * r * 0.55);
            cairo_rotate(cr, ang);
            // Squashes the circle into an ellipse pointing away from the centre. The path keeps
            // this shape after the restore, so the fill happens in ordinary coordinates and the
            // next petal starts from a clean transform.
            cairo_scale(cr, 1, 0.45);
            cairo_arc(cr, 0, 0, r * 0.42, 0, 2 * M_PI);
            cairo_restore(cr);
            cairo_fill(cr);
        }
        c.circle(k.x, k.y, r * 0.32);
        cairo_fill(cr);
        cairo_pattern_destroy(gold);
        // Replaces the gold as source, so the next corner has to build and set its own gradient.
        c.setColour(rgb(0x3a2208), 0.7);
        c.circle(k.x, k.y, r * 0.12);
        cairo_fill(cr);
    }
    a.decorate(c);
    a.windowShadow(0.7f);
}

void oldaps(FrameArt& a) {
    FilmLook paper;
    paper.base = rgb(0xefe8d6);
    paper.mottle = 0.02f;
    paper.grain = 0.008f;
    paper.fibres = 0.15f;
    copyColour(a, film(a, paper, a.rng.next()));
    Canvas c(a.g.width(), a.g.height());
    c.setColour(grey(0.45f), 0.8);
    c.text("N 24 0712 \xe2\x96\xb8 3", {"DejaVu Sans Mono", a.g.bottom * 0.12, false, false, false, 0.05},
           a.g.width() - a.g.right * 0.12, a.g.height() - a.g.bottom * 0.35, Align::right);
    a.decorate(c);
    a.windowShadow(0.35f);
    // The radius follows the left column, 66 pixels for 300, so the rounding keeps its proportion
    // if the border changes.
    a.roundCorners(a.g.left * 0.22f);
}

void whidu(FrameArt& a) {
    FilmLook dusty;
    dusty.base = grey(0.95f);
    dusty.mottle = 0.02f;
    dusty.grain = 0.01f;
    dusty.dust = 700;
    dusty.hairs = 40;
    dusty.scratches = 30;
    dusty.fibres = 0.3f;
    // The wear comes entirely from the film base; there is no vector decoration, so shading and
    // shadow follow directly.
    copyColour(a, film(a, dusty, a.rng.next()));
    a.shade(roundedEdge, 0.06f);
    a.windowShadow(0.45f);
}

void inimini(FrameArt& a) {
    FilmLook l;
    l.base = rgb(0xf6f4ec);
    l.mottle = 0.012f;
    l.grain = 0.008f;
    copyColour(a, film(a, l, a.rng.next()));
    a.shade(roundedEdge, 0.05f);
    a.windowShadow(0.5f);
    a.roundCorners(a.g.left * 0.18f);
}

void polabox(FrameArt& a) {
    FilmLook l;
    l.base = rgb(0x121212);
    l.mottle = 0.01f;
    l.grain = 0.008f;
    l.chromaGrain = 0;
    copyColour(a, film(a, l, a.rng.next()));
    a.shade(roundedEdge, 0.2f);
    a.picture.forEach([&](int x, int y, Rgb& c) {
        if (a.g.inWindow(x, y)) return;
        float t = a.g.across(x, y);
        // A faint sheen centred on a fifth of the bar, at most a quarter of the way to the lighter
        // grey. It comes after shade and so looks the same on each bar.
        c = lerp(c, grey(0.3f), 0.25f * std::exp(-std::pow((t - 0.2f) / 0.1f, 2.0f)));
    });
    a.windowShadow(0.6f);
    a.roundCorners(10);
}

void whix(FrameArt& a) {
    FilmLook white;
    white.base = grey(0.93f);
    white.mottle = 0.01f;
    white.grain = 0.006f;
    copyColour(a, film(a, white, a.rng.next()));
    // The bevel's slope of about -5.3 drives shade into its limit: the top bevel is multiplied by
    // 0.4, while the bottom one goes above white and is cut back by the clamp in drawFrameskin.
    a.shade(deepBevel, 0.35f);
    a.windowShadow(0.75f);
}

void softmousse(FrameArt& a) {
    FilmLook velvet;
    velvet.base = rgb(0x2f6a3c);
    velvet.mottle = 0.05f;
    // Much smaller patches than the default of 420 pixels, so the unevenness reads as pile rather
    // than as stains.
    velvet.mottleScale = 60;
    velvet.grain = 0.03f;
    velvet.grainClump = 1.2f;
    copyColour(a, film(a, velvet, a.rng.next()));
    // At this strength the top bar reaches shade's limit over roughly its outer and inner thirds,
    // leaving the gradual change to the middle; that gives the bar its thick, padded look.
    a.shade(pillow, 0.55f);
    a.windowShadow(0.8f, rgb(0x06140a));
}

void apsend(FrameArt& a) {
    FilmLook leader;
    leader.base = rgb(0x241812);
    leader.mottle = 0.015f;
    leader.grain = 0.01f;
    leader.scratches = 10;
    leader.lightDust = true;
    copyColour(a, film(a, leader, a.rng.next()));
    // The magnetic layer's sheen along the bars.
    a.picture.forEach([&](int x, int y, Rgb& c) {
        if (a.g.inWindow(x, y)) return;
        float t = a.g.across(x, y);
        // A broad bell centred on the middle of the bar, which fades to about a third of its
        // strength at t 0.3 and 0.7.
        c = lerp(c, rgb(0x5a4434), 0.35f * std::exp(-std::pow((t - 0.5f) / 0.2f, 2.0f)));
    });
    Canvas c(a.g.width(), a.g.height());
    cairo_t* cr = c.cr();
    c.setColour(rgb(0xe8e0d0), 0.9);
    for (int i = 0; i < 4; ++i) {
        Corner k = cornerCentre(a.g, i);
        for (int d = 0; d < 3; ++d) {
            // Three boxes per corner, 36 wide on a pitch of 66 for a column of 300. They are
            // painted in a pale colour and do not open the alpha, unlike the holes of kaddoStrip.
            cairo_rectangle(cr, k.x - a.g.left * 0.3 + d * a.g.left * 0.22, k.y - a.g.top * 0.06, a.g.left * 0.12,
                            a.g.top * 0.12);
            cairo_fill(cr);
        }
    }
    c.text("APS 25 \xe2\x80\xa2 IX", {"DejaVu Sans", a.g.bottom * 0.11, true, false, true, 0.15}, a.g.left * 0.5,
           a.g.height() - a.g.bottom * 0.15, Align::center);
    a.decorate(c);
    a.windowShadow(0.5f, rgb(0x100804));
}

void foldbox(FrameArt& a) {
    FilmLook card;
    card.base = rgb(0xa89a86);
    card.mottle = 0.03f;
    card.fibres = 0.4f;
    card.tooth = 0.015f;
    card.grain = 0.01f;
    copyColour(a, film(a, card, a.rng.next()));
    // Creases: two folds along every bar and the mitres of the folded corners.
    a.picture.forEach([&](int x, int y, Rgb& c) {
        if (a.g.inWindow(x, y)) return;
        float t = a.g.across(x, y);
        Side s = a.g.side(x, y);
        float lit = (s == Side::top || s == Side::left) ? 1.0f : -1.0f;
        for (float crease : {0.33f, 0.66f}) {
            // Measures the distance from the fold in units of 0.012 of the bar, about 3.6 pixels
            // on a bar of 300.
            float d = (t - crease) / 0.012f;
            // d times its bell is negative on one side of the fold and positive on the other, at
            // most about 0.034 either way. On a top bar the outer side darkens and the inner side
            // lightens; the sign in lit swaps this on the bottom and right.
            c.r += lit * 0.08f * d * std::exp(-d * d), c.g += lit * 0.08f * d * std::exp(-d * d),
                c.b += lit * 0.08f * d * std::exp(-d * d);
        }
        // The outermost panel is slightly darker, as if folded away from the viewer.
        if (t < 0.33f) c = lerp(c, grey(0), 0.06f);
    });
    Canvas c(a.g.width(), a.g.height());
    cairo_t* cr = c.cr();
    c.setColour(grey(0.2f), 0.35);
    cairo_set_line_width(cr, 2);
    double w = a.g.width(), h = a.g.height();
    double x0 = a.g.windowLeft(), y0 = a.g.windowTop(), x1 = a.g.windowRight(), y1 = a.g.windowBottom();
    // Each row goes from an outer corner to the matching window corner, the same line along which
    // side divides the bars. Only the first row names its type; the others are deduced from it.
    for (auto [ox, oy, ix, iy] :
         {std::array<double, 4>{0, 0, x0, y0}, {w, 0, x1, y0}, {0, h, x0, y1}, {w, h, x1, y1}}) {
        cairo_move_to(cr, ox, oy);
        cairo_line_to(cr, ix, iy);
    }
    cairo_stroke(cr);
    a.decorate(c);
    a.windowShadow(0.55f);
}

void widebak(FrameArt& a) {
    FilmLook crinkle;
    crinkle.base = grey(0.1f);
    crinkle.mottle = 0.02f;
    // A scale of 30 pixels with coarse grain gives small wrinkles in place of broad tonal patches.
    crinkle.mottleScale = 30;
    crinkle.grain = 0.03f;
    crinkle.grainClump = 1.5f;
    crinkle.chromaGrain = 0;
    copyColour(a, film(a, crinkle, a.rng.next()));
    a.shade(moulding, 0.3f);
    Canvas c(a.g.width(), a.g.height());
    cairo_t* cr = c.cr();
    // Ground-glass corner marks.
    c.setColour(grey(0.92f));
    cairo_set_line_width(cr, a.g.left * 0.025);
    double len = a.g.left * 0.35, gap = a.g.left * 0.12;
    // The marks stand off from the window by the gap, which puts them on the border; inside the
    // window windowShadow would wipe them out.
    double x0 = a.g.windowLeft() - gap, y0 = a.g.windowTop() - gap, x1 = a.g.windowRight() + gap,
           y1 = a.g.windowBottom() + gap;
    // dx and dy point from each mark's corner towards the middle of the frame, so one path of
    // three points draws all four right angles.
    for (auto [x, y, dx, dy] :
         {std::array<double, 4>{x0, y0, 1, 1}, {x1, y0, -1, 1}, {x0, y1, 1, -1}, {x1, y1, -1, -1}}) {
        cairo_move_to(cr, x + dx * len, y);
        cairo_line_to(cr, x, y);
        cairo_line_to(cr, x, y + dy * len);
    }
    cairo_stroke(cr);
    // The back's plate.
    double px = a.g.left * 0.2, py = a.g.height() - a.g.bottom * 0.7, pw = a.g.left * 0.75, ph = a.g.bottom * 0.32;
    // The gradient runs over exactly the height of the plate, with the dark stop in the middle to
    // suggest curved metal.
    cairo_pattern_t* chrome = cairo_pattern_create_linear(0, py, 0, py + ph);
    cairo_pattern_add_color_stop_rgb(chrome, 0, 0.9, 0.9, 0.92);
    cairo_pattern_add_color_stop_rgb(chrome, 0.5, 0.55, 0.56, 0.6);
    cairo_pattern_add_color_stop_rgb(chrome, 1, 0.85, 0.85, 0.88);
    c.roundedRect(px, py, pw, ph, ph * 0.2);
    cairo_set_source(cr, chrome);
    cairo_fill(cr);
    cairo_pattern_destroy(chrome);
    c.setColour(grey(0.1f));
    // The literal is in two parts because a hex escape takes in all hex digits that follow, and
    // the 9 would become part of it.
    c.text(
        "6\xc3\x97"
        "9",
        {"DejaVu Sans", ph * 0.6, true, false, false, 0}, px + pw / 2, py + ph * 0.72, Align::center);
    a.decorate(c);
    a.windowShadow(0.7f);
}

void rawbit(FrameArt& a) {
    const FrameGeometry& g = a.g;
    static const int palette[] = {0x101014, 0x1a1a28, 0x2a0f3a, 0x0c2a2a, 0x400a18, 0x202020};
    static const int hot[] = {0xff2a6d, 0x05d9e8, 0x39ff14, 0xfff000, 0xffffff};
    // Twelve blocks across the left column, 25 pixels each for 300, and never smaller than 8,
    // which also keeps the divisions below from meeting zero.
    int cell = std::max(8, g.left / 12);
    a.picture.forEach([&](int x, int y, Rgb& c) {
        int cx = x / cell, cy = y / cell;
        // The lattice seeds are fixed numbers rather than draws from the frame's generator, so the
        // block pattern depends on position alone.
        float r = lattice(77, cx, cy);
        // Values above 0.93 become bright blocks, coloured by a second lattice. The rest index the
        // dark palette directly: 0.5 gives entry 3. The remainder keeps a lattice value of exactly
        // 1 inside the table.
        c = r > 0.93f ? rgb(hot[int(lattice(78, cx, cy) * 5) % 5]) : rgb(palette[int(r * 6) % 6]);
        // Keyed by row only, in steps of three pixels, so a line runs unbroken over the full
        // width.
        float line = lattice(79, 0, y / 3) > 0.97f ? 0.25f : 0;
        c = lerp(c, rgb(0x05d9e8), line);
    });
    // Blocks break into the window's margin; between them the photo shows.
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x) {
            // The colour loop above filled the window as well, so here only alpha has to be
            // decided. This replaces windowShadow, which would overwrite the blocks.
            if (!g.inWindow(x + 0.5f, y + 0.5f)) continue;
            float depth =
                std::max({(g.left - x) / float(g.left - g.windowLeft()), (g.top - y) / float(g.top - g.windowTop()),
                          (x - g.left - kFrameMiddleWidth) / float(g.windowRight() - g.left - kFrameMiddleWidth),
                          (y - g.top - kFrameMiddleHeight) / float(g.windowBottom() - g.top - kFrameMiddleHeight)});
            // Depth is 1 at the window's edge and 0 where the border cells end, so blocks thin out
            // towards the photo. A block with lattice value 0.4 shows only where depth exceeds
            // 0.5, and so may be cut part way.
            float keep = lattice(80, x / cell, y / cell) < depth * 0.8f ? 1.0f : 0.0f;
            a.picture.a.at(x, y) = std::clamp(depth, 0.0f, 1.0f) > 0 ? keep : 0;
        }
}

void blubble(FrameArt& a) {
    Picture p = a.plain(rgb(0x1a4fa8));
    p.forEach([&](int x, int y, Rgb& c) {
        // Across is skipped inside the window, where it would pass 1 and push the mix beyond the
        // lighter blue.
        float t = a.g.inWindow(x, y) ? 1 : a.g.across(x, y);
        c = lerp(rgb(0x0d2f70), rgb(0x3d86e0), t);
    });
    copyColour(a, p);
    a.shade(pillow, 0.25f);
    Canvas c(a.g.width(), a.g.height());
    cairo_t* cr = c.cr();
    for (int i = 0; i < 4; ++i) {
        Corner k = cornerCentre(a.g, i);
        for (int b = 0; b < 9; ++b) {
            // Radius, x and y are drawn in this order for each bubble; changing it rearranges all
            // the bubbles that follow.
            double r = a.g.left * a.rng.uniform(0.05, 0.2);
            double x = k.x + a.rng.uniform(-0.35, 0.35) * a.g.left, y = k.y + a.rng.uniform(-0.35, 0.35) * a.g.top;
            cairo_pattern_t* bubble = cairo_pattern_create_radial(x - r * 0.35, y - r * 0.35, r * 0.05, x, y, r);
            // White highlight, nearly clear body and bright rim: the low alpha in the middle stops
            // lets the bar and earlier bubbles show through.
            cairo_pattern_add_color_stop_rgba(bubble, 0, 1, 1, 1, 0.9);
            cairo_pattern_add_color_stop_rgba(bubble, 0.35, 0.7, 0.85, 1, 0.25);
            cairo_pattern_add_color_stop_rgba(bubble, 0.85, 0.6, 0.8, 1, 0.2);
            cairo_pattern_add_color_stop_rgba(bubble, 1, 0.9, 0.95, 1, 0.75);
            c.circle(x, y, r);
            cairo_set_source(cr, bubble);
            cairo_fill(cr);
            cairo_pattern_destroy(bubble);
        }
    }
    keyline(a, c, 0.9f, 3, rgb(0x9fd0ff), 0.8);
    a.decorate(c);
    a.windowShadow(0.6f, rgb(0x020a20));
}

// ---- The table ---------------------------------------------------------------

struct Design {
    const char* name;
    int left, right, top, bottom;  // border cells in pixels
    // Fills the colour and alpha of an atlas whose geometry is already set; values outside 0 to 1
    // are allowed, because the caller clamps afterwards.
    void (*paint)(FrameArt&);
    FilmLook overlay;  // laid in soft light over frame and photo: neutral at 0.5
};

FilmLook overlayLook(float mottle, float grainAmount, int dust, int scratches, float fibres = 0, float leak = 0) {
    FilmLook l;
    l.base = grey(0.5f);
    l.mottle = mottle;
    l.grain = grainAmount;
    // Without colour grain the overlay mostly shifts brightness and leaves the hues of frame and
    // photo alone.
    l.chromaGrain = 0;
    l.dust = dust;
    l.scratches = scratches;
    l.fibres = fibres;
    // One parameter sets both: any positive leak gives one light leak of that strength, zero gives
    // none.
    l.leaks = leak > 0 ? 1 : 0;
    l.leakStrength = leak;
    l.vignette = 0.15f;
    return l;
}

// The name is also the folder the frame is written to and its info text is read from. The four
// sizes go left, right, top, bottom, and the art scales with them.
const Design kDesigns[] = {
    {"paula6", 300, 300, 300, 1000, paula6, overlayLook(0.03f, 0.015f, 20, 0)},
    {"diametal1", 300, 300, 300, 300, diametal1, overlayLook(0.02f, 0.02f, 10, 12)},
    {"tinbo1", 300, 300, 300, 300, tinbo1, overlayLook(0.05f, 0.02f, 40, 8)},
    {"cardy1", 300, 300, 300, 360, cardy1, overlayLook(0.03f, 0.015f, 20, 0, 0.6f)},
    {"blahite", 300, 300, 300, 300, blahite, overlayLook(0.02f, 0.015f, 10, 0)},
    {"forfi", 300, 300, 300, 300, forfi, overlayLook(0.02f, 0.03f, 60, 6)},
    {"kaddo", 420, 420, 300, 300, kaddoStrip, overlayLook(0.03f, 0.03f, 80, 5)},
    {"redbo", 300, 300, 300, 300, redbo, overlayLook(0.02f, 0.01f, 10, 0)},
    {"barberbox", 300, 300, 300, 300, barberbox, overlayLook(0.04f, 0.02f, 30, 4)},
    {"oldaps", 300, 300, 300, 300, oldaps, overlayLook(0.04f, 0.02f, 30, 2, 0.2f)},
    {"whidu", 300, 300, 300, 300, whidu, overlayLook(0.03f, 0.02f, 300, 12)},
    {"inimini", 260, 260, 300, 900, inimini, overlayLook(0.03f, 0.015f, 20, 0, 0, 0.2f)},
    {"polabox", 300, 300, 300, 1100, polabox, overlayLook(0.03f, 0.015f, 20, 0)},
    {"whix", 300, 300, 300, 300, whix, overlayLook(0.02f, 0.01f, 10, 0)},
    {"softmousse", 300, 300, 300, 300, softmousse, overlayLook(0.04f, 0.02f, 10, 0)},
    {"apsend", 300, 300, 300, 300, apsend, overlayLook(0.03f, 0.03f, 60, 8)},
    {"foldbox", 300, 300, 300, 300, foldbox, overlayLook(0.04f, 0.015f, 30, 2, 0.4f)},
    {"widebak", 300, 300, 300, 420, widebak, overlayLook(0.02f, 0.02f, 20, 0)},
    {"rawbit", 300, 300, 300, 300, rawbit, overlayLook(0.02f, 0.02f, 0, 0)},
    {"blubble", 300, 300, 300, 300, blubble, overlayLook(0.03f, 0.015f, 10, 0, 0, 0.2f)},
};

float marginFraction(const std::string& info, const std::string& key) {
    std::string v = markerValue(info, key);
    char* end = nullptr;
    float f = std::strtof(v.c_str(), &end);
    // The whole value has to be a number: "5" gives 0.05, while "5px" stops early and falls back.
    // The empty case needs its own test, since there the parser's end already equals the end of
    // the string.
    if (v.empty() || end != v.c_str() + v.size()) return 0.01f;  // the renderer's default, 1 %
    return f / 100.0f;
}

void drawFrameskin(const Folders& folders, const std::string& folder, const Design& d) {
    std::string info = readSourceText(folders, folder + "info.txt");
    // Filled by position, so the order has to follow the fields of FrameGeometry: left, right,
    // top, bottom, both for sizes and for margins. A swap would still compile.
    FrameGeometry g{d.left,
                    d.right,
                    d.top,
                    d.bottom,
                    marginFraction(info, "margin_left_px"),
                    marginFraction(info, "margin_right_px"),
                    marginFraction(info, "margin_top_px"),
                    marginFraction(info, "margin_bottom_px")};
    FrameArt art(g, seedOf(folder));
    d.paint(art);
    // Shading can multiply a colour by up to 1.6, so values are brought back into range once,
    // before the pieces are cut.
    art.picture.clamp();

    const int l = g.left, m = kFrameMiddleWidth, r = g.right, t = g.top, mh = kFrameMiddleHeight, b = g.bottom;
    struct Cell {
        const char* name;
        int x, y, w, h;
    };
    // The eight cells cover the atlas without gaps or overlap except for the centre, which is not
    // written as a piece. The strip of window that reaches under the border falls inside these
    // cells and carries the shadow.
    const Cell cells[] = {
        {"tlc", 0, 0, l, t},          {"tb", l, 0, m, t},      {"trc", l + m, 0, r, t},  {"rb", l + m, t, r, mh},
        {"brc", l + m, t + mh, r, b}, {"bb", l, t + mh, m, b}, {"blc", 0, t + mh, l, b}, {"lb", 0, t, l, mh},
    };
    for (const Cell& c : cells) {
        Picture piece(c.w, c.h, {}, true);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                piece.r.at(x, y) = art.picture.r.at(c.x + x, c.y + y);
                piece.g.at(x, y) = art.picture.g.at(c.x + x, c.y + y);
                piece.b.at(x, y) = art.picture.b.at(c.x + x, c.y + y);
                piece.a.at(x, y) = art.picture.a.at(c.x + x, c.y + y);
            }
        // PNG keeps the alpha that the window, holes and rounded corners depend on.
        writePng(folders, folder + c.name + ".png", piece);
    }
    // Covers the whole atlas, centre included, so it lines up with the assembled pieces. The
    // second argument gives it a seed of its own, apart from the frame's.
    writeJpeg(folders, folder + "overlay.jpg", drawFilm(g.width(), g.height(), d.overlay, seedOf(folder, 2)), 0.88);
}

}  // namespace

void addFrameskins(Jobs& jobs) {
    for (const Design& d : kDesigns) {
        std::string folder = std::string("frameskins/") + d.name + "/1/";
        // Capturing the design by reference works because the table lives as long as the program,
        // well past this loop. The folder serves as the job's path and keeps its final slash,
        // since file names are appended directly.
        jobs.push_back({folder, 8.0, [&d](const Folders& f, const std::string& p) { drawFrameskin(f, p, d); }});
    }
}

}  // namespace art
