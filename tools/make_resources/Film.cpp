#include "tools/make_resources/Film.h"

#include <algorithm>
#include <cmath>

#include "tools/make_resources/Canvas.h"
#include "tools/make_resources/Random.h"

namespace art {

namespace {

// A mask computed on a grid `factor` times coarser and stretched back: cheap
// for anything smooth (leaks, casts, vignettes).
template <class F>
Plane coarseField(int width, int height, int factor, F f) {
    int sw = std::max(2, width / factor + 1), sh = std::max(2, height / factor + 1);
    Plane small(sw, sh);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) small.at(x, y) = f(float(x) * width / (sw - 1), float(y) * height / (sh - 1));
    return upsample(small, width, height);
}

void addMottle(Picture& p, const FilmLook& look, Rng& rng) {
    if (look.mottle <= 0 && look.chromaMottle <= 0) return;
    Plane n = fractalNoise(p.width(), p.height(), look.mottleScale, 5, rng.next());
    for (float& v : n.values()) v = (v - 0.5f) * 2 * look.mottle;
    p.add(n, {1, 1, 1});
    if (look.chromaMottle > 0) {
        Plane c1 = fractalNoise(p.width(), p.height(), look.mottleScale * 0.8f, 4, rng.next());
        Plane c2 = fractalNoise(p.width(), p.height(), look.mottleScale * 0.8f, 4, rng.next());
        for (float& v : c1.values()) v = (v - 0.5f) * 2 * look.chromaMottle;
        for (float& v : c2.values()) v = (v - 0.5f) * 2 * look.chromaMottle;
        p.add(c1, {1, -0.3f, -0.7f});
        p.add(c2, {-0.5f, 0.4f, 1});
    }
}

void addFog(Picture& p, const FilmLook& look, Rng& rng) {
    if (look.fog <= 0) return;
    Plane n = fractalNoise(p.width(), p.height(), 650, 3, rng.next(), 0.55f);
    for (float& v : n.values()) v = std::clamp((v - 0.42f) * 3.0f, 0.0f, 1.0f);
    p.tint(n, look.fogColour, look.fog);
}

void addCast(Picture& p, const FilmLook& look, Rng& rng) {
    if (look.cast <= 0) return;
    float angle = float(rng.uniform(0, 2 * M_PI));
    float dx = std::cos(angle), dy = std::sin(angle);
    float w = float(p.width()), h = float(p.height());
    Plane m = coarseField(p.width(), p.height(), 16, [&](float x, float y) {
        float t = ((x - w / 2) * dx + (y - h / 2) * dy) / std::hypot(w, h) + 0.5f;
        return std::clamp(t, 0.0f, 1.0f);
    });
    p.tint(m, look.castColour, look.cast);
}

void addVignette(Picture& p, const FilmLook& look) {
    if (look.vignette == 0) return;
    float w = float(p.width()), h = float(p.height());
    Plane m = coarseField(p.width(), p.height(), 16, [&](float x, float y) {
        float u = (x / w - 0.5f) * 2, v = (y / h - 0.5f) * 2;
        float d = (u * u + v * v) / 2;
        return d * d;
    });
    if (look.vignette > 0) p.multiply(m, grey(0), look.vignette);
    else p.screen(m, grey(1), -look.vignette);
}

void addLeaks(Picture& p, const FilmLook& look, Rng& rng) {
    float w = float(p.width()), h = float(p.height());
    for (int i = 0; i < look.leaks; ++i) {
        // A soft blob centred just outside or on an edge.
        int side = rng.integer(0, 3);
        float t = float(rng.uniform(0.1, 0.9));
        float cx = side == 0 ? -0.05f * w : side == 1 ? 1.05f * w : t * w;
        float cy = side == 2 ? -0.05f * h : side == 3 ? 1.05f * h : t * h;
        float radius = float(rng.uniform(0.25, 0.6)) * h;
        float stretch = float(rng.uniform(0.6, 1.8));
        std::uint64_t s = rng.next();
        Rgb colour = lerp(look.leakColour, rgb(0xffe08a), float(rng.uniform(0, 0.4)));
        Plane m = coarseField(p.width(), p.height(), 8, [&](float x, float y) {
            float wob = 0.6f + 0.8f * fbm(s, x / 260, y / 260, 3);
            float dx = (x - cx) / (radius * stretch), dy = (y - cy) / radius;
            float d = std::sqrt(dx * dx + dy * dy) / wob;
            return std::exp(-d * d * 2.2f);
        });
        p.screen(m, colour, look.leakStrength * float(rng.uniform(0.6, 1.0)));
    }
}

void addBlotches(Picture& p, const FilmLook& look, Rng& rng) {
    if (look.blotches <= 0) return;
    static const Rgb palette[] = {rgb(0xd0406a), rgb(0x3f8fd8), rgb(0xe0a030), rgb(0x40b080), rgb(0x8a4fd0)};
    for (int i = 0; i < 3; ++i) {
        Plane n = fractalNoise(p.width(), p.height(), float(rng.uniform(300, 700)), 4, rng.next(), 0.55f);
        for (float& v : n.values()) v = std::clamp((v - 0.5f) * 4.0f, 0.0f, 1.0f);
        p.tint(n, palette[rng.integer(0, 4)], look.blotches);
    }
}

void addGrain(Picture& p, const FilmLook& look, Rng& rng) {
    if (look.grain > 0) {
        Plane g = grain(p.width(), p.height(), rng.next(), look.grainClump);
        // Grain shows most in the mid-tones.
        auto& gv = g.values();
        auto &r = p.r.values(), &gg = p.g.values(), &b = p.b.values();
        for (std::size_t i = 0; i < gv.size(); ++i) {
            float l = (r[i] + gg[i] + b[i]) / 3;
            float k = look.grain * (0.35f + 0.65f * (1 - std::abs(2 * l - 1)));
            r[i] += gv[i] * k, gg[i] += gv[i] * k, b[i] += gv[i] * k;
        }
    }
    if (look.chromaGrain > 0) {
        // Colour grain is coarser than the silver's: drawn at half size.
        int hw = (p.width() + 1) / 2, hh = (p.height() + 1) / 2;
        Plane c1 = upsample(grain(hw, hh, rng.next(), look.grainClump * 0.65f), p.width(), p.height());
        Plane c2 = upsample(grain(hw, hh, rng.next(), look.grainClump * 0.65f), p.width(), p.height());
        for (float& v : c1.values()) v *= look.chromaGrain;
        for (float& v : c2.values()) v *= look.chromaGrain;
        p.add(c1, {1, -0.5f, 0});
        p.add(c2, {0, -0.5f, 1});
    }
}

void addTooth(Picture& p, const FilmLook& look, Rng& rng) {
    if (look.tooth <= 0) return;
    Plane t = grain(p.width(), p.height(), rng.next(), 1.6f);
    Plane t2 = fractalNoise(p.width(), p.height(), 24, 2, rng.next());
    auto& tv = t.values();
    for (std::size_t i = 0; i < tv.size(); ++i) tv[i] = (tv[i] * 0.5f + (t2.values()[i] - 0.5f) * 3) * look.tooth;
    p.add(t, {1, 1, 0.95f});
}

void addScanLines(Picture& p, const FilmLook& look, Rng& rng) {
    if (look.scanLines <= 0) return;
    std::uint64_t s = rng.next();
    std::vector<float> offsets(p.height());
    float drift = 0;
    for (int y = 0; y < p.height(); ++y) {
        drift = drift * 0.97f + (lattice(s, 0, y) - 0.5f) * 0.3f;
        offsets[y] = (drift + (lattice(s, 1, y) - 0.5f)) * look.scanLines;
    }
    p.forEach([&](int, int y, Rgb& c) {
        c.r += offsets[y];
        c.g += offsets[y] * 0.8f;
        c.b += offsets[y] * 1.2f;
    });
}

void addLaidLines(Picture& p, const FilmLook& look, Rng& rng) {
    if (look.laidLines <= 0) return;
    float spacing = float(rng.uniform(9, 14));
    float chain = float(rng.uniform(150, 220));
    p.forEach([&](int x, int y, Rgb& c) {
        float laid = 0.5f + 0.5f * std::cos(float(y) / spacing * 6.2831853f);
        float ch = std::exp(-std::pow(std::fmod(float(x), chain) - chain / 2, 2.0f) / 18.0f);
        float d = (laid * 0.6f + ch) * look.laidLines;
        c.r -= d, c.g -= d, c.b -= d * 1.1f;
    });
}

// Dust, hairs, scratches and fibres as vector marks.
void addMarks(Picture& p, const FilmLook& look, Rng& rng) {
    if (look.dust == 0 && look.hairs == 0 && look.scratches == 0 && look.fibres <= 0) return;
    Canvas c(p.width(), p.height());
    cairo_t* cr = c.cr();
    float w = float(p.width()), h = float(p.height());
    Rgb dark = lerp(look.base, grey(0.05f), 0.85f), light = lerp(look.base, grey(0.97f), 0.85f);
    Rgb speck = look.lightDust ? light : dark;
    for (int i = 0; i < look.dust; ++i) {
        double r = rng.chance(0.08) ? rng.uniform(2.5, 6) : rng.uniform(0.5, 2.0);
        double x = rng.uniform(0, w), y = rng.uniform(0, h);
        c.setColour(speck, rng.uniform(0.35, 0.9));
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, 1, rng.uniform(0.6, 1.4));
        cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_fill(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < look.hairs; ++i) {
        double x = rng.uniform(0, w), y = rng.uniform(0, h), len = rng.uniform(40, 260);
        double a = rng.uniform(0, 2 * M_PI);
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + std::cos(a) * len * 0.4 + rng.uniform(-40, 40),
                       y + std::sin(a) * len * 0.4 + rng.uniform(-40, 40),
                       x + std::cos(a + 0.6) * len * 0.7 + rng.uniform(-40, 40),
                       y + std::sin(a + 0.6) * len * 0.7 + rng.uniform(-40, 40), x + std::cos(a + 0.3) * len,
                       y + std::sin(a + 0.3) * len);
        c.setColour(speck, rng.uniform(0.4, 0.8));
        cairo_set_line_width(cr, rng.uniform(0.8, 1.8));
        cairo_stroke(cr);
    }
    for (int i = 0; i < look.scratches; ++i) {
        double x = rng.uniform(0, w), y0 = rng.chance(0.5) ? 0 : rng.uniform(0, h * 0.6);
        double y1 = rng.chance(0.5) ? h : rng.uniform(y0 + h * 0.2, h);
        cairo_move_to(cr, x, y0);
        for (double y = y0; y < y1; y += 60) {
            x += rng.uniform(-1.2, 1.2);
            cairo_line_to(cr, x, std::min(y + 60, y1));
        }
        bool bright = rng.chance(0.7) != look.lightDust;
        c.setColour(bright ? light : dark, rng.uniform(0.15, 0.5));
        cairo_set_line_width(cr, rng.uniform(0.6, 1.6));
        cairo_stroke(cr);
    }
    int fibres = int(look.fibres * 2600);
    for (int i = 0; i < fibres; ++i) {
        double x = rng.uniform(0, w), y = rng.uniform(0, h), len = rng.uniform(6, 38);
        double a = rng.uniform(0, 2 * M_PI), bend = rng.uniform(-0.8, 0.8);
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + std::cos(a) * len / 3, y + std::sin(a) * len / 3, x + std::cos(a + bend) * len * 2 / 3,
                       y + std::sin(a + bend) * len * 2 / 3, x + std::cos(a + bend * 1.5) * len,
                       y + std::sin(a + bend * 1.5) * len);
        c.setColour(rng.chance(0.6) ? light : dark, rng.uniform(0.06, 0.22));
        cairo_set_line_width(cr, rng.uniform(0.5, 1.3));
        cairo_stroke(cr);
    }
    c.compositeOnto(p);
}

}  // namespace

Picture drawFilm(int width, int height, const FilmLook& look, std::uint64_t seed) {
    Rng rng(seed);
    Picture p(width, height, look.base);
    addMottle(p, look, rng);
    addBlotches(p, look, rng);
    addFog(p, look, rng);
    addCast(p, look, rng);
    addLaidLines(p, look, rng);
    addVignette(p, look);
    addLeaks(p, look, rng);
    addTooth(p, look, rng);
    addMarks(p, look, rng);
    addGrain(p, look, rng);
    addScanLines(p, look, rng);
    p.clamp();
    return p;
}

}  // namespace art
