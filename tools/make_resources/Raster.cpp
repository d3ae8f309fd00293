/*
 * Builds and combines float planes for procedural pictures, and converts whole pictures to and
 * from 8-bit RGBA. Noise is evaluated from a seed and a position, so pixels can be computed in
 * whatever order suits the caller. Blurs are repeated box passes that overwrite the plane in
 * place, while one bilinear resampler serves both upsampling and coarse-grid noise. The masked
 * picture operations pair pixels by flat index, so a mask needs the picture's own width and height
 * to line up. Channel values may leave 0..1 between steps, until clamp or toImage brings them
 * back.
 */
#include "tools/make_resources/Raster.h"

#include <algorithm>
#include <cmath>

#include "tools/make_resources/Random.h"

namespace art {

float Plane::sample(float x, float y) const {
    // Clamping comes before the int cast, so truncation equals floor and the indices stay inside.
    // In a plane 4 wide, x = 5.2 becomes 3, which gives x0 = x1 = 3 and fx = 0. The plane must
    // hold at least one pixel.
    x = std::clamp(x, 0.0f, float(w_ - 1));
    y = std::clamp(y, 0.0f, float(h_ - 1));
    int x0 = int(x), y0 = int(y);
    int x1 = std::min(x0 + 1, w_ - 1), y1 = std::min(y0 + 1, h_ - 1);
    float fx = x - x0, fy = y - y0;
    float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
    float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
    return top + (bottom - top) * fy;
}

namespace {

// One box pass along the rows, with the edge values repeated.
void boxRows(Plane& p, int radius) {
    int w = p.width();
    // Holds radius copies of the left edge, the row, then radius + 1 copies of the right edge. The
    // extra one serves the last slide: with w = 4 and radius 2 it reads line[8], the ninth entry.
    std::vector<float> line(std::size_t(w) + 2 * radius + 1);
    float scale = 1.0f / (2 * radius + 1);
    for (int y = 0; y < p.height(); ++y) {
        float* row = p.row(y);
        for (int i = 0; i < radius; ++i) line[i] = row[0];
        std::copy(row, row + w, line.begin() + radius);
        for (int i = 0; i <= radius; ++i) line[std::size_t(radius) + w + i] = row[w - 1];
        // The sum covers line[x] to line[x + 2 × radius], which is centred on pixel x because the
        // row starts at line[radius]. Sliding it costs one add and one subtract, whatever the
        // radius.
        float sum = 0;
        for (int i = 0; i < 2 * radius + 1; ++i) sum += line[i];
        for (int x = 0; x < w; ++x) {
            row[x] = sum * scale;
            sum += line[std::size_t(x) + 2 * radius + 1] - line[x];
        }
    }
}

// One box pass down the columns, a whole row of running sums at a time.
void boxColumns(Plane& p, int radius) {
    int w = p.width(), h = p.height();
    // The copy is needed because a row is still to be subtracted from the sums after its output
    // has been written to p.
    Plane src = p;
    std::vector<float> sum(w, 0.0f);
    auto srcRow = [&](int y) { return src.row(std::clamp(y, 0, h - 1)); };
    // Fills the window for row 0. Rows above the top clamp to row 0, which therefore counts radius
    // + 1 times.
    for (int k = -radius; k <= radius; ++k) {
        const float* r = srcRow(k);
        for (int x = 0; x < w; ++x) sum[x] += r[x];
    }
    float scale = 1.0f / (2 * radius + 1);
    for (int y = 0; y < h; ++y) {
        float* out = p.row(y);
        const float* add = srcRow(y + radius + 1);
        const float* sub = srcRow(y - radius);
        for (int x = 0; x < w; ++x) {
            out[x] = sum[x] * scale;
            sum[x] += add[x] - sub[x];
        }
    }
}

// out(x, y) = small(x × sx + ox, y × sy + oy), bilinear, edges clamped.
void resample(const Plane& small, Plane& out, float sx, float sy, float ox, float oy) {
    int w = out.width(), sw = small.width(), sh = small.height();
    // Source columns and weights are the same for each output row, so they are worked out once
    // here.
    std::vector<int> x0(w), x1(w);
    std::vector<float> fx(w);
    for (int x = 0; x < w; ++x) {
        float u = std::clamp(x * sx + ox, 0.0f, float(sw - 1));
        x0[x] = int(u);
        x1[x] = std::min(x0[x] + 1, sw - 1);
        fx[x] = u - x0[x];
    }
    for (int y = 0; y < out.height(); ++y) {
        float v = std::clamp(y * sy + oy, 0.0f, float(sh - 1));
        int y0 = int(v), y1 = std::min(y0 + 1, sh - 1);
        float fy = v - y0;
        const float *a = small.row(y0), *b = small.row(y1);
        float* row = out.row(y);
        for (int x = 0; x < w; ++x) {
            float top = a[x0[x]] + (a[x1[x]] - a[x0[x]]) * fx[x];
            float bottom = b[x0[x]] + (b[x1[x]] - b[x0[x]]) * fx[x];
            row[x] = top + (bottom - top) * fy;
        }
    }
}

}  // namespace

void blur(Plane& p, float sigma) {
    // Small sigmas leave the plane untouched, because even the smallest box, radius 1, gives a
    // deviation of about 1.4 after three passes.
    if (sigma <= 0.3f || p.width() == 0) return;
    // Three passes of width w have variance 3 (w² − 1) / 12 ≈ sigma².
    int radius = std::max(1, int(std::lround((std::sqrt(4.0f * sigma * sigma + 1.0f) - 1.0f) / 2.0f)));
    for (int pass = 0; pass < 3; ++pass) {
        boxRows(p, radius);
        boxColumns(p, radius);
    }
}

namespace {
// Solves w² = 4 × sigma² + 1 for the box width and returns (w − 1) / 2. Sigma 3 gives (6.08 − 1) /
// 2 = 2.54, rounded to radius 3, a box of 7.
int boxRadius(float sigma) {
    return std::max(1, int(std::lround((std::sqrt(4.0f * sigma * sigma + 1.0f) - 1.0f) / 2.0f)));
}
}  // namespace

void blurAlongRows(Plane& p, float sigma) {
    if (sigma <= 0.3f) return;
    for (int pass = 0; pass < 3; ++pass) boxRows(p, boxRadius(sigma));
}

void blurAlongColumns(Plane& p, float sigma) {
    if (sigma <= 0.3f) return;
    for (int pass = 0; pass < 3; ++pass) boxColumns(p, boxRadius(sigma));
}

Plane upsample(const Plane& small, int width, int height) {
    Plane out(width, height);
    float sx = float(small.width()) / width, sy = float(small.height()) / height;
    // The offsets line up pixel centres rather than corners. Going from 2 to 4 pixels, sx is 0.5
    // and the offset −0.25, so output pixel 1 reads position 0.25.
    resample(small, out, sx, sy, 0.5f * sx - 0.5f, 0.5f * sy - 0.5f);
    return out;
}

void normalize(Plane& p) {
    auto [lo, hi] = std::minmax_element(p.values().begin(), p.values().end());
    // Both extremes are read before the loop overwrites them. The floor on the range turns a flat
    // plane into zeros instead of dividing by zero. The plane must not be empty.
    float l = *lo, range = std::max(1e-6f, *hi - *lo);
    for (float& v : p.values()) v = (v - l) / range;
}

namespace {

// The slope is zero at 0 and 1, so neighbouring noise cells join without a visible crease.
float smooth(float t) { return t * t * (3 - 2 * t); }

}  // namespace

float valueNoise(std::uint64_t seed, float x, float y) {
    // Floor rather than a cast keeps negative coordinates right: x = −0.3 lies in cell −1 at
    // fraction 0.7.
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    float fx = smooth(x - xi), fy = smooth(y - yi);
    float a = lattice(seed, xi, yi), b = lattice(seed, xi + 1, yi);
    float c = lattice(seed, xi, yi + 1), d = lattice(seed, xi + 1, yi + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float fbm(std::uint64_t seed, float x, float y, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave gets its own seed, and the factor 2.03 instead of 2 keeps the cell borders
        // of successive octaves from coinciding.
        sum += amp * valueNoise(seed + o * 7919, x, y);
        norm += amp;
        amp *= 0.5f;
        x *= 2.03f;
        y *= 2.03f;
    }
    // Dividing by the summed weights keeps the range of a single octave; three octaves add up to
    // 0.875. At least one octave is required.
    return sum / norm;
}

Plane fractalNoise(int width, int height, float scale, int octaves, std::uint64_t seed, float persistence) {
    // The finest octave has cells of scale / 2^(octaves-1) pixels; sample at a
    // quarter of that and interpolate.
    float finest = scale / float(1 << std::max(0, octaves - 1));
    // With scale 64 and 3 octaves the finest cell is 16 pixels, so one sample is taken every 4
    // pixels.
    int step = std::clamp(int(finest / 4), 1, 16);
    // Rounds up and adds one sample so the last pixels have a right and lower neighbour. Width 10
    // at step 4 gives samples at 0, 4, 8 and 12.
    int sw = (width + step - 1) / step + 1, sh = (height + step - 1) / step + 1;
    Plane small(sw, sh);
    float norm = 0, amp = 1;
    for (int o = 0; o < octaves; ++o) {
        norm += amp;
        amp *= persistence;
    }
    for (int y = 0; y < sh; ++y) {
        for (int x = 0; x < sw; ++x) {
            float sum = 0, a = 1, f = 1.0f / scale;
            for (int o = 0; o < octaves; ++o) {
                sum += a * valueNoise(seed + o * 7919, x * step * f, y * step * f);
                a *= persistence;
                f *= 2;
            }
            small.at(x, y) = sum / norm;
        }
    }
    Plane out(width, height);
    // No half-pixel offset here, unlike upsample: sample i was computed exactly at pixel i × step.
    resample(small, out, 1.0f / step, 1.0f / step, 0, 0);
    return out;
}

Plane grain(int width, int height, std::uint64_t seed, float clump) {
    Plane p(width, height);
    for (int y = 0; y < height; ++y) {
        float* row = p.row(y);
        for (int x = 0; x < width; ++x) {
            // Sum of three uniforms from one hash: close enough to normal, cheap and fixed.
            std::uint64_t h = mix64(seed ^ (std::uint64_t(std::uint32_t(x)) << 32) ^ std::uint32_t(y));
            // Three 21-bit fields, each scaled below to 0..1, sum to mean 1.5 and deviation 0.5.
            // Subtracting 1.5 and doubling gives deviation 1, with values confined to −3..3.
            float u = float(h & 0x1fffff) + float((h >> 21) & 0x1fffff) + float((h >> 42) & 0x1fffff);
            row[x] = (u * (1.0f / 2097152.0f) - 1.5f) * 2.0f;
        }
    }
    // The limit matches the one in blur. Blurring shrinks the deviation, so the plane is divided
    // by its root mean square, taking the mean as zero.
    if (clump > 0.3f) {
        blur(p, clump);
        double sum = 0;
        for (float v : p.values()) sum += double(v) * v;
        float k = float(1.0 / std::sqrt(std::max(1e-12, sum / p.values().size())));
        for (float& v : p.values()) v *= k;
    }
    return p;
}

Picture::Picture(int width, int height, Rgb fill, bool withAlpha)
    : r(width, height, fill.r), g(width, height, fill.g), b(width, height, fill.b) {
    if (withAlpha) a = Plane(width, height, 1.0f);
}

// The callback gets a copy of the colour that is written back afterwards. Pixels come row by row
// on the calling thread, and alpha is not passed.
void Picture::forEach(const std::function<void(int, int, Rgb&)>& f) {
    for (int y = 0; y < height(); ++y) {
        float *pr = r.row(y), *pg = g.row(y), *pb = b.row(y);
        for (int x = 0; x < width(); ++x) {
            Rgb c{pr[x], pg[x], pb[x]};
            f(x, y, c);
            pr[x] = c.r, pg[x] = c.g, pb[x] = c.b;
        }
    }
}

void Picture::add(const Plane& p, Rgb weight) {
    auto& v = p.values();
    auto &vr = r.values(), &vg = g.values(), &vb = b.values();
    for (std::size_t i = 0; i < v.size(); ++i) {
        vr[i] += v[i] * weight.r;
        vg[i] += v[i] * weight.g;
        vb[i] += v[i] * weight.b;
    }
}

void Picture::tint(const Plane& mask, Rgb target, float opacity) {
    auto& m = mask.values();
    auto &vr = r.values(), &vg = g.values(), &vb = b.values();
    for (std::size_t i = 0; i < m.size(); ++i) {
        // A k of 0 keeps the pixel and 1 replaces it; larger values overshoot the target.
        float k = m[i] * opacity;
        vr[i] += (target.r - vr[i]) * k;
        vg[i] += (target.g - vg[i]) * k;
        vb[i] += (target.b - vb[i]) * k;
    }
}

void Picture::screen(const Plane& mask, Rgb colour, float opacity) {
    auto& m = mask.values();
    auto &vr = r.values(), &vg = g.values(), &vb = b.values();
    for (std::size_t i = 0; i < m.size(); ++i) {
        float k = m[i] * opacity;
        vr[i] = 1 - (1 - vr[i]) * (1 - colour.r * k);
        vg[i] = 1 - (1 - vg[i]) * (1 - colour.g * k);
        vb[i] = 1 - (1 - vb[i]) * (1 - colour.b * k);
    }
}

void Picture::multiply(const Plane& mask, Rgb colour, float opacity) {
    auto& m = mask.values();
    auto &vr = r.values(), &vg = g.values(), &vb = b.values();
    for (std::size_t i = 0; i < m.size(); ++i) {
        float k = m[i] * opacity;
        // The factor slides from 1 to the colour as k rises: colour 0.4 at k = 0.5 multiplies by
        // 0.7.
        vr[i] *= 1 - (1 - colour.r) * k;
        vg[i] *= 1 - (1 - colour.g) * k;
        vb[i] *= 1 - (1 - colour.b) * k;
    }
}

void Picture::clamp() {
    for (Plane* p : {&r, &g, &b, &a})
        for (float& v : p->values()) v = std::clamp(v, 0.0f, 1.0f);
}

img::Image Picture::toImage() const {
    int w = width(), h = height();
    img::PixelBytes rgba(std::size_t(w) * h * 4, 0);
    // Clamping first keeps the value within a byte, and adding 0.5 rounds to nearest: 0.5 becomes
    // 128.
    auto to8 = [](float v) { return std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (std::size_t i = 0, n = std::size_t(w) * h; i < n; ++i) {
        rgba[i * 4 + 0] = to8(r.values()[i]);
        rgba[i * 4 + 1] = to8(g.values()[i]);
        rgba[i * 4 + 2] = to8(b.values()[i]);
        rgba[i * 4 + 3] = hasAlpha() ? to8(a.values()[i]) : 255;
    }
    return img::Image::fromRGBA(w, h, std::move(rgba));
}

Picture Picture::fromImage(const img::Image& image) {
    int w = image.pixelWidth(), h = image.pixelHeight();
    // An alpha plane is always created, so hasAlpha is true even for an opaque image of nonzero
    // width.
    Picture p(w, h, {}, true);
    const auto& px = image.bitmap()->rgba;
    for (std::size_t i = 0, n = std::size_t(w) * h; i < n; ++i) {
        p.r.values()[i] = px[i * 4 + 0] / 255.0f;
        p.g.values()[i] = px[i * 4 + 1] / 255.0f;
        p.b.values()[i] = px[i * 4 + 2] / 255.0f;
        p.a.values()[i] = px[i * 4 + 3] / 255.0f;
    }
    return p;
}

}  // namespace art
