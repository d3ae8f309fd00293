// The halftone screens' rows. The vector forms keep every operation of the
// plain ones, in the same order and precision, only several inks or pixels
// at a time: their pixels are the plain forms', bit for bit. No form fuses a
// product and a sum (the AVX2 one is built without FMA).

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CI_SCREEN_ROWS_AVX2 1
#endif

#include "platform/coreimage/EightPixels.h"
#include "platform/coreimage/filters/designed/Halftone.h"
#include "platform/coreimage/filters/designed/Luma.h"

namespace ci::designed {

namespace {

constexpr double kInkAngles[4] = {15, 75, 0, 45};

using Float4 = float __attribute__((vector_size(16)));
using Int4 = int __attribute__((vector_size(16)));
using Float2 = float __attribute__((vector_size(8)));
using Double2 = double __attribute__((vector_size(16)));

// std::floor lane by lane, with SSE2 only: below 2^52 adding and taking away
// 2^52 (signed as t) rounds to a whole number, which is at most one above
// t; from 2^52 on (and for NaN) t is its own floor. Only -0 comes out as +0,
// which t - floor(t) and so the triangle do not tell apart.
inline Double2 floorOf(Double2 t) {
    const Double2 zero = {0, 0}, big = {0x1p52, 0x1p52}, one = {1, 1};
    const Double2 magnitude = t < zero ? -t : t;
    const Double2 shift = t < zero ? -big : big;
    const Double2 whole = (t + shift) - shift;
    const Double2 below = whole > t ? whole - one : whole;
    return magnitude < big ? below : t;
}

// triangle(), lanes of doubles to lanes of floats.
inline Float2 triangleOf(Double2 t) {
    const Double2 zero = {0, 0}, one = {1, 1}, two = {2, 2};
    const Double2 folded = one - two * (t - floorOf(t));
    return __builtin_convertvector(one - (folded < zero ? -folded : folded), Float2);
}

inline Float4 joined(Float2 a, Float2 b) { return Float4{a[0], a[1], b[0], b[1]}; }

// detail::lookUp() of the first three lanes (the fourth is 0).
inline Float4 lookUp3(const detail::TransferTable& table, Float4 v) {
    const Float4 zero = {0, 0, 0, 0}, one = {1, 1, 1, 1};
    constexpr float kSteps = detail::kTransferSteps;
    v = v > zero ? v : zero;
    v = v < one ? v : one;
    const Float4 x = v * Float4{kSteps, kSteps, kSteps, kSteps};
    const Int4 i = __builtin_convertvector(x, Int4);
    const Float4 f = x - __builtin_convertvector(i, Float4);
    const float* t = table.data();
    const Float4 low = {t[i[0]], t[i[1]], t[i[2]], 0}, high = {t[i[0] + 1], t[i[1] + 1], t[i[2] + 1], 0};
    return low + f * (high - low);
}

// The plain form reaches values the lanes do not handle alike (NaN cells,
// hard edges): such screens keep it.
bool lanesHold(const ScreenGeometry& g) {
    return std::fabs(g.cx) < 1e15 && std::fabs(g.cy) < 1e15 && g.perCell < 1e15 && -g.softness < g.softness;
}

bool lanesHold(const CmykScreens& s) {
    for (const ScreenGeometry& g : s.inks)
        if (!lanesHold(g)) return false;
    return s.ranks != nullptr;
}

bool lanesHold(const GreyScreen& s) { return lanesHold(s.geometry) && s.ranks != nullptr; }

}  // namespace

CmykScreens cmykScreens(const Filter& f) {
    const double angle = f.number("inputAngle");
    return {
        {ScreenGeometry(f, angle + kInkAngles[0] * M_PI / 180), ScreenGeometry(f, angle + kInkAngles[1] * M_PI / 180),
         ScreenGeometry(f, angle + kInkAngles[2] * M_PI / 180), ScreenGeometry(f, angle + kInkAngles[3] * M_PI / 180)},
        static_cast<float>(f.number("inputGCR")),
        static_cast<float>(f.number("inputUCR")),
        &dotRanks()};
}

void cmykRowPlain(const CmykScreens& s, const PixelRow& row) {
    const float* p = row.inputs[0];
    float* o = row.output;
    const double y = row.y + 0.5;
    for (int i = 0; i < row.count; ++i, p += 4, o += 4) {
        float c[4];
        unpremultiply(p, c);
        float ink[4];
        for (int k = 0; k < 3; ++k) ink[k] = 1 - std::clamp(fastLinearToSRGB(c[k]), 0.0f, 1.0f);
        float black = std::clamp(s.gcr * std::min({ink[0], ink[1], ink[2]}), 0.0f, 1.0f);
        for (int k = 0; k < 3; ++k) ink[k] = std::clamp(ink[k] - s.ucr * black, 0.0f, 1.0f);
        ink[3] = black;
        const double x = row.x + i + 0.5;
        float printed[4];
        for (int k = 0; k < 4; ++k) {
            double u, v;
            s.inks[static_cast<std::size_t>(k)].cell(x, y, u, v);
            printed[k] = s.inks[static_cast<std::size_t>(k)].cover(ink[k], dotPattern(*s.ranks, u, v));
        }
        const float paper = 1 - printed[3], a = p[3];
        for (int k = 0; k < 3; ++k) o[k] = fastSRGBToLinear((1 - printed[k]) * paper) * a;
        o[3] = a;
    }
}

namespace {

// Two pixels' worth of lanes of SSE2 (four floats, two doubles).
void cmykRowTwoLanes(const CmykScreens& s, const PixelRow& row) {
    if (!lanesHold(s)) return cmykRowPlain(s, row);
    // Inks 0 and 1 in the first pair of double lanes, 2 and 3 in the second.
    const ScreenGeometry* g = s.inks.data();
    const Double2 cxA = {g[0].cx, g[1].cx}, cxB = {g[2].cx, g[3].cx};
    const Double2 cosA = {g[0].cosA, g[1].cosA}, cosB = {g[2].cosA, g[3].cosA};
    const Double2 sinA = {g[0].sinA, g[1].sinA}, sinB = {g[2].sinA, g[3].sinA};
    const Double2 cellA = {g[0].perCell, g[1].perCell}, cellB = {g[2].perCell, g[3].perCell};
    // The row's share of the cell coordinates.
    const double y = row.y + 0.5;
    const Double2 dyA = Double2{y, y} - Double2{g[0].cy, g[1].cy}, dyB = Double2{y, y} - Double2{g[2].cy, g[3].cy};
    const Double2 dySinA = dyA * sinA, dySinB = dyB * sinB, dyCosA = dyA * cosA, dyCosB = dyB * cosB;
    const Float4 low = Float4{-g[0].softness, -g[1].softness, -g[2].softness, -g[3].softness};
    const Float4 high = Float4{g[0].softness, g[1].softness, g[2].softness, g[3].softness};
    const Float4 span = high - low, fade = {g[0].fade, g[1].fade, g[2].fade, g[3].fade};
    const Float4 zero = {0, 0, 0, 0}, one = {1, 1, 1, 1}, two = {2, 2, 2, 2}, three = {3, 3, 3, 3};
    const Float4 half = {0.5f, 0.5f, 0.5f, 0.5f},
                 steps = {DotRanks::kSteps, DotRanks::kSteps, DotRanks::kSteps, DotRanks::kSteps};
    const Int4 lastStep = {DotRanks::kSteps - 1, DotRanks::kSteps - 1, DotRanks::kSteps - 1, DotRanks::kSteps - 1};
    const float* rank = s.ranks->rank.data();

    const float* p = row.inputs[0];
    float* o = row.output;
    for (int i = 0; i < row.count; ++i, p += 4, o += 4) {
        const float a = p[3];
        if (a == 0) {  // the plain form's colour is a value of the table times a
            o[0] = o[1] = o[2] = 0.0f * a;
            o[3] = a;
            continue;
        }
        // unpremultiply(), then the inks as the plain form clamps them.
        Float4 colour;
        std::memcpy(&colour, p, sizeof colour);
        colour = colour * (a > 0 ? 1.0f / a : 0.0f);
        Float4 encoded = lookUp3(detail::transferTables.toSRGB, colour);
        encoded = encoded < zero ? zero : (one < encoded ? one : encoded);
        Float4 ink = one - encoded;
        const float black = std::clamp(s.gcr * std::min({ink[0], ink[1], ink[2]}), 0.0f, 1.0f);
        ink = ink - s.ucr * black;
        ink = ink < zero ? zero : (one < ink ? one : ink);
        const Float4 value = {ink[0], ink[1], ink[2], black};

        const double x = row.x + i + 0.5;
        const Double2 dxA = Double2{x, x} - cxA, dxB = Double2{x, x} - cxB;
        const Double2 uA = (dxA * cosA + dySinA) * cellA, uB = (dxB * cosB + dySinB) * cellB;
        const Double2 vA = (-dxA * sinA + dyCosA) * cellA, vB = (-dxB * sinB + dyCosB) * cellB;
        const Float4 tu = joined(triangleOf(uA), triangleOf(uB)), tv = joined(triangleOf(vA), triangleOf(vB));
        const Float4 shape = half * (tu * tu + tv * tv) * steps;
        Int4 step = __builtin_convertvector(shape, Int4);
        step = step < lastStep ? step : lastStep;
        const Float4 within = shape - __builtin_convertvector(step, Float4);
        Float4 r0, r1;
        for (int k = 0; k < 4; ++k) {
            r0[k] = rank[step[k]];
            r1[k] = rank[step[k] + 1];
        }
        const Float4 pattern = r0 + within * (r1 - r0);

        Float4 t = (value - pattern - low) / span;
        t = t < zero ? zero : t;
        t = one < t ? one : t;
        const Float4 screened = t * t * (three - two * t);
        const Float4 printed = value + fade * (screened - value);
        const Float4 light = (one - printed) * (one - printed[3]);
        Float4 out = lookUp3(detail::transferTables.toLinear, light) * a;
        out[3] = a;
        std::memcpy(o, &out, sizeof out);
    }
}

#ifdef CI_SCREEN_ROWS_AVX2
// Eight pixels at once: a colour component (or an ink) of eight pixels in
// one register of floats, the cell coordinates of the same eight in two of
// doubles. Lanes hold pixels 0 2 4 6 | 1 3 5 7 after the transposition, so
// a register of doubles holds the even pixels and the next the odd ones.
#pragma GCC push_options
#pragma GCC target("avx2")

using lanes::Eight;
using lanes::lookUp8;
using lanes::pairsAt;
using lanes::store;
using lanes::transposed;

// The centres of the eight pixels from x on, even ones and odd ones.
struct Columns {
    __m256d even, odd;
};

inline Columns columns(int x) {
    const __m128i first = _mm_add_epi32(_mm_set1_epi32(x), _mm_setr_epi32(0, 2, 4, 6));
    const __m256d half = _mm256_set1_pd(0.5);
    return {_mm256_add_pd(_mm256_cvtepi32_pd(first), half),
            _mm256_add_pd(_mm256_cvtepi32_pd(_mm_add_epi32(first, _mm_set1_epi32(1))), half)};
}

// std::clamp(v, low, high): v < low ? low : (high < v ? high : v); max and
// min give their second operand when the comparison fails, NaN and -0 alike.
inline __m256 clamped(__m256 v, __m256 low, __m256 high) { return _mm256_min_ps(high, _mm256_max_ps(low, v)); }

// triangle() of four doubles, to four floats; the floor is std::floor's.
inline __m128 triangle4(__m256d t) {
    const __m256d one = _mm256_set1_pd(1), two = _mm256_set1_pd(2), sign = _mm256_set1_pd(-0.0);
    const __m256d folded = _mm256_sub_pd(one, _mm256_mul_pd(two, _mm256_sub_pd(t, _mm256_floor_pd(t))));
    return _mm256_cvtpd_ps(_mm256_sub_pd(one, _mm256_andnot_pd(sign, folded)));
}

inline __m256 triangle8(__m256d even, __m256d odd) { return _mm256_set_m128(triangle4(odd), triangle4(even)); }

// A screen's cell coordinates of eight pixels, as ScreenGeometry::cell()
// computes them, with the row's share (dy times the sine and the cosine)
// once a row.
struct Cells {
    __m256 u, v;  // their triangles
};

struct Turn {
    __m256d cx, cosA, sinA, perCell, dySin, dyCos;

    Turn(const ScreenGeometry& g, double y) {
        const double dy = y - g.cy;
        cx = _mm256_set1_pd(g.cx);
        cosA = _mm256_set1_pd(g.cosA);
        sinA = _mm256_set1_pd(g.sinA);
        perCell = _mm256_set1_pd(g.perCell);
        dySin = _mm256_set1_pd(dy * g.sinA);
        dyCos = _mm256_set1_pd(dy * g.cosA);
    }
    void cell(__m256d x, __m256d& u, __m256d& v) const {
        const __m256d dx = _mm256_sub_pd(x, cx);
        const __m256d minusDx = _mm256_xor_pd(dx, _mm256_set1_pd(-0.0));
        u = _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(dx, cosA), dySin), perCell);
        v = _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(minusDx, sinA), dyCos), perCell);
    }
    Cells cells(const Columns& x) const {
        __m256d uEven, vEven, uOdd, vOdd;
        cell(x.even, uEven, vEven);
        cell(x.odd, uOdd, vOdd);
        return {triangle8(uEven, uOdd), triangle8(vEven, vOdd)};
    }
};

// dotPattern() of the triangles of the cell coordinates.
inline __m256 dotPattern8(const DotRanks& ranks, const Cells& c) {
    const __m256 shape = _mm256_mul_ps(
        _mm256_mul_ps(_mm256_set1_ps(0.5f), _mm256_add_ps(_mm256_mul_ps(c.u, c.u), _mm256_mul_ps(c.v, c.v))),
        _mm256_set1_ps(static_cast<float>(DotRanks::kSteps)));
    const __m256i i = _mm256_min_epi32(_mm256_cvttps_epi32(shape), _mm256_set1_epi32(DotRanks::kSteps - 1));
    const __m256 f = _mm256_sub_ps(shape, _mm256_cvtepi32_ps(i));
    __m256 low, high;
    pairsAt(ranks.rank.data(), i, low, high);
    return _mm256_add_ps(low, _mm256_mul_ps(f, _mm256_sub_ps(high, low)));
}

// ScreenGeometry::cover(), for a screen whose softness is above 0.
struct Cover {
    __m256 low, span, fade;

    explicit Cover(const ScreenGeometry& g)
        : low(_mm256_set1_ps(-g.softness)), span(_mm256_set1_ps(g.softness - -g.softness)),
          fade(_mm256_set1_ps(g.fade)) {}
    __m256 operator()(__m256 value, __m256 pattern) const {
        const __m256 one = _mm256_set1_ps(1);
        __m256 t = _mm256_div_ps(_mm256_sub_ps(_mm256_sub_ps(value, pattern), low), span);
        t = _mm256_min_ps(one, _mm256_max_ps(_mm256_setzero_ps(), t));
        const __m256 screened =
            _mm256_mul_ps(_mm256_mul_ps(t, t), _mm256_sub_ps(_mm256_set1_ps(3), _mm256_mul_ps(_mm256_set1_ps(2), t)));
        return _mm256_add_ps(value, _mm256_mul_ps(fade, _mm256_sub_ps(screened, value)));
    }
};

// Pixels in a stretch of the row, worked in passes: each pass is a shorter
// chain of dependent steps than a pixel's whole, so the processor works on
// more pixels at once.
constexpr int kStretch = 64;

// Runs `passes` over the row a stretch at a time, with its input, output,
// first column and number of blocks of eight pixels; the last few pixels go
// through a copy, with clear pixels after them.
template <typename Passes>
inline void inStretches(const PixelRow& row, Passes passes) {
    alignas(32) float in[kStretch * 4], out[kStretch * 4];
    for (int start = 0; start < row.count; start += kStretch) {
        const int count = std::min(kStretch, row.count - start), blocks = (count + 7) / 8;
        const float* p = row.inputs[0] + static_cast<std::ptrdiff_t>(start) * 4;
        float* o = row.output + static_cast<std::ptrdiff_t>(start) * 4;
        if (count % 8 == 0) {
            passes(p, o, row.x + start, blocks);
            continue;
        }
        const std::size_t floats = static_cast<std::size_t>(count) * 4;
        std::memcpy(in, p, floats * sizeof(float));
        std::memset(in + floats, 0, (static_cast<std::size_t>(blocks) * 32 - floats) * sizeof(float));
        passes(in, out, row.x + start, blocks);
        std::memcpy(o, out, floats * sizeof(float));
    }
}

void cmykRowEight(const CmykScreens& s, const PixelRow& row) {
    if (!lanesHold(s)) return cmykRowPlain(s, row);
    const double y = row.y + 0.5;
    const Turn turns[4] = {{s.inks[0], y}, {s.inks[1], y}, {s.inks[2], y}, {s.inks[3], y}};
    const Cover covers[4] = {Cover(s.inks[0]), Cover(s.inks[1]), Cover(s.inks[2]), Cover(s.inks[3])};
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1);
    const __m256 gcr = _mm256_set1_ps(s.gcr), ucr = _mm256_set1_ps(s.ucr);
    const DotRanks& ranks = *s.ranks;
    // The inks of the colours, the patterns (which do not depend on the
    // pixels), then the print.
    alignas(32) float inks[kStretch / 8][5][8], patterns[kStretch / 8][4][8];
    inStretches(row, [&](const float* p, float* o, int x, int blocks) {
        for (int b = 0; b < blocks; ++b) {
            const Eight e = transposed(p + 32 * b);
            // unpremultiply(), then the inks as the plain form clamps them.
            const __m256 k = _mm256_and_ps(_mm256_cmp_ps(e.alpha, zero, _CMP_GT_OQ), _mm256_div_ps(one, e.alpha));
            const __m256 c =
                _mm256_sub_ps(one, clamped(lookUp8(detail::transferTables.toSRGB, _mm256_mul_ps(e.red, k)), zero, one));
            const __m256 m = _mm256_sub_ps(
                one, clamped(lookUp8(detail::transferTables.toSRGB, _mm256_mul_ps(e.green, k)), zero, one));
            const __m256 yl = _mm256_sub_ps(
                one, clamped(lookUp8(detail::transferTables.toSRGB, _mm256_mul_ps(e.blue, k)), zero, one));
            // std::min({c, m, y}) keeps the first of equal values.
            const __m256 black = clamped(_mm256_mul_ps(gcr, _mm256_min_ps(yl, _mm256_min_ps(m, c))), zero, one);
            const __m256 taken = _mm256_mul_ps(ucr, black);
            _mm256_store_ps(inks[b][0], clamped(_mm256_sub_ps(c, taken), zero, one));
            _mm256_store_ps(inks[b][1], clamped(_mm256_sub_ps(m, taken), zero, one));
            _mm256_store_ps(inks[b][2], clamped(_mm256_sub_ps(yl, taken), zero, one));
            _mm256_store_ps(inks[b][3], black);
            _mm256_store_ps(inks[b][4], e.alpha);
        }
        for (int b = 0; b < blocks; ++b) {
            const Columns xs = columns(x + 8 * b);
            for (int j = 0; j < 4; ++j) _mm256_store_ps(patterns[b][j], dotPattern8(ranks, turns[j].cells(xs)));
        }
        for (int b = 0; b < blocks; ++b) {
            __m256 printed[4];
            for (int j = 0; j < 4; ++j)
                printed[j] = covers[j](_mm256_load_ps(inks[b][j]), _mm256_load_ps(patterns[b][j]));
            const __m256 paper = _mm256_sub_ps(one, printed[3]), alpha = _mm256_load_ps(inks[b][4]);
            auto printedLight = [&](__m256 ink) {
                return _mm256_mul_ps(
                    lookUp8(detail::transferTables.toLinear, _mm256_mul_ps(_mm256_sub_ps(one, ink), paper)), alpha);
            };
            store(o + 32 * b, {printedLight(printed[0]), printedLight(printed[1]), printedLight(printed[2]), alpha});
        }
    });
}

template <ScreenShape shape>
void greyRowEight(const GreyScreen& s, const PixelRow& row) {
    const ScreenGeometry& g = s.geometry;
    const double y = row.y + 0.5;
    const Turn turn(g, y);
    const Cover cover(g);
    const double dy = y - g.cy;
    const __m256d cx = _mm256_set1_pd(g.cx), dySquared = _mm256_set1_pd(dy * dy), perCell = _mm256_set1_pd(g.perCell);
    const __m256 zero = _mm256_setzero_ps();
    const DotRanks& ranks = *s.ranks;
    // The patterns, then the pixels.
    alignas(32) float patterns[kStretch / 8][8];
    inStretches(row, [&](const float* p, float* o, int x, int blocks) {
        for (int b = 0; b < blocks; ++b) {
            const Columns xs = columns(x + 8 * b);
            __m256 pattern;
            if constexpr (shape == ScreenShape::Circular) {
                auto ring = [&](__m256d column) {
                    const __m256d dx = _mm256_sub_pd(column, cx);
                    return _mm256_mul_pd(_mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), dySquared)), perCell);
                };
                pattern = triangle8(ring(xs.even), ring(xs.odd));
            } else {
                const Cells c = turn.cells(xs);
                if constexpr (shape == ScreenShape::Line) pattern = c.v;
                if constexpr (shape == ScreenShape::Dot) pattern = dotPattern8(ranks, c);
                // std::max(a, b): a < b ? b : a.
                if constexpr (shape == ScreenShape::Hatched)
                    pattern = _mm256_max_ps(_mm256_mul_ps(_mm256_set1_ps(0.5f), c.u), c.v);
            }
            _mm256_store_ps(patterns[b], pattern);
        }
        for (int b = 0; b < blocks; ++b) {
            const Eight e = transposed(p + 32 * b);
            // straightLuma(): (0.2126 r + 0.7152 g) + 0.0722 b over alpha, 0 where alpha is not above 0.
            const __m256 luma = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.2126f), e.red),
                                                            _mm256_mul_ps(_mm256_set1_ps(0.7152f), e.green)),
                                              _mm256_mul_ps(_mm256_set1_ps(0.0722f), e.blue));
            const __m256 straight =
                _mm256_and_ps(_mm256_cmp_ps(e.alpha, zero, _CMP_GT_OQ), _mm256_div_ps(luma, e.alpha));
            const __m256 l = lookUp8(detail::transferTables.toSRGB, straight);
            const __m256 v =
                _mm256_mul_ps(lookUp8(detail::transferTables.toLinear, cover(l, _mm256_load_ps(patterns[b]))), e.alpha);
            store(o + 32 * b, {v, v, v, e.alpha});
        }
    });
}

void greyRowEight(const GreyScreen& s, const PixelRow& row) {
    if (!lanesHold(s)) return greyRowPlain(s, row);
    switch (s.shape) {
    case ScreenShape::Line: return greyRowEight<ScreenShape::Line>(s, row);
    case ScreenShape::Dot: return greyRowEight<ScreenShape::Dot>(s, row);
    case ScreenShape::Hatched: return greyRowEight<ScreenShape::Hatched>(s, row);
    case ScreenShape::Circular: return greyRowEight<ScreenShape::Circular>(s, row);
    }
}

#pragma GCC pop_options

using lanes::processorHasAVX2;
#endif

const ScreenRowForm kPlain{"plain", cmykRowPlain, greyRowPlain};
const ScreenRowForm kTwoLanes{"SSE2", cmykRowTwoLanes, greyRowPlain};
#ifdef CI_SCREEN_ROWS_AVX2
const ScreenRowForm kEight{"AVX2", cmykRowEight, greyRowEight};
#endif

const ScreenRowForm& chosen() {
#ifdef CI_SCREEN_ROWS_AVX2
    static const ScreenRowForm& form = processorHasAVX2() ? kEight : kTwoLanes;
    return form;
#else
    return kTwoLanes;
#endif
}

// The pattern at a pixel's centre.
float pattern(const GreyScreen& s, double x, double y) {
    const ScreenGeometry& g = s.geometry;
    if (s.shape == ScreenShape::Circular) {
        double dx = x - g.cx, dy = y - g.cy;
        return triangle(std::sqrt(dx * dx + dy * dy) * g.perCell);
    }
    double u, v;
    g.cell(x, y, u, v);
    switch (s.shape) {
    case ScreenShape::Line: return triangle(v);
    case ScreenShape::Dot: return dotPattern(*s.ranks, u, v);
    case ScreenShape::Hatched: return std::max(triangle(v), 0.5f * triangle(u));
    case ScreenShape::Circular: break;
    }
    return 0;
}

}  // namespace

void cmykRow(const CmykScreens& s, const PixelRow& row) { chosen().cmyk(s, row); }

GreyScreen greyScreen(const Filter& f, ScreenShape shape) {
    return {shape, ScreenGeometry(f, shape == ScreenShape::Circular ? 0.0 : f.number("inputAngle")), &dotRanks()};
}

void greyRowPlain(const GreyScreen& s, const PixelRow& row) {
    const float* p = row.inputs[0];
    float* o = row.output;
    const double y = row.y + 0.5;
    for (int i = 0; i < row.count; ++i, p += 4, o += 4) {
        float l = fastLinearToSRGB(straightLuma(p));
        float v = fastSRGBToLinear(s.geometry.cover(l, pattern(s, row.x + i + 0.5, y))) * p[3];
        o[0] = o[1] = o[2] = v;
        o[3] = p[3];
    }
}

void greyRow(const GreyScreen& s, const PixelRow& row) { chosen().grey(s, row); }

std::vector<ScreenRowForm> screenRowForms() {
    std::vector<ScreenRowForm> forms = {kPlain, kTwoLanes};
#ifdef CI_SCREEN_ROWS_AVX2
    if (processorHasAVX2()) forms.push_back(kEight);
#endif
    return forms;
}

}  // namespace ci::designed
