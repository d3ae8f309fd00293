// The sample stills of the virtual rig. One outdoor scene (sky and clouds,
// mountains, hills, a lake, trees, a house, a meadow) is described in world
// units and evaluated per pixel, so each lens's field of view gets real
// detail at its own scale rather than a blown-up crop. The front lens sees a
// closer subject: a still life on a table.

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "tools/make_resources/Bundle.h"
#include "tools/make_resources/Canvas.h"
#include "tools/make_resources/Random.h"

namespace art {

namespace {

// Landscape noise starts from this one seed, so the lenses show the same place. Small offsets such
// as + 11 or + 51 give each feature its own pattern; the per-file seed reaches only the grain.
constexpr std::uint64_t kSceneSeed = 0x5eed0f5ce4eULL;

// Antialiases an edge over one pixel. The distance is negative inside the shape, and footprint is
// the pixel size in the same units: distance 0 gives 0.5, half a footprint inside gives 1.
float coverage(float signedDistance, float footprint) {
    return std::clamp(0.5f - signedDistance / footprint, 0.0f, 1.0f);
}
// Also works with a greater than b, which makes it fall instead of rise: smoothstep(0.05, 0, v) is
// 1 at v = 0 and 0 from v = 0.05 on. The two bounds must differ.
float smoothstep(float a, float b, float v) {
    float t = std::clamp((v - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
Rgb over(Rgb under, Rgb top, float alpha) { return lerp(under, top, alpha); }

// base is the y of the foot, so the top lies at base − height. The canopy is about as wide as
// width.
struct Tree {
    float x, base, height, width;
    Rgb leaves;
};

// World units: the wide lens sees x from −1 to 1; y grows downwards.
class Landscape {
public:
    // Mountains, hills, clouds and the mirrored sky are placed relative to this. Shore, bank,
    // trees and the drawn buildings use absolute y, so they stay put if it changes.
    static constexpr float horizon = 0.02f;

    float ridge(float x) const {
        float r = 0, amp = 0.5f, f = 1.3f;
        for (int o = 0; o < 6; ++o) {
            // Folding the noise around 0.5 turns its mid-level crossings into sharp crests, and
            // squaring narrows them: 0.5 gives 1, while 0.3 gives 0.6 and then 0.36.
            float n = 1 - std::abs(valueNoise(kSceneSeed + o, x * f, 0.5f) * 2 - 1);
            r += n * n * amp;
            amp *= 0.5f;
            f *= 2.1f;
        }
        return r;
    }
    // The six octave weights sum to just under 1, so the ridge stands between 0.06 and about 0.26
    // above the horizon.
    float mountainTop(float x) const { return horizon - 0.06f - 0.2f * ridge(x + 4); }
    float hillTop(float x) const { return horizon - 0.012f - 0.05f * fbm(kSceneSeed + 11, x * 2.5f, 0.3f, 5); }
    float shore(float x) const { return 0.21f + 0.05f * fbm(kSceneSeed + 21, x * 1.8f, 0.7f, 6); }
    // The near bank where the house stands rises into the lake on the right.
    float bank(float x) const { return 0.27f - 0.12f * smoothstep(0.1f, 0.35f, x) * (1 - smoothstep(0.75f, 1.1f, x)); }

    // `detail`: octaves of the clouds (their mirror in the rippled lake needs fewer).
    Rgb sky(float x, float y, int detail = 9) const {
        // The clamp also protects the pow below, which would give NaN for the negative base of a
        // point under the horizon. The exponent brings the blue in quickly: t = 0.1 already mixes
        // in a quarter.
        float t = std::clamp((horizon - y) / 1.3f, 0.0f, 1.0f);
        Rgb c = lerp(rgb(0xd9e6ef), rgb(0x3f74b8), std::pow(t, 0.6f));
        float sun = std::exp(-((x - 0.7f) * (x - 0.7f) + (y + 0.5f) * (y + 0.5f)) * 6);
        c = lerp(c, rgb(0xfff4d8), sun * 0.3f);
        // Clouds: warped fractal noise, flattened towards the horizon.
        float wx = x * 1.6f + 0.4f * fbm(kSceneSeed + 31, x * 1.2f, y * 2.5f, 4);
        // y is stretched more than twice as much as x, which makes the clouds wide and flat.
        float wy = y * 3.8f;
        float d = fbm(kSceneSeed + 32, wx, wy, detail);
        // Zero within 0.02 of the horizon and full from 0.25 above it, so clouds thin out towards
        // the distance.
        float height = smoothstep(-0.02f, -0.25f, y - horizon);
        float cloud = smoothstep(0.47f, 0.68f, d) * height;
        if (cloud > 0) {
            // Compares the density with that slightly lower down. A denser point below means this
            // one is near the top of a cloud: a difference of 0.05 gives 0.15 of the dark tone,
            // −0.05 gives 0.75. The second noise run is spent only where there is cloud.
            float shade = fbm(kSceneSeed + 32, wx, wy + 0.08f, detail) - d;  // lit from above
            Rgb lit = rgb(0xfbfbf8), dark = rgb(0x9aa3b0);
            Rgb cc = lerp(lit, dark, std::clamp(0.45f - shade * 6.0f, 0.0f, 1.0f));
            c = over(c, cc, cloud);
        }
        return c;
    }

    Rgb trees(float x, float y, float fp, Rgb under) const {
        // Later entries paint over earlier ones. The table is static and built once, even when
        // several render threads reach it together.
        static const Tree forest[] = {
            {-0.88f, 0.33f, 0.50f, 0.30f, rgb(0x2f5a2a)}, {-0.70f, 0.31f, 0.42f, 0.26f, rgb(0x3a6b30)},
            {-0.55f, 0.30f, 0.32f, 0.20f, rgb(0x2a5228)}, {-1.10f, 0.34f, 0.55f, 0.34f, rgb(0x335f2c)},
            {-1.35f, 0.33f, 0.45f, 0.30f, rgb(0x2d5727)}, {0.52f, 0.17f, 0.22f, 0.13f, rgb(0x3d6d33)},
            {1.25f, 0.30f, 0.40f, 0.26f, rgb(0x2e5a2b)},  {1.45f, 0.33f, 0.50f, 0.30f, rgb(0x38662f)},
        };
        Rgb c = under;
        for (const Tree& t : forest) {
            float top = t.base - t.height;
            // Rejects distant pixels before the costly leaf noise. The margin above the top is
            // needed because the ragged canopy can rise about 0.05 × height over it, which is
            // 0.028 for the tallest tree.
            if (y < top - 0.05f || y > t.base + 0.01f || std::abs(x - t.x) > t.width) continue;
            // Trunk.
            float trunk = std::abs(x - t.x) - t.width * 0.06f * (1 + (y - top) / t.height * 0.5f);
            // The trunk starts 60% of the way down, while the canopy painted after it reaches to
            // about 80%, so the leaves hide its cut-off top.
            if (y > t.base - t.height * 0.4f)
                c = over(c, rgb(0x4a3626), coverage(trunk, fp) * coverage(y - t.base, fp));
            // Canopy: a rough ellipse with leafy edges, lit from the upper right.
            float cx = t.x, cy = top + t.height * 0.38f, rx = t.width * 0.5f, ry = t.height * 0.42f;
            float dx = (x - cx) / rx, dy = (y - cy) / ry;
            float r = std::sqrt(dx * dx + dy * dy);
            // Adding the tree's x to the seed gives each one its own leaf pattern.
            float leaf = fbm(kSceneSeed + 41 + int(t.x * 100), x * 60, y * 60, 7);
            float edge = r - 0.85f - 0.35f * (leaf - 0.5f);
            // The edge is measured in canopy radii, so it is scaled by rx to become a world
            // distance comparable with fp. Leaf noise moves the outline between 0.675 and 1.025
            // radii.
            float a = coverage(edge * rx, fp);
            if (a <= 0) continue;
            // Light grows to the right and upwards, where dy is negative. It may reach 1.2, which
            // carries the lerp below past its light colour for bright leaf tips.
            float light = std::clamp(0.55f + 0.5f * (dx * 0.5f - dy * 0.6f) + (leaf - 0.5f) * 1.4f, 0.0f, 1.2f);
            Rgb leaves = lerp(lerp(t.leaves, grey(0.02f), 0.55f), lerp(t.leaves, rgb(0xb6c96a), 0.45f), light);
            c = over(c, leaves, a);
        }
        return c;
    }

    // Paints back to front: sky, mountains, hills, lake, far shore, meadow, trees. Each layer
    // hides what lies under it, so the order matters. It changes no state, which lets renderScene
    // call it from several threads; fp is the pixel size in world units.
    Rgb colour(float x, float y, float fp) const {
        Rgb c = sky(x, y);
        // Mountains in haze, snow on the highest.
        float mt = mountainTop(x);
        // Everything below the ridge line counts as mountain; the later layers cover its lower
        // part.
        float am = coverage(mt - y, fp);
        if (am > 0) {
            float rock = fbm(kSceneSeed + 51, x * 14, y * 14, 7);
            Rgb m = lerp(rgb(0x7f8ea3), rgb(0x5c6b80), rock);
            // Rock noise makes the snow line uneven. At rock 0.5 snow is full above y = −0.21 and
            // fades out over the next 0.012.
            float snow = smoothstep(0.012f, 0.0f, y - (horizon - 0.2f) + rock * 0.06f);
            m = lerp(m, rgb(0xe8edf2), snow * 0.85f);
            // Applied after the snow so that the distance dulls rock and snow alike.
            m = lerp(m, rgb(0xb9c8d8), 0.35f);  // haze
            c = over(c, m, am);
        }
        // Hills with fields and hedges.
        float ht = hillTop(x);
        float ah = coverage(ht - y, fp);
        if (ah > 0) {
            // The much higher frequency in y squeezes the noise into flat strips, like fields seen
            // from afar.
            float field = fbm(kSceneSeed + 61, x * 9, y * 40, 6);
            Rgb h = lerp(rgb(0x5f8a4a), rgb(0x8aa25a), field);
            h = lerp(h, rgb(0x8fa6a0), 0.3f);
            c = over(c, h, ah);
        }
        // The lake: sky mirrored, darkened, broken by ripples.
        if (y > horizon - 0.002f) {
            // Mirrors y about the horizon: 0.12 reads the sky at −0.08. Only the sky is reflected,
            // not the mountains or hills.
            float sy = 2 * horizon - y;
            float ripple = fbm(kSceneSeed + 71, x * 8, y * 90, 6) - 0.5f;
            Rgb w = sky(x + ripple * 0.03f, sy + ripple * 0.02f, 5);
            // The blue grows from 0.45 at the horizon to 0.75 at y = 0.3, so near water mirrors
            // less.
            w = lerp(w, rgb(0x2a4f6a), 0.45f + 0.3f * smoothstep(horizon, 0.3f, y));
            w = lerp(w, grey(1), std::max(0.0f, ripple) * 0.25f);
            c = over(c, w, coverage(horizon - y, fp));
        }
        // Far shore trees: a dark fringe at the water line.
        float fringe = horizon + 0.004f - 0.012f * fbm(kSceneSeed + 81, x * 30, 0.1f, 6);
        // The product of the two coverages leaves a thin band between the noisy top and a straight
        // lower edge, at most 0.012 high.
        c = over(c, rgb(0x2e4a2e), coverage(fringe - y, fp) * coverage(y - horizon - 0.004f, fp));
        // Near meadow (the bank rises on the right for the house).
        float edge = std::min(shore(x), bank(x));
        // The smaller of shore and bank is the higher one on screen, so the bank counts only where
        // it rises above the shore. At x = 0.24 it is near 0.199, just above the house's base of
        // 0.205, which puts the house on grass.
        float ag = coverage(edge - y, fp);
        if (ag > 0) {
            float near = std::clamp((y - edge) / 0.6f, 0.0f, 1.0f);
            float patch = fbm(kSceneSeed + 91, x * 6, y * 6, 5);
            // Blades widen towards the viewer: the x frequency falls from 1333 at the water's edge
            // to about 174 where near is 1, while the low y frequency keeps them upright.
            float blades = fbm(kSceneSeed + 92, x * 400 / (0.3f + near * 2), y * 40, 4);
            Rgb g = lerp(rgb(0x6d9a3c), rgb(0xa8b452), patch);
            g = lerp(g, rgb(0x3f6a26), std::clamp((blades - 0.45f) * 2.5f, 0.0f, 1.0f) * (0.3f + near * 0.5f));
            // Flowers: a round head in some cells of a fixed world grid.
            float cell = 1.0f / 160, cx = std::floor(x / cell), cy = std::floor(y / cell);
            float flower = lattice(kSceneSeed + 93, int(cx), int(cy));
            // Flowers start 0.03 below the edge, which leaves the waterside bare. The grid is in
            // world units, so a flower keeps its place in each lens.
            if (flower > 0.975f && near > 0.05f) {
                // The jitter keeps the centre in the middle half of the cell, since a pixel looks
                // only at the flower of its own cell.
                float jx = (cx + 0.25f + 0.5f * lattice(kSceneSeed + 94, int(cx), int(cy))) * cell;
                float jy = (cy + 0.25f + 0.5f * lattice(kSceneSeed + 95, int(cx), int(cy))) * cell;
                float r = cell * (0.22f + 0.12f * near);
                float a = coverage(std::hypot(x - jx, y - jy) - r, fp);
                // The value that decided there is a flower also picks its colour: yellow above
                // 0.99, white above 0.983, pink for the rest.
                Rgb petal = flower > 0.99f ? rgb(0xf4e04a) : flower > 0.983f ? rgb(0xf2f2f2) : rgb(0xd84a6a);
                g = lerp(g, petal, a * 0.9f);
            }
            // Darkens a strip of 0.05 along the water, strongest at its edge.
            g = lerp(g, rgb(0x2c4a1e), 0.25f * (1 - near) * smoothstep(0.05f, 0.0f, y - edge));
            c = over(c, g, ag);
        }
        return trees(x, y, fp, c);
    }
};

// The house, the boat and the fence: drawn as vectors over the landscape.
void drawBuildings(const Canvas& c, float halfWidth) {
    cairo_t* cr = c.cr();
    // Must match the mapping in renderScene, with the origin at the centre and halfWidth reaching
    // the side, or the house would leave its bank. At 2000 pixels and halfWidth 0.5 it is 2000
    // pixels per unit.
    double scale = c.width() / 2.0 / halfWidth;
    cairo_save(cr);
    cairo_translate(cr, c.width() / 2.0, c.height() / 2.0);
    cairo_scale(cr, scale, scale);
    // One pixel in world units, so lines given in lw keep their pixel width in each lens.
    double lw = 1.0 / scale;
    // House: walls, roof, chimney, windows and a door.
    double x0 = 0.24, x1 = 0.42, base = 0.205, wall = 0.085;
    c.setColour(rgb(0xe9e1cf));
    cairo_rectangle(cr, x0, base - wall, x1 - x0, wall);
    cairo_fill(cr);
    c.setColour(rgb(0xc9bfa8));
    cairo_rectangle(cr, x0 + (x1 - x0) * 0.72, base - wall, (x1 - x0) * 0.28, wall);
    cairo_fill(cr);
    for (int i = 0; i < 14; ++i) {  // planks
        c.setColour(grey(0.2f), 0.08);
        cairo_rectangle(cr, x0, base - wall + i * wall / 14, x1 - x0, lw);
        cairo_fill(cr);
    }
    c.setColour(rgb(0xa6382c));
    cairo_move_to(cr, x0 - 0.012, base - wall);
    cairo_line_to(cr, (x0 + x1) / 2, base - wall - 0.07);
    cairo_line_to(cr, x1 + 0.012, base - wall);
    cairo_close_path(cr);
    cairo_fill(cr);
    c.setColour(rgb(0x7a2a22));
    for (int i = 1; i < 9; ++i) {  // tiles
        double t = i / 9.0;
        // Each line joins the two slopes at the same height, with t running from the eaves to the
        // ridge. The eight lines gather in one path and are stroked once after the loop.
        cairo_move_to(cr, x0 - 0.012 + t * ((x0 + x1) / 2 - x0 + 0.012), base - wall - t * 0.07);
        cairo_line_to(cr, x1 + 0.012 - t * (x1 + 0.012 - (x0 + x1) / 2), base - wall - t * 0.07);
    }
    cairo_set_line_width(cr, lw * 1.2);
    cairo_stroke(cr);
    c.setColour(rgb(0x6a5a4a));
    // The foot sits 0.025 above the wall, under the roof slope, which is about 0.029 high at the
    // chimney's left side, so no gap shows.
    cairo_rectangle(cr, x0 + 0.03, base - wall - 0.065, 0.014, 0.04);
    cairo_fill(cr);
    for (double wx : {x0 + 0.018, x0 + 0.058, x0 + 0.098}) {
        c.setColour(rgb(0x2c3e50));
        cairo_rectangle(cr, wx, base - wall + 0.02, 0.022, 0.026);
        cairo_fill(cr);
        // The frame and middle bar are stroked after the pane is filled, so they lie on top of it.
        c.setColour(rgb(0xf5f5f0));
        cairo_set_line_width(cr, lw * 2);
        cairo_rectangle(cr, wx, base - wall + 0.02, 0.022, 0.026);
        cairo_move_to(cr, wx + 0.011, base - wall + 0.02);
        cairo_line_to(cr, wx + 0.011, base - wall + 0.046);
        cairo_stroke(cr);
    }
    c.setColour(rgb(0x3f6b5a));
    cairo_rectangle(cr, x1 - 0.035, base - 0.045, 0.018, 0.045);
    cairo_fill(cr);
    c.setColour(rgb(0xd8b04a));
    c.circle(x1 - 0.02, base - 0.022, lw * 2.5);
    cairo_fill(cr);
    // Smoke from the chimney.
    for (int i = 0; i < 6; ++i) {
        // Puffs rise, drift right, grow and fade from 0.25 to 0.075. Alpha would turn negative
        // with more than eight of them.
        c.setColour(grey(0.9f), 0.25 - i * 0.035);
        c.circle(x0 + 0.037 + i * 0.012, base - wall - 0.075 - i * 0.02, 0.006 + i * 0.004);
        cairo_fill(cr);
    }
    // A sailing boat on the lake.
    double bx = 0.02, by = 0.115;
    c.setColour(rgb(0x5a3a22));
    cairo_move_to(cr, bx - 0.04, by);
    cairo_line_to(cr, bx + 0.04, by);
    cairo_line_to(cr, bx + 0.028, by + 0.012);
    cairo_line_to(cr, bx - 0.03, by + 0.012);
    cairo_close_path(cr);
    cairo_fill(cr);
    c.setColour(rgb(0xf6f3ea));
    cairo_move_to(cr, bx, by - 0.09);
    cairo_line_to(cr, bx + 0.035, by - 0.004);
    cairo_line_to(cr, bx, by - 0.004);
    cairo_close_path(cr);
    cairo_fill(cr);
    c.setColour(rgb(0xe0563a));
    cairo_move_to(cr, bx - 0.003, by - 0.08);
    cairo_line_to(cr, bx - 0.028, by - 0.006);
    cairo_line_to(cr, bx - 0.003, by - 0.006);
    cairo_close_path(cr);
    cairo_fill(cr);
    c.setColour(grey(0.2f));
    cairo_set_line_width(cr, lw * 1.5);
    cairo_move_to(cr, bx, by - 0.095);
    cairo_line_to(cr, bx, by);
    cairo_stroke(cr);
    // A fence along the meadow in front.
    c.setColour(rgb(0x7a5a3a));
    // The span of ±1.7 goes past the widest view of ±1.6, so the fence never ends inside the
    // picture.
    for (double fx = -1.7; fx < 1.7; fx += 0.09) {
        double fy = 0.55 + 0.04 * std::sin(fx * 1.3);
        cairo_rectangle(cr, fx, fy - 0.09, 0.012, 0.1);
    }
    cairo_fill(cr);
    // A world-unit width, unlike the lw strokes: the rails get thicker as the lens zooms in,
    // together with the posts.
    cairo_set_line_width(cr, 0.008);
    for (double h : {0.065, 0.035}) {
        for (double fx = -1.7; fx < 1.7; fx += 0.02) {
            double fy = 0.55 + 0.04 * std::sin(fx * 1.3) - h;
            // The exact comparison holds because the loop starts from the same literal, so only
            // the first point opens the path.
            if (fx == -1.7) cairo_move_to(cr, fx, fy);
            else cairo_line_to(cr, fx, fy);
        }
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

Picture renderScene(int width, int height, float halfWidth, std::uint64_t seed) {
    Landscape scene;
    Picture p(width, height, {});
    // The height follows from the aspect: 2000 × 1500 at halfWidth 1 gives 0.001 per pixel and y
    // from −0.75 to 0.75.
    float unit = halfWidth / (width / 2.0f);  // world units per pixel
    // The longest job of the bundle: its rows are shared out over threads.
    unsigned bands = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (unsigned band = 0; band < bands; ++band)
        workers.emplace_back([&, band] {
            // Rows are interleaved, so cheap sky and costly meadow spread over the threads; with 8
            // bands, band 3 takes rows 3, 11, 19. Threads write separate rows, so they need no
            // lock and the picture does not depend on their number.
            for (int y = int(band); y < height; y += int(bands))
                for (int x = 0; x < width; ++x) {
                    Rgb c = scene.colour((x + 0.5f - width / 2.0f) * unit, (y + 0.5f - height / 2.0f) * unit, unit);
                    p.r.at(x, y) = c.r, p.g.at(x, y) = c.g, p.b.at(x, y) = c.b;
                }
        });
    // The threads use locals by reference and write into p, so they must finish before anything is
    // composited onto it.
    for (auto& t : workers) t.join();
    Canvas c(width, height);
    drawBuildings(c, halfWidth);
    // Compositing comes before vignette and noise so that the buildings receive both like the
    // landscape.
    c.compositeOnto(p);
    // A touch of lens: vignetting and sensor noise.
    Plane noise = grain(width, height, seed, 0.5f);
    p.forEach([&](int x, int y, Rgb& v) {
        // Both axes are divided by half the width, which keeps the vignette circular. In a 4:3
        // corner k is 1 − 0.18 × 1.5625, about 0.72.
        float u = (x - width / 2.0f) / (width / 2.0f), w = (y - height / 2.0f) / (width / 2.0f);
        float k = 1 - 0.18f * (u * u + w * w);
        // The grain has deviation 1, so this is about 3 steps of 255. The same n goes to the three
        // channels, which keeps the noise colourless.
        float n = noise.at(x, y) * 0.012f;
        v.r = v.r * k + n, v.g = v.g * k + n, v.b = v.b * k + n;
    });
    p.clamp();
    return p;
}

// ---- The front lens: a still life --------------------------------------------

Picture renderStillLife(int width, int height, std::uint64_t seed) {
    Picture p(width, height, {});
    float w = float(width), h = float(height);
    // Splits the picture: rows above it show the blurred window, the rest the table.
    float table = h * 0.62f;
    // A window behind, out of focus; a wooden table.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgb c;
            if (y < table) {
                float u = x / w, v = y / h;
                c = lerp(rgb(0xd8d2c4), rgb(0x8a8272), v);
                float bokeh = fbm(seed, u * 5, v * 5, 3);
                c = lerp(c, rgb(0x9cc07a), smoothstep(0.55f, 0.75f, bokeh) * (u > 0.45f ? 0.7f : 0.2f));
                c = lerp(c, rgb(0xfff8e8),
                         std::exp(-std::pow((u - 0.7f) / 0.2f, 2.0f) - std::pow((v - 0.25f) / 0.25f, 2.0f)) * 0.6f);
            } else {
                // The noise is stretched along x to form wood grain, then bends the phase of the
                // sine below. These lengths are in pixels, so the grain does not scale with the
                // picture, unlike the background's u and v.
                float ring = fbm(seed + 1, x / 300.0f, y / 14.0f, 5);
                float grainLines = 0.5f + 0.5f * std::sin(y * 0.35f + ring * 25);
                c = lerp(rgb(0x8a5a34), rgb(0x5a341c), grainLines * 0.6f + ring * 0.3f);
                // The sheen on the table fades to nothing at the bottom edge.
                c = lerp(c, rgb(0xc89a6a),
                         std::exp(-std::pow((x / w - 0.7f) / 0.3f, 2.0f)) * 0.25f * (1 - (y - table) / (h - table)));
            }
            p.r.at(x, y) = c.r, p.g.at(x, y) = c.g, p.b.at(x, y) = c.b;
        }
    Canvas c(width, height);
    cairo_t* cr = c.cr();
    // A mug with its shadow and steam.
    double mx = w * 0.36, mw = w * 0.2, mt = h * 0.36, mb = h * 0.7;
    // A circle under a squashed transform gives a flat ellipse. Cairo stores path points already
    // transformed, so the state can be restored before filling without changing the shape.
    cairo_save(cr);
    cairo_translate(cr, mx + mw * 0.7, mb);
    cairo_scale(cr, 1, 0.18);
    c.circle(0, 0, mw * 0.7);
    cairo_restore(cr);
    c.setColour(grey(0), 0.35);
    cairo_fill(cr);
    cairo_pattern_t* body = cairo_pattern_create_linear(mx - mw / 2, 0, mx + mw / 2, 0);
    cairo_pattern_add_color_stop_rgb(body, 0, 0.55, 0.12, 0.1);
    cairo_pattern_add_color_stop_rgb(body, 0.3, 0.92, 0.35, 0.28);
    cairo_pattern_add_color_stop_rgb(body, 0.45, 0.98, 0.7, 0.62);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.45, 0.08, 0.08);
    cairo_move_to(cr, mx - mw / 2, mt);
    cairo_line_to(cr, mx - mw / 2, mb - 20);
    cairo_curve_to(cr, mx - mw / 2, mb + 8, mx + mw / 2, mb + 8, mx + mw / 2, mb - 20);
    cairo_line_to(cr, mx + mw / 2, mt);
    cairo_close_path(cr);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    // Cairo holds its own reference to a pattern set as source, so this releases only the one from
    // creation.
    cairo_pattern_destroy(body);
    cairo_set_line_width(cr, mw * 0.12);
    c.setColour(rgb(0xb0302a));
    // A half circle bulging right from the mug's side. The fill before it cleared the path, so no
    // line leads into the arc.
    cairo_arc(cr, mx + mw / 2, (mt + mb) / 2 - 10, mw * 0.28, -M_PI / 2, M_PI / 2);
    cairo_stroke(cr);
    // The dark opening comes after body and handle, and covers the straight top edge of the body.
    cairo_save(cr);
    cairo_translate(cr, mx, mt);
    cairo_scale(cr, 1, 0.22);
    c.circle(0, 0, mw / 2);
    cairo_restore(cr);
    c.setColour(rgb(0x3a1e10));
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
        c.setColour(grey(1), 0.18);
        cairo_set_line_width(cr, 6);
        double sx = mx - mw * 0.15 + i * mw * 0.15;
        cairo_move_to(cr, sx, mt - 10);
        cairo_curve_to(cr, sx - 30, mt - 60, sx + 30, mt - 100, sx, mt - 150);
        cairo_stroke(cr);
    }
    // A potted plant on the right.
    double px = w * 0.74, pt = h * 0.5, pb = h * 0.74, pw = w * 0.16;
    // Leaves take their random numbers in sequence, so adding or moving a draw changes the leaves
    // that follow.
    Rng rng(seed + 2);
    for (int i = 0; i < 26; ++i) {
        // −π/2 points straight up because y grows downwards; leaves fan out up to 1.2 radians to
        // either side.
        double a = -M_PI / 2 + rng.uniform(-1.2, 1.2), len = rng.uniform(h * 0.18, h * 0.42);
        double ex = px + std::cos(a) * len, ey = pt + std::sin(a) * len;
        cairo_move_to(cr, px, pt);
        // One curve runs out to the tip and the next returns along the other side to the start,
        // which closes the leaf.
        cairo_curve_to(cr, px + std::cos(a) * len * 0.3 - 20, pt + std::sin(a) * len * 0.5, ex - 10, ey + 30, ex, ey);
        cairo_curve_to(cr, ex + 20, ey + 40, px + std::cos(a) * len * 0.3 + 20, pt + std::sin(a) * len * 0.5, px, pt);
        Rgb leaf = lerp(rgb(0x2f6a2a), rgb(0x8ac25a), float(rng.uniform()));
        c.setColour(leaf, 0.95);
        cairo_fill(cr);
    }
    // The pot is painted after the leaves so that it hides the point they spring from.
    cairo_move_to(cr, px - pw / 2, pt);
    cairo_line_to(cr, px + pw / 2, pt);
    cairo_line_to(cr, px + pw * 0.38, pb);
    cairo_line_to(cr, px - pw * 0.38, pb);
    cairo_close_path(cr);
    cairo_pattern_t* pot = cairo_pattern_create_linear(px - pw / 2, 0, px + pw / 2, 0);
    cairo_pattern_add_color_stop_rgb(pot, 0, 0.55, 0.27, 0.15);
    cairo_pattern_add_color_stop_rgb(pot, 0.35, 0.82, 0.48, 0.3);
    cairo_pattern_add_color_stop_rgb(pot, 1, 0.45, 0.2, 0.1);
    cairo_set_source(cr, pot);
    cairo_fill(cr);
    cairo_pattern_destroy(pot);
    c.compositeOnto(p);
    // Offsets to the seed keep grain, leaves and wood independent of each other.
    Plane noise = grain(width, height, seed + 3, 0.6f);
    p.forEach([&](int x, int y, Rgb& v) {
        float n = noise.at(x, y) * 0.015f;
        v.r += n, v.g += n, v.b += n;
    });
    p.clamp();
    return p;
}

void addScene(Jobs& jobs, const std::string& path, int width, int height, float halfWidth) {
    // The lambda captures by value because it runs later, after these arguments are gone. The seed
    // comes from the path, so each file gets its own grain over the shared scene.
    jobs.push_back({path, 12.0, [=](const Folders& f, const std::string& p) {
                        writeJpeg(f, p, renderScene(width, height, halfWidth, seedOf(p)), 0.92);
                    }});
}

}  // namespace

void addStills(Jobs& jobs) {
    // The three views share centre and pixel size and differ only in halfWidth. At 0.5 the tele
    // view spans the middle half of the wide one, with each pixel covering half the distance.
    addScene(jobs, "back_wide.jpg", 2000, 1500, 1.0f);
    addScene(jobs, "back_ultrawide.jpg", 2000, 1500, 1.6f);
    addScene(jobs, "back_tele.jpg", 2000, 1500, 0.5f);
    jobs.push_back({"front_wide_1000xpx.jpg", 2.0, [](const Folders& f, const std::string& p) {
                        writeJpeg(f, p, renderStillLife(1000, 750, seedOf(p)), 0.92);
                    }});
}

}  // namespace art
