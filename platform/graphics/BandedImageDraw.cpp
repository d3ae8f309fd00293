#include "platform/graphics/BandedImageDraw.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/foundation/Log.h"
#include "platform/graphics/CairoImage.h"
#include "platform/graphics/CairoOpacity.h"
#include "platform/graphics/Processor.h"
#include "platform/graphics/RowBands.h"
#include "platform/image/PixelBuffers.h"

namespace cg {
namespace {

constexpr double kPixmanMaxInt = 32767.0 + 65535.0 / 65536.0;  // pixman's largest fixed-point value
constexpr double kScalingEpsilon = 1.0 / 256;                  // one step of cairo's path coordinates
constexpr int kShortestUnmaskedRun = 16;  // shorter covered runs stay in the masked composite around them

// Nearest step, ties to even, as cairo's own conversions round.
pixman_fixed_t fixed16(double v) { return static_cast<pixman_fixed_t>(std::nearbyint(v * 65536.0)); }
std::int64_t fixed8(double v) { return static_cast<std::int64_t>(std::nearbyint(v * 256.0)); }

bool hasUnityScale(const cairo_matrix_t& m) {
    const double det = m.xx * m.yy - m.yx * m.xy;
    if (std::fabs(det * det - 1.0) < kScalingEpsilon) {
        if (std::fabs(m.xy) < kScalingEpsilon && std::fabs(m.yx) < kScalingEpsilon) return true;
        if (std::fabs(m.xx) < kScalingEpsilon && std::fabs(m.yy) < kScalingEpsilon) return true;
    }
    return false;
}

bool isTranslation(const cairo_matrix_t& m) { return m.xx == 1.0 && m.yx == 0.0 && m.xy == 0.0 && m.yy == 1.0; }

// Maps pixel centres onto pixel centres: cairo samples the nearest pixel.
bool isPixelExact(const cairo_matrix_t& m) {
    return hasUnityScale(m) && fixed8(m.x0) % 256 == 0 && fixed8(m.y0) % 256 == 0;
}

// One row of the inverse matrix keeps bilinear sampling: scales above .75,
// or exactly half along an axis at a whole-pixel offset.
bool keepsBilinear(double x, double y, double t) {
    const double h = x * x + y * y;
    if (h < 1.0 / (0.75 * 0.75)) return true;
    return h > 3.99 && h < 4.01 && fixed8(x * y) == 0 && fixed8(t) % 256 == 0;
}

// cairo's good filter on a shrink: pixman's separable convolution with box
// kernels as wide as the shrink (at least 1 and at most 16 pixels; below
// 4/3 a pixel wide), their weights worked out as cairo works them out.
double boxWeight(double x, double r) {
    return std::max(0.0, std::min(std::min(r, 1.0), std::min((r + 1) / 2 - x, (r + 1) / 2 + x)));
}

int boxWidth(double r) { return r < 1.0 ? 2 : static_cast<int>(std::ceil(r + 1)); }

void boxWeights(double r, int width, int subsample, pixman_fixed_t* out) {
    const int phases = 1 << subsample;
    const double step = 1.0 / phases;
    pixman_fixed_t* p = out;
    if (width <= 1) {
        for (int i = 0; i < phases; ++i) *p++ = pixman_fixed_1;
        return;
    }
    for (int i = 0; i < phases; ++i) {
        const double frac = (i + .5) * step;
        const double x1 = std::ceil(frac - width / 2.0 - 0.5) - frac + 0.5;  // the left-most pixel's centre
        double total = 0;
        for (int j = 0; j < width; ++j) {
            const double v = boxWeight(x1 + j, r);
            total += v;
            p[j] = static_cast<pixman_fixed_t>(v * 65536.0);
        }
        total = 1 / total;
        pixman_fixed_t newTotal = 0;
        for (int j = 0; j < width; ++j) newTotal += (p[j] = static_cast<pixman_fixed_t>(p[j] * total));
        p[width / 2] += pixman_fixed_1 - newTotal;  // the rounding's error goes on the centre pixel
        p += width;
    }
}

std::vector<pixman_fixed_t> shrinkFilter(const cairo_matrix_t& m) {
    auto scaleOf = [](double a, double b) {
        double r = std::hypot(a, b);
        if (!(r < 0x7FFF)) r = 0x7FFF;
        if (r > 16.0) r = 16.0;
        if (r < 1.0 / 0.75) r = 1.0;
        return r;
    };
    const double sx = scaleOf(m.xx, m.xy), sy = scaleOf(m.yx, m.yy);
    const int xWidth = boxWidth(sx), yWidth = boxWidth(sy);
    int xSubsample = 0, ySubsample = 0;
    if (xWidth > 1)
        while (sx * (1 << xSubsample) <= 128.0) ++xSubsample;
    if (yWidth > 1)
        while (sy * (1 << ySubsample) <= 128.0) ++ySubsample;
    const int xSize = (1 << xSubsample) * xWidth, ySize = (1 << ySubsample) * yWidth;
    std::vector<pixman_fixed_t> params(4 + xSize + ySize);
    params[0] = pixman_int_to_fixed(xWidth);
    params[1] = pixman_int_to_fixed(yWidth);
    params[2] = pixman_int_to_fixed(xSubsample);
    params[3] = pixman_int_to_fixed(ySubsample);
    boxWeights(sx, xWidth, xSubsample, params.data() + 4);
    boxWeights(sy, yWidth, ySubsample, params.data() + 4 + xSize);
    return params;
}

bool intersect(cairo_rectangle_int_t& a, const cairo_rectangle_int_t& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    a = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    return a.width > 0 && a.height > 0;
}

struct FixedPoint {
    std::int64_t x, y;
};
struct FixedBox {
    FixedPoint p1, p2;
};

int floorOf(std::int64_t f) { return static_cast<int>(f >= 0 ? f / 256 : -((-f + 255) / 256)); }
int ceilOf(std::int64_t f) { return -floorOf(-f); }

cairo_rectangle_int_t roundedOut(const FixedBox& b) {
    const int x0 = floorOf(b.p1.x), y0 = floorOf(b.p1.y);
    return {x0, y0, ceilOf(b.p2.x) - x0, ceilOf(b.p2.y) - y0};
}

// The rect's path as cairo stores it: the first corner placed, the others
// reached by steps, all in 1/256 of a device pixel.
std::array<FixedPoint, 4> pathCorners(cairo_t* cr, const Rect& rect, double offsetX, double offsetY) {
    double x = rect.x(), y = rect.y();
    cairo_user_to_device(cr, &x, &y);
    x += offsetX;
    y += offsetY;
    std::array<FixedPoint, 4> corners;
    corners[0] = {fixed8(x), fixed8(y)};
    const double steps[3][2] = {{rect.width(), 0}, {0, rect.height()}, {-rect.width(), 0}};
    for (int i = 0; i < 3; ++i) {
        double dx = steps[i][0], dy = steps[i][1];
        cairo_user_to_device_distance(cr, &dx, &dy);
        corners[i + 1] = {corners[i].x + fixed8(dx), corners[i].y + fixed8(dy)};
    }
    return corners;
}

// The box of the path's corners.
FixedBox cornerBox(const std::array<FixedPoint, 4>& corners) {
    FixedBox box{corners[0], corners[0]};
    for (const FixedPoint& p : corners) {
        box.p1.x = std::min(box.p1.x, p.x), box.p2.x = std::max(box.p2.x, p.x);
        box.p1.y = std::min(box.p1.y, p.y), box.p2.y = std::max(box.p2.y, p.y);
    }
    return box;
}

std::int64_t xForY(const FixedPoint& p1, const FixedPoint& p2, std::int64_t y) {
    if (y == p1.y) return p1.x;
    if (y == p2.y) return p2.x;
    const std::int64_t dy = p2.y - p1.y;
    return dy != 0 ? p1.x + (y - p1.y) * (p2.x - p1.x) / dy : p1.x;
}

std::int64_t yForX(const FixedPoint& p1, const FixedPoint& p2, std::int64_t x) {
    if (x == p1.x) return p1.y;
    if (x == p2.x) return p2.y;
    const std::int64_t dx = p2.x - p1.x;
    return dx != 0 ? p1.y + (x - p1.x) * (p2.y - p1.y) / dx : p1.y;
}

// The extents of the path's polygon once its edges are cut to `limit`, as
// cairo gathers them edge by edge (it trims the composite to them).
class ClippedExtents {
public:
    explicit ClippedExtents(const FixedBox& limit) : limit_(limit) {}

    void addEdge(FixedPoint p1, FixedPoint p2) {
        if (p1.y == p2.y) return;
        if (p1.y > p2.y) std::swap(p1, p2);
        if (p2.y <= limit_.p1.y || p1.y >= limit_.p2.y) return;
        addClipped(p1, p2, p1.y, p2.y);
    }
    bool empty() const { return !any_; }
    const FixedBox& box() const { return box_; }

private:
    void add(const FixedPoint& p1, const FixedPoint& p2, std::int64_t top, std::int64_t bottom) {
        any_ = true;
        box_.p1.y = std::min(box_.p1.y, top);
        box_.p2.y = std::max(box_.p2.y, bottom);
        auto widen = [&](const FixedPoint& p, std::int64_t y) {
            if (p.x < box_.p1.x || p.x > box_.p2.x) {
                const std::int64_t x = y != p.y ? xForY(p1, p2, y) : p.x;
                box_.p1.x = std::min(box_.p1.x, x);
                box_.p2.x = std::max(box_.p2.x, x);
            }
        };
        widen(p1, top);
        widen(p2, bottom);
    }

    void addClipped(const FixedPoint& p1, const FixedPoint& p2, std::int64_t top, std::int64_t bottom) {
        const FixedBox& l = limit_;
        if (top >= l.p2.y || bottom <= l.p1.y) return;
        const FixedPoint bottomLeft{l.p1.x, l.p2.y}, topRight{l.p2.x, l.p1.y};
        std::int64_t topY = std::max(top, l.p1.y), bottomY = std::min(bottom, l.p2.y);
        const std::int64_t left = std::min(p1.x, p2.x), right = std::max(p1.x, p2.x);
        if (l.p1.x <= left && right <= l.p2.x) return add(p1, p2, topY, bottomY);
        if (right <= l.p1.x) return add(l.p1, bottomLeft, topY, bottomY);
        if (l.p2.x <= left) return add(topRight, l.p2, topY, bottomY);
        if ((p1.x <= p2.x) == (p1.y <= p2.y)) {
            std::int64_t leftY = topY;
            if (left < l.p1.x) {
                leftY = yForX(p1, p2, l.p1.x);
                if (xForY(p1, p2, leftY) < l.p1.x) ++leftY;
            }
            leftY = std::min(leftY, bottomY);
            if (topY < leftY) {
                add(l.p1, bottomLeft, topY, leftY);
                topY = leftY;
            }
            std::int64_t rightY = bottomY;
            if (right > l.p2.x) {
                rightY = yForX(p1, p2, l.p2.x);
                if (xForY(p1, p2, rightY) > l.p2.x) --rightY;
            }
            rightY = std::max(rightY, topY);
            if (bottomY > rightY) {
                add(topRight, l.p2, rightY, bottomY);
                bottomY = rightY;
            }
        } else {
            std::int64_t rightY = topY;
            if (right > l.p2.x) {
                rightY = yForX(p1, p2, l.p2.x);
                if (xForY(p1, p2, rightY) > l.p2.x) ++rightY;
            }
            rightY = std::min(rightY, bottomY);
            if (topY < rightY) {
                add(topRight, l.p2, topY, rightY);
                topY = rightY;
            }
            std::int64_t leftY = bottomY;
            if (left < l.p1.x) {
                leftY = yForX(p1, p2, l.p1.x);
                if (xForY(p1, p2, leftY) < l.p1.x) --leftY;
            }
            leftY = std::max(leftY, topY);
            if (bottomY > leftY) {
                add(l.p1, bottomLeft, leftY, bottomY);
                bottomY = leftY;
            }
        }
        if (topY != bottomY) add(p1, p2, topY, bottomY);
    }

    FixedBox limit_;
    FixedBox box_{{INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}};
    bool any_ = false;
};

// The rect's path runs along the device's axes.
bool isBox(const std::array<FixedPoint, 4>& corners) {
    return (corners[0].x == corners[1].x && corners[1].y == corners[2].y && corners[2].x == corners[3].x &&
            corners[3].y == corners[0].y) ||
           (corners[0].y == corners[1].y && corners[1].x == corners[2].x && corners[2].y == corners[3].y &&
            corners[3].x == corners[0].x);
}

// A box whose sides all lie on pixel edges: cairo covers its pixels wholly.
bool isWholePixelBox(const std::array<FixedPoint, 4>& corners) {
    if (!isBox(corners)) return false;
    for (const FixedPoint& p : corners)
        if (p.x % 256 != 0 || p.y % 256 != 0) return false;
    return true;
}

// The pixels cairo composites for the rect's path within `bounded` (the
// clip's pixels): a box is cut exactly, a turned rect as a polygon whose
// cut edges then trim the area.
cairo_rectangle_int_t trimmedToPath(const std::array<FixedPoint, 4>& corners, cairo_rectangle_int_t bounded) {
    if (isBox(corners)) return bounded;  // already within the box's whole pixels
    const FixedBox limit{{bounded.x * 256LL, bounded.y * 256LL},
                         {(bounded.x + bounded.width) * 256LL, (bounded.y + bounded.height) * 256LL}};
    ClippedExtents extents(limit);
    for (int i = 0; i < 4; ++i) extents.addEdge(corners[i], corners[(i + 1) % 4]);
    if (extents.empty()) return {0, 0, 0, 0};
    intersect(bounded, roundedOut(extents.box()));
    return bounded;
}

// The source pixels a composite over `extents` reads, as cairo estimates
// them (it drops the edge of samples that weigh next to nothing).
cairo_rectangle_int_t sampledArea(const cairo_matrix_t& m, const cairo_rectangle_int_t& extents, bool shrinking,
                                  bool nearest) {
    double x1 = extents.x + 0.5, y1 = extents.y + 0.5;
    double x2 = x1 + (extents.width - 1), y2 = y1 + (extents.height - 1);
    if (m.xy == 0.0 && m.yx == 0.0) {
        if (m.xx != 1.0) {
            const double a = x1 * m.xx, b = x2 * m.xx;
            x1 = std::min(a, b), x2 = std::max(a, b);
        }
        if (m.x0 != 0.0) x1 += m.x0, x2 += m.x0;
        if (m.yy != 1.0) {
            const double a = y1 * m.yy, b = y2 * m.yy;
            y1 = std::min(a, b), y2 = std::max(a, b);
        }
        if (m.y0 != 0.0) y1 += m.y0, y2 += m.y0;
    } else {
        double qx[4] = {x1, x2, x1, x2}, qy[4] = {y1, y1, y2, y2};
        for (int i = 0; i < 4; ++i) cairo_matrix_transform_point(&m, &qx[i], &qy[i]);
        x1 = *std::min_element(qx, qx + 4), x2 = *std::max_element(qx, qx + 4);
        y1 = *std::min_element(qy, qy + 4), y2 = *std::max_element(qy, qy + 4);
    }
    auto padOf = [&](double a, double b) {
        const double r = std::hypot(a, b);
        return nearest ? 0.0 : !shrinking || r <= 1.0 ? 0.495 : r >= 16.0 ? 7.92 : r * 0.495;
    };
    const double padX = padOf(m.xx, m.xy), padY = padOf(m.yx, m.yy);
    constexpr double lowest = INT_MIN, highest = INT_MAX;
    const double left = std::max(std::floor(x1 - padX), lowest), top = std::max(std::floor(y1 - padY), lowest);
    const double right = std::min(std::floor(x2 + padX) + 1.0, highest);
    const double bottom = std::min(std::floor(y2 + padY) + 1.0, highest);
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

// The fixed-point transform of `m`, its translation nudged (a few rounds)
// until it maps the centre (xc, yc) where the exact matrix does.
pixman_transform_t centredTransform(const cairo_matrix_t& m, double xc, double yc) {
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = fixed16(m.xx);
    t.matrix[0][1] = fixed16(m.xy);
    t.matrix[0][2] = fixed16(m.x0);
    t.matrix[1][0] = fixed16(m.yx);
    t.matrix[1][1] = fixed16(m.yy);
    t.matrix[1][2] = fixed16(m.y0);
    if (hasUnityScale(m)) return t;
    cairo_matrix_t inverse = m;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return t;
    for (int round = 0; round < 5; ++round) {
        pixman_vector_t v = {{fixed16(xc), fixed16(yc), pixman_fixed_1}};
        if (!pixman_transform_point_3d(&t, &v)) break;
        double x = pixman_fixed_to_double(v.vector[0]), y = pixman_fixed_to_double(v.vector[1]);
        cairo_matrix_transform_point(&inverse, &x, &y);
        x -= xc;
        y -= yc;
        cairo_matrix_transform_distance(&m, &x, &y);
        const pixman_fixed_t dx = fixed16(x), dy = fixed16(y);
        t.matrix[0][2] -= dx;
        t.matrix[1][2] -= dy;
        if (dx == 0 && dy == 0) break;
    }
    return t;
}

// A turned draw's row, sampled and laid here instead of by pixman, with its
// integers: a turn has no fast path there, and its plain bilinear fetch is
// most of a turned draw's time. Each pixel's sample point is stepped from the
// row's first as pixman steps it; the four pixels around it (edges padded)
// weigh by 7-bit fractions of the point, each channel's weighted sum cut to
// 8 bits; the sample is scaled by the coverage and laid over the pixel,
// products rounded as pixman's un8 multiply and the sum saturated.
struct TurnedSource {
    const std::uint32_t* pixels;
    int stride;  // in pixels
    int width, height;
};

inline std::uint32_t mulUn8(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t t = a * b + 0x80;
    return (t + (t >> 8)) >> 8;
}

inline std::uint32_t bilinearSample(const TurnedSource& s, std::int32_t x, std::int32_t y) {
    const std::int32_t x1 = x - pixman_fixed_1 / 2, y1 = y - pixman_fixed_1 / 2;
    const std::uint32_t dx = std::uint32_t((x1 >> 9) & 0x7f) << 1, dy = std::uint32_t((y1 >> 9) & 0x7f) << 1;
    const int left = std::clamp(x1 >> 16, 0, s.width - 1), right = std::clamp((x1 >> 16) + 1, 0, s.width - 1);
    const int top = std::clamp(y1 >> 16, 0, s.height - 1), bottom = std::clamp((y1 >> 16) + 1, 0, s.height - 1);
    const std::uint32_t* upper = s.pixels + std::size_t(top) * s.stride;
    const std::uint32_t* lower = s.pixels + std::size_t(bottom) * s.stride;
    const std::uint32_t tl = upper[left], tr = upper[right], bl = lower[left], br = lower[right];
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t upperSum = ((tl >> shift) & 0xff) * (256 - dx) + ((tr >> shift) & 0xff) * dx;
        const std::uint32_t lowerSum = ((bl >> shift) & 0xff) * (256 - dx) + ((br >> shift) & 0xff) * dx;
        out |= ((upperSum * (256 - dy) + lowerSum * dy) >> 16) << shift;
    }
    return out;
}

inline std::uint32_t overThrough(std::uint32_t sample, std::uint32_t coverage, std::uint32_t under) {
    const std::uint32_t alpha = mulUn8(sample >> 24, coverage), keep = 255 - alpha;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t c = mulUn8((sample >> shift) & 0xff, coverage) + mulUn8((under >> shift) & 0xff, keep);
        out |= std::min<std::uint32_t>(c, 255) << shift;
    }
    return out;
}

void turnedRunPlain(const TurnedSource& s, std::int32_t x, std::int32_t y, std::int32_t ux, std::int32_t uy,
                    const unsigned char* coverage, std::uint32_t* row, int count) {
    for (int i = 0; i < count; ++i, x += ux, y += uy)
        if (coverage[i] != 0) row[i] = overThrough(bilinearSample(s, x, y), coverage[i], row[i]);
}

#if defined(__x86_64__)
#pragma GCC push_options
#pragma GCC target("avx2")

// Channel `shift` of the left and right pixels paired in 16-bit halves, for
// one multiply-add by the horizontal weights.
template <int shift>
inline __m256i channelPairs(__m256i left, __m256i right) {
    const __m256i low = _mm256_set1_epi32(0xff), high = _mm256_set1_epi32(0xff0000);
    const __m256i l = _mm256_and_si256(_mm256_srli_epi32(left, shift), low);
    __m256i r;
    if constexpr (shift <= 16) r = _mm256_and_si256(_mm256_slli_epi32(right, 16 - shift), high);
    else r = _mm256_and_si256(_mm256_srli_epi32(right, shift - 16), high);
    return _mm256_or_si256(l, r);
}

template <int shift>
inline __m256i bilinearChannel(__m256i tl, __m256i tr, __m256i bl, __m256i br, __m256i xWeights, __m256i dy,
                               __m256i idy) {
    const __m256i upper = _mm256_madd_epi16(channelPairs<shift>(tl, tr), xWeights);
    const __m256i lower = _mm256_madd_epi16(channelPairs<shift>(bl, br), xWeights);
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(upper, idy), _mm256_mullo_epi32(lower, dy)), 16);
}

// Products below 2^16 in 32-bit lanes: the low 16-bit multiply is exact.
inline __m256i mulUn8Eight(__m256i a, __m256i b) {
    const __m256i t = _mm256_add_epi32(_mm256_mullo_epi16(a, b), _mm256_set1_epi32(0x80));
    return _mm256_srli_epi32(_mm256_add_epi32(t, _mm256_srli_epi32(t, 8)), 8);
}

void turnedRunEight(const TurnedSource& s, std::int32_t x, std::int32_t y, std::int32_t ux, std::int32_t uy,
                    const unsigned char* coverage, std::uint32_t* row, int count) {
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i stepX = _mm256_mullo_epi32(steps, _mm256_set1_epi32(ux));
    const __m256i stepY = _mm256_mullo_epi32(steps, _mm256_set1_epi32(uy));
    const __m256i half = _mm256_set1_epi32(pixman_fixed_1 / 2), fraction = _mm256_set1_epi32(0x7f);
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1), full = _mm256_set1_epi32(256);
    const __m256i lastX = _mm256_set1_epi32(s.width - 1), lastY = _mm256_set1_epi32(s.height - 1);
    const __m256i stride = _mm256_set1_epi32(s.stride), low = _mm256_set1_epi32(0xff);
    const int* base = reinterpret_cast<const int*>(s.pixels);
    int i = 0;
    for (; i + 8 <= count; i += 8, x += 8 * ux, y += 8 * uy) {
        std::uint64_t covered8;
        std::memcpy(&covered8, coverage + i, sizeof covered8);
        if (covered8 == 0) continue;
        const __m256i x1 = _mm256_sub_epi32(_mm256_add_epi32(_mm256_set1_epi32(x), stepX), half);
        const __m256i y1 = _mm256_sub_epi32(_mm256_add_epi32(_mm256_set1_epi32(y), stepY), half);
        const __m256i dx = _mm256_slli_epi32(_mm256_and_si256(_mm256_srai_epi32(x1, 9), fraction), 1);
        const __m256i dy = _mm256_slli_epi32(_mm256_and_si256(_mm256_srai_epi32(y1, 9), fraction), 1);
        const __m256i xi = _mm256_srai_epi32(x1, 16), yi = _mm256_srai_epi32(y1, 16);
        const __m256i left = _mm256_min_epi32(_mm256_max_epi32(xi, zero), lastX);
        const __m256i right = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(xi, one), zero), lastX);
        const __m256i top = _mm256_mullo_epi32(_mm256_min_epi32(_mm256_max_epi32(yi, zero), lastY), stride);
        const __m256i bottom =
            _mm256_mullo_epi32(_mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(yi, one), zero), lastY), stride);
        const __m256i tl = _mm256_i32gather_epi32(base, _mm256_add_epi32(top, left), 4);
        const __m256i tr = _mm256_i32gather_epi32(base, _mm256_add_epi32(top, right), 4);
        const __m256i bl = _mm256_i32gather_epi32(base, _mm256_add_epi32(bottom, left), 4);
        const __m256i br = _mm256_i32gather_epi32(base, _mm256_add_epi32(bottom, right), 4);
        const __m256i xWeights = _mm256_or_si256(_mm256_sub_epi32(full, dx), _mm256_slli_epi32(dx, 16));
        const __m256i idy = _mm256_sub_epi32(full, dy);
        const __m256i b = bilinearChannel<0>(tl, tr, bl, br, xWeights, dy, idy);
        const __m256i g = bilinearChannel<8>(tl, tr, bl, br, xWeights, dy, idy);
        const __m256i r = bilinearChannel<16>(tl, tr, bl, br, xWeights, dy, idy);
        const __m256i a = bilinearChannel<24>(tl, tr, bl, br, xWeights, dy, idy);
        const __m256i m = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage + i)));
        const __m256i under = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
        const __m256i alpha = mulUn8Eight(a, m), keep = _mm256_sub_epi32(low, alpha);
        auto laid = [&](__m256i channel, int shift) {
            const __m256i u = _mm256_and_si256(_mm256_srli_epi32(under, shift), low);
            return _mm256_min_epu32(_mm256_add_epi32(mulUn8Eight(channel, m), mulUn8Eight(u, keep)), low);
        };
        const __m256i out = _mm256_or_si256(
            _mm256_or_si256(laid(b, 0), _mm256_slli_epi32(laid(g, 8), 8)),
            _mm256_or_si256(
                _mm256_slli_epi32(laid(r, 16), 16),
                _mm256_slli_epi32(
                    _mm256_min_epu32(_mm256_add_epi32(alpha, mulUn8Eight(_mm256_srli_epi32(under, 24), keep)), low),
                    24)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), out);
    }
    turnedRunPlain(s, x, y, ux, uy, coverage + i, row + i, count - i);
}

#pragma GCC pop_options

#endif

// Pixels x0 ... x0 + count - 1 of the row through their coverage; false,
// with nothing drawn, when pixman could not place the row's first sample.
bool turnedRun(const TurnedSource& s, const pixman_transform_t& t, int sourceX, int sourceY,
               const unsigned char* coverage, std::uint32_t* row, int count) {
    pixman_vector_t v = {{pixman_int_to_fixed(sourceX) + pixman_fixed_1 / 2,
                          pixman_int_to_fixed(sourceY) + pixman_fixed_1 / 2, pixman_fixed_1}};
    if (!pixman_transform_point_3d(&t, &v)) return false;
#if defined(__x86_64__)
    if (hasAVX2()) {
        turnedRunEight(s, v.vector[0], v.vector[1], t.matrix[0][0], t.matrix[1][0], coverage, row, count);
        return true;
    }
#endif
    turnedRunPlain(s, v.vector[0], v.vector[1], t.matrix[0][0], t.matrix[1][0], coverage, row, count);
    return true;
}

// The end of the run of bytes equal to row[x] that starts at x (at most
// `right`): sixteen bytes compared at a time, as a mask row is mostly long
// runs of full or no coverage.
int runEnd(const unsigned char* row, int x, int right) {
    const unsigned char value = row[x];
    int end = x + 1;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
    for (; end + 16 <= right; end += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + end));
        const unsigned differing = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))) & 0xffffu;
        if (differing != 0) return end + __builtin_ctz(differing);
    }
#endif
    while (end < right && row[end] == value) ++end;
    return end;
}

pixman_format_code_t pixmanFormat(cairo_format_t format) {
    return format == CAIRO_FORMAT_RGB24 ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8;
}

bool isScaled(cairo_surface_t* surface) {
    double sx = 1, sy = 1;
    cairo_surface_get_device_scale(surface, &sx, &sy);
    return sx != 1 || sy != 1;
}

// The context's clip in device space when it is one rectangle of whole
// pixels (or none, which is the whole surface).
std::optional<cairo_rectangle_int_t> clipBox(cairo_t* cr) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    cairo_restore(cr);
    std::optional<cairo_rectangle_int_t> box;
    if (list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles == 1) {
        const cairo_rectangle_t& r = list->rectangles[0];
        box = cairo_rectangle_int_t{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                                    static_cast<int>(r.height)};
    }
    cairo_rectangle_list_destroy(list);
    return box;
}

const cairo_user_data_key_t kCoverageBytes{};

// The bytes of an A8 surface `height` rows of `stride`, cleared or not, for
// coverageSurface to own. Null without the memory for them.
img::PixelBytes* coverageBytes(int stride, int height, bool cleared) {
    const std::size_t size = static_cast<std::size_t>(stride) * height;
    try {
        return new img::PixelBytes(cleared ? img::clearedBytes(size) : img::unclearedBytes(size));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// An A8 surface over `bytes` (which it then owns) of the target's size.
cairo_surface_t* coverageSurface(img::PixelBytes* bytes, int width, int height, int stride) {
    cairo_surface_t* mask = cairo_image_surface_create_for_data(bytes->data(), CAIRO_FORMAT_A8, width, height, stride);
    if (cairo_surface_set_user_data(mask, &kCoverageBytes, bytes, [](void* owned) {
            delete static_cast<img::PixelBytes*>(owned);
        }) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        delete bytes;
        return nullptr;
    }
    return mask;
}

// The coverage cairo gives a box of whole pixels through a clip of whole
// pixels: full over `covered` (their common pixels), none elsewhere. Written
// row by row on the workers, where cairo would fill it on the calling thread.
cairo_surface_t* wholePixelCoverage(cairo_surface_t* target, const cairo_rectangle_int_t& covered) {
    const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
    if (stride <= 0) return nullptr;
    img::PixelBytes* bytes = coverageBytes(stride, height, false);
    if (!bytes) return nullptr;  // no memory: cairo draws it
    unsigned char* data = bytes->data();
    inRowBands(0, height, width, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            unsigned char* row = data + static_cast<std::size_t>(y) * stride;
            if (y < covered.y || y >= covered.y + covered.height) {
                std::memset(row, 0, static_cast<std::size_t>(stride));
                continue;
            }
            std::memset(row, 0, static_cast<std::size_t>(covered.x));
            std::memset(row + covered.x, 255, static_cast<std::size_t>(covered.width));
            std::memset(row + covered.x + covered.width, 0,
                        static_cast<std::size_t>(stride - covered.x - covered.width));
        }
    });
    return coverageSurface(bytes, width, height, stride);
}

// The clip's coverage of every pixel (times 255), drawn by cairo through the
// same clip (in device space), path and rules as the draw itself, on a
// surface of the target's size and device offset.
cairo_surface_t* coverageOf(cairo_t* cr, const cairo_rectangle_int_t& clip, cairo_surface_t* target, const Rect& rect) {
    const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    // Zeros as cairo's own surface starts, cleared (and so faulted in) on the
    // workers: cairo would fault a large one in page by page as it paints.
    const int maskStride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
    if (maskStride <= 0) return nullptr;
    img::PixelBytes* bytes = coverageBytes(maskStride, height, true);
    if (!bytes) return nullptr;  // no memory: cairo draws it
    cairo_surface_t* mask = coverageSurface(bytes, width, height, maskStride);
    if (!mask) return nullptr;
    cairo_surface_set_device_offset(mask, offsetX, offsetY);
    cairo_t* m = cairo_create(mask);
    if (clip.x + offsetX != 0 || clip.y + offsetY != 0 || clip.width != width || clip.height != height) {
        cairo_rectangle(m, clip.x, clip.y, clip.width, clip.height);
        cairo_clip(m);
    }
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    cairo_set_matrix(m, &ctm);
    cairo_set_antialias(m, cairo_get_antialias(cr));
    cairo_set_fill_rule(m, cairo_get_fill_rule(cr));
    cairo_set_tolerance(m, cairo_get_tolerance(cr));
    cairo_new_path(m);
    cairo_rectangle(m, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(m);
    cairo_set_source_rgb(m, 1, 1, 1);
    cairo_paint(m);
    const cairo_status_t status = cairo_status(m);
    cairo_destroy(m);
    cairo_surface_flush(mask);
    if (status != CAIRO_STATUS_SUCCESS || cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return nullptr;
    }
    return mask;
}

}  // namespace

std::optional<PixmanSampling> pixmanSampling(const cairo_matrix_t& deviceToPattern,
                                             const cairo_rectangle_int_t& extents) {
    if (isTranslation(deviceToPattern)) return std::nullopt;
    for (double v : {deviceToPattern.xx, deviceToPattern.xy, deviceToPattern.x0, deviceToPattern.yx, deviceToPattern.yy,
                     deviceToPattern.y0})
        if (!(std::fabs(v) <= kPixmanMaxInt)) return std::nullopt;
    PixmanSampling sampling;
    cairo_matrix_t m = deviceToPattern;
    if (m.x0 != 0.0 || m.y0 != 0.0) {
        // Pixman holds offsets in 16 bits: cairo moves the translation into
        // whole-pixel offsets, choosing the split with the smallest parts.
        double tx = m.x0, ty = m.y0, norm = std::max(std::fabs(tx), std::fabs(ty));
        for (int i = -1; i < 2; i += 2) {
            for (int j = -1; j < 2; j += 2) {
                double den = (m.xx + i) * (m.yy + j) - m.xy * m.yx;
                if (std::fabs(den) < DBL_EPSILON) continue;
                double x = m.y0 * m.xy - m.x0 * (m.yy + j);
                double y = m.x0 * m.yx - m.y0 * (m.xx + i);
                den = 1 / den;
                x *= den;
                y *= den;
                const double newNorm = std::max(std::fabs(x), std::fabs(y));
                if (norm > newNorm) {
                    norm = newNorm;
                    tx = x;
                    ty = y;
                }
            }
        }
        tx = std::floor(tx);
        ty = std::floor(ty);
        if (!(std::fabs(tx) < 1 << 30 && std::fabs(ty) < 1 << 30)) return std::nullopt;
        sampling.offsetX = static_cast<int>(-tx);
        sampling.offsetY = static_cast<int>(-ty);
        cairo_matrix_translate(&m, tx, ty);
    }
    sampling.transform = centredTransform(m, extents.x + extents.width / 2.0, extents.y + extents.height / 2.0);
    return sampling;
}

namespace {

// A picture cairo samples as it is: ARGB32 pixels, unscaled, unmoved.
bool plainSource(cairo_surface_t* source) {
    if (cairo_surface_get_type(source) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(source) != CAIRO_FORMAT_ARGB32 || isScaled(source))
        return false;
    double x = 0, y = 0;
    cairo_surface_get_device_offset(source, &x, &y);
    return x == 0 && y == 0;
}

// How a draw samples its source onto a target of `width` x `height` pixels
// at the whole-pixel device offset (offsetX, offsetY), through the clip's
// device-space box: what cairo decides before it composites.
struct DrawSampling {
    bool nearest = false, shrinking = false;
    std::vector<pixman_fixed_t> filter;
    std::array<FixedPoint, 4> corners;
    cairo_rectangle_int_t bounded;  // the target pixels composited
    double work = 0;
    PixmanSampling sampling;
};

// Nothing for a draw cairo had better make itself (see paintImageInBands).
std::optional<DrawSampling> drawSampling(cairo_t* cr, cairo_surface_t* source, const cairo_matrix_t& patternMatrix,
                                         const Rect& rect, int width, int height, double offsetX, double offsetY,
                                         const cairo_rectangle_int_t& clip, const ResampleBands& bands) {
    // Device -> source pixels, composed as cairo composes it (with the
    // inverse it keeps of the current matrix).
    cairo_matrix_t toUser;
    toUser.xx = 1, toUser.yx = 0, toUser.xy = 0, toUser.yy = 1, toUser.x0 = 0, toUser.y0 = 0;
    cairo_device_to_user_distance(cr, &toUser.xx, &toUser.yx);
    cairo_device_to_user_distance(cr, &toUser.xy, &toUser.yy);
    cairo_device_to_user(cr, &toUser.x0, &toUser.y0);
    cairo_matrix_t m;
    cairo_matrix_multiply(&m, &toUser, &patternMatrix);
    if (offsetX != 0 || offsetY != 0) {
        cairo_matrix_t fromSurface, toSource = m;
        cairo_matrix_init_translate(&fromSurface, -offsetX, -offsetY);
        cairo_matrix_multiply(&m, &fromSurface, &toSource);
    }
    DrawSampling d;
    // Where pixel centres meet pixel centres but for a stretch within cairo's
    // tolerance of none (a picture a pixel or so longer than its rect, as the
    // centred crop of an odd size gives), cairo samples the nearest pixel
    // through the stretch. Turns by quarters, and plain moves, are left to it.
    d.nearest = isPixelExact(m);
    if (d.nearest && (m.xy != 0 || m.yx != 0)) return std::nullopt;
    d.shrinking = !d.nearest && (!keepsBilinear(m.xx, m.xy, m.x0) || !keepsBilinear(m.yx, m.yy, m.y0));
    if (d.shrinking) d.filter = shrinkFilter(m);

    const cairo_rectangle_int_t clipPixels = {clip.x + int(offsetX), clip.y + int(offsetY), clip.width, clip.height};
    cairo_rectangle_int_t bounded = {0, 0, width, height};
    d.corners = pathCorners(cr, rect, offsetX, offsetY);
    if (!intersect(bounded, clipPixels) || !intersect(bounded, roundedOut(cornerBox(d.corners)))) return std::nullopt;
    d.bounded = trimmedToPath(d.corners, bounded);
    if (d.bounded.width <= 0 || d.bounded.height <= 0) return std::nullopt;
    const cairo_rectangle_int_t sample = sampledArea(m, d.bounded, d.shrinking, d.nearest);
    // A shrink reads many source pixels for each it writes: its work, and so
    // its bands, go by the pixels it samples (12 MP shrunk to a thumbnail is
    // no small draw).
    cairo_rectangle_int_t read = {0, 0, cairo_image_surface_get_width(source), cairo_image_surface_get_height(source)};
    const double sampled = d.shrinking && intersect(read, sample) ? double(read.width) * read.height : 0.0;
    d.work = std::max(double(d.bounded.width) * d.bounded.height, sampled);
    if (d.work < double(bands.minimumPixels)) return std::nullopt;
    // cairo paints a sample of one pixel as a colour (edges stay padded
    // otherwise, though it reckons whether the samples stay inside).
    if (sample.width == 1 && sample.height == 1) return std::nullopt;
    std::optional<PixmanSampling> sampling = pixmanSampling(m, d.bounded);
    if (!sampling) return std::nullopt;
    d.sampling = *sampling;
    return d;
}

// The source as pixman samples it for the draw; null without the memory.
pixman_image_t* sourceImage(cairo_surface_t* source, const pixman_transform_t& transform, bool nearest, bool shrinking,
                            const std::vector<pixman_fixed_t>& filter) {
    pixman_image_t* src = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, cairo_image_surface_get_width(source), cairo_image_surface_get_height(source),
        reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(source)), cairo_image_surface_get_stride(source));
    if (!src) return nullptr;
    pixman_image_set_transform(src, &transform);
    if (nearest) pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    else if (shrinking)
        pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, filter.data(),
                                static_cast<int>(filter.size()));
    else pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    return src;
}

bool isTurn(const pixman_transform_t& t) { return t.matrix[0][1] != 0 || t.matrix[1][0] != 0; }

// paintImageInBands, or with `clearRGBA` the turn onto a clear canvas, as
// straight RGBA (see turnOntoClearInBands).
bool drawInBands(cairo_t* cr, cairo_surface_t* source, const cairo_matrix_t& patternMatrix, const Rect& rect,
                 double alpha, const ResampleBands& bands, std::uint8_t* clearRGBA) {
    // A group's surface is offset by whole pixels from the canvas's.
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE || !plainSource(source)) return false;
    const cairo_format_t format = cairo_image_surface_get_format(target);
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    if ((format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) || isScaled(target) ||
        offsetX != std::floor(offsetX) || offsetY != std::floor(offsetY) ||
        !(std::fabs(offsetX) < 32768 && std::fabs(offsetY) < 32768))
        return false;
    const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    const std::optional<cairo_rectangle_int_t> clip = clipBox(cr);
    if (!clip) return false;
    const std::optional<DrawSampling> drawn =
        drawSampling(cr, source, patternMatrix, rect, width, height, offsetX, offsetY, *clip, bands);
    if (!drawn) return false;
    const bool nearest = drawn->nearest, shrinking = drawn->shrinking;
    const cairo_rectangle_int_t& bounded = drawn->bounded;
    const PixmanSampling* sampling = &drawn->sampling;
    const int sourceWidth = cairo_image_surface_get_width(source),
              sourceHeight = cairo_image_surface_get_height(source);
    const std::uint32_t opacity = alpha >= 1.0 ? 255 : cairoOpacity(alpha);
    if (opacity == 0) return true;  // cairo leaves the canvas as it is

    cairo_surface_t* coverage = isWholePixelBox(drawn->corners) ? wholePixelCoverage(target, bounded)
                                                                : coverageOf(cr, *clip, target, rect);
    if (!coverage) return false;
    cairo_surface_flush(source);
    if (!clearRGBA) cairo_surface_flush(target);
    unsigned char* pixels = cairo_image_surface_get_data(target);
    unsigned char* covered = cairo_image_surface_get_data(coverage);
    const int stride = cairo_image_surface_get_stride(target),
              coverageStride = cairo_image_surface_get_stride(coverage);
    auto* sourcePixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(source));
    const int sourceStride = cairo_image_surface_get_stride(source);
    // A turn is sampled and laid here (see turnedRun), onto ARGB32 pixels.
    const bool turned = !nearest && !shrinking && format == CAIRO_FORMAT_ARGB32 && isTurn(sampling->transform);
    const TurnedSource turnedSource{sourcePixels, sourceStride / 4, sourceWidth, sourceHeight};
    if (clearRGBA) {
        if (!turned || opacity != 255 || offsetX != 0 || offsetY != 0 || target != cairo_get_target(cr)) {
            cairo_surface_destroy(coverage);
            return false;
        }
        // Each row laid on a clear row of its own, then made straight as
        // imageFromSurface makes the canvas's rows; rows and sides the draw
        // does not reach stay transparent black.
        std::atomic<bool> unplaced = false;
        auto clearBand = [&](int first, int end) {
            std::vector<std::uint32_t> laid(static_cast<std::size_t>(bounded.width));
            for (int y = first; y < end; ++y) {
                std::uint8_t* out = clearRGBA + static_cast<std::size_t>(y) * width * 4;
                if (y < bounded.y || y >= bounded.y + bounded.height) {
                    std::memset(out, 0, static_cast<std::size_t>(width) * 4);
                    continue;
                }
                std::memset(out, 0, static_cast<std::size_t>(bounded.x) * 4);
                std::fill(laid.begin(), laid.end(), 0u);
                if (!turnedRun(turnedSource, sampling->transform, bounded.x + sampling->offsetX, y + sampling->offsetY,
                               covered + static_cast<std::size_t>(y) * coverageStride + bounded.x, laid.data(),
                               bounded.width))
                    unplaced = true;
                unpremultiplyRow(laid.data(), out + static_cast<std::size_t>(bounded.x) * 4, laid.size());
                const int right = bounded.x + bounded.width;
                std::memset(out + static_cast<std::size_t>(right) * 4, 0, static_cast<std::size_t>(width - right) * 4);
            }
        };
        if (bands.rowsPerBand > 0)
            for (int first = 0; first < height; first += bands.rowsPerBand)
                clearBand(first, std::min(height, first + bands.rowsPerBand));
        else inRowBands(0, height, width, clearBand);
        cairo_surface_destroy(coverage);
        return !unplaced;
    }
    std::atomic<bool> failed = false;
    auto band = [&](int first, int end) {
        const int rows = end - first;
        unsigned char* maskRows = covered + static_cast<std::size_t>(first) * coverageStride;
        if (opacity != 255) {
            // cairo's span opacity: coverage times opacity, rounded its way.
            for (int y = 0; y < rows; ++y) {
                unsigned char* row = maskRows + static_cast<std::size_t>(y) * coverageStride;
                for (int x = bounded.x; x < bounded.x + bounded.width; ++x) {
                    const std::uint32_t t = row[x] * opacity + 0x7f;
                    row[x] = static_cast<unsigned char>(((t >> 8) + t) >> 8);
                }
            }
        }
        const int left = bounded.x, right = bounded.x + bounded.width;
        // A row whose first sample pixman cannot place is left to pixman
        // (which then draws none of it), and so are the band's rows after it.
        int from = 0;
        if (turned) {
            while (
                from < rows &&
                turnedRun(
                    turnedSource, sampling->transform, left + sampling->offsetX, first + from + sampling->offsetY,
                    maskRows + static_cast<std::size_t>(from) * coverageStride + left,
                    reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(first + from) * stride) + left,
                    right - left))
                ++from;
            if (from == rows) return;
        }
        pixman_image_t* src = sourceImage(source, sampling->transform, nearest, shrinking, drawn->filter);
        pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, width, rows,
                                                        reinterpret_cast<std::uint32_t*>(maskRows), coverageStride);
        pixman_image_t* dst = pixman_image_create_bits(
            pixmanFormat(format), width, rows,
            reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(first) * stride), stride);
        if (!src || !mask || !dst) {
            failed = true;
        } else {
            // Fully covered runs go without the mask (the same bytes, sooner),
            // uncovered ones are left alone, the rest goes through the mask.
            for (int y = from; y < rows; ++y) {
                const unsigned char* row = maskRows + static_cast<std::size_t>(y) * coverageStride;
                auto composite = [&](pixman_image_t* through, int x0, int x1) {
                    pixman_image_composite32(PIXMAN_OP_OVER, src, through, dst, x0 + sampling->offsetX,
                                             first + y + sampling->offsetY, x0, y, x0, y, x1 - x0, 1);
                };
                int pending = -1;  // start of a run still to go through the mask
                bool pendingCovers = false;
                auto flush = [&](int x) {
                    if (pending >= 0 && pendingCovers) composite(mask, pending, x);
                    pending = -1;
                    pendingCovers = false;
                };
                for (int x = left; x < right;) {
                    const int end = runEnd(row, x, right);
                    if (row[x] == 255 && end - x >= kShortestUnmaskedRun) {
                        flush(x);
                        composite(nullptr, x, end);
                    } else {
                        if (pending < 0) pending = x;
                        pendingCovers |= row[x] != 0;
                    }
                    x = end;
                }
                flush(right);
            }
        }
        if (src) pixman_image_unref(src);
        if (mask) pixman_image_unref(mask);
        if (dst) pixman_image_unref(dst);
    };
    const int top = bounded.y, bottom = bounded.y + bounded.height;
    if (bands.rowsPerBand > 0)
        for (int first = top; first < bottom; first += bands.rowsPerBand)
            band(first, std::min(bottom, first + bands.rowsPerBand));
    else inRowBands(top, bottom, int(std::min(drawn->work / bounded.height, double(INT_MAX))), band);
    cairo_surface_destroy(coverage);
    cairo_surface_mark_dirty_rectangle(target, bounded.x - int(offsetX), bounded.y - int(offsetY), bounded.width,
                                       bounded.height);
    if (failed) fnd::log("no memory for a band of a resampled picture");  // drawn again would draw twice
    return true;
}

}  // namespace

bool paintImageInBands(cairo_t* cr, cairo_surface_t* source, const cairo_matrix_t& patternMatrix, const Rect& rect,
                       double alpha, const ResampleBands& bands) {
    return drawInBands(cr, source, patternMatrix, rect, alpha, bands, nullptr);
}

bool turnOntoClearInBands(cairo_t* cr, cairo_surface_t* source, const cairo_matrix_t& patternMatrix, const Rect& rect,
                          std::uint8_t* rgba, const ResampleBands& bands) {
    return drawInBands(cr, source, patternMatrix, rect, 1.0, bands, rgba);
}

std::shared_ptr<const StretchSamples> StretchSamples::of(cairo_t* cr, cairo_surface_t* source,
                                                         const cairo_matrix_t& patternMatrix, const Rect& rect,
                                                         bool inGroup, bool anyRect) {
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_get_group_target(cr) != target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        !plainSource(source))
        return nullptr;
    const cairo_format_t format = cairo_image_surface_get_format(target);
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    if ((format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) || isScaled(target) || offsetX != 0 ||
        offsetY != 0)
        return nullptr;
    const std::array<FixedPoint, 4> corners = pathCorners(cr, rect, 0, 0);
    const std::optional<cairo_rectangle_int_t> clip = clipBox(cr);
    if (!(anyRect ? isBox(corners) : isWholePixelBox(corners)) || !clip) return nullptr;
    // The group cairo pushes for a blend: the rect's pixels within the clip.
    cairo_rectangle_int_t group = {0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)};
    if (inGroup && (!intersect(group, *clip) || !intersect(group, roundedOut(cornerBox(corners))))) return nullptr;
    if (!(group.x < 32768 && group.y < 32768)) return nullptr;
    const std::optional<DrawSampling> drawn = drawSampling(cr, source, patternMatrix, rect, group.width, group.height,
                                                           -group.x, -group.y, inGroup ? group : *clip, {});
    if (!drawn || isTurn(drawn->sampling.transform)) return nullptr;
    std::shared_ptr<StretchSamples> samples(new StretchSamples());
    samples->source_.reset(cairo_surface_reference(source));
    samples->transform_ = drawn->sampling.transform;
    samples->offsetX_ = drawn->sampling.offsetX, samples->offsetY_ = drawn->sampling.offsetY;
    samples->nearest_ = drawn->nearest, samples->shrinking_ = drawn->shrinking;
    samples->filter_ = drawn->filter;
    samples->group_ = group;
    samples->box_ = {drawn->bounded.x + group.x, drawn->bounded.y + group.y, drawn->bounded.width,
                     drawn->bounded.height};
    samples->workPerRow_ = drawn->work / drawn->bounded.height;
    cairo_surface_flush(source);
    return samples;
}

bool StretchSamples::sample(int x0, int y0, int x1, int y1, std::uint32_t* out) const {
    const int width = x1 - x0, height = y1 - y0;
    if (width <= 0 || height <= 0) return true;
    std::fill(out, out + std::size_t(width) * height, 0u);
    pixman_image_t* src = sourceImage(source_.get(), transform_, nearest_, shrinking_, filter_);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, out, width * 4);
    const bool made = src && dst;
    // Over transparent black, as into the draw's fresh group: the samples themselves.
    if (made)
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, x0 - group_.x + offsetX_, y0 - group_.y + offsetY_,
                                 0, 0, 0, 0, width, height);
    if (src) pixman_image_unref(src);
    if (dst) pixman_image_unref(dst);
    return made;
}

double StretchSamples::pixelsHeldAlone() const {
    if (cairo_surface_get_reference_count(source_.get()) != 1) return 0;
    return double(cairo_image_surface_get_width(source_.get())) * cairo_image_surface_get_height(source_.get());
}

}  // namespace cg
