#include "platform/graphics/BlendKernels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/graphics/PixelMath.h"
#include "platform/graphics/Processor.h"
#include "platform/graphics/RowBands.h"
#include "platform/image/SchedulingPolicy.h"

namespace cg {
namespace {

// ---- The W3C blend functions B(cb, cs): cb the canvas, cs the source, straight 0...1.

// In double for the 8-bit table, in float for translucent pixels.
template <class T>
T hardLight(T cb, T cs) {
    return cs <= T(0.5) ? cb * 2 * cs : cb + (2 * cs - 1) - cb * (2 * cs - 1);
}

template <class T>
T softLight(T cb, T cs) {
    if (cs <= T(0.5)) return cb - (1 - 2 * cs) * cb * (1 - cb);
    const T d = cb <= T(0.25) ? ((16 * cb - 12) * cb + 4) * cb : std::sqrt(cb);
    return cb + (2 * cs - 1) * (d - cb);
}

template <class T>
T separable(BlendMode mode, T cb, T cs) {
    switch (mode) {
    case BlendMode::multiply: return cb * cs;
    case BlendMode::screen: return cb + cs - cb * cs;
    case BlendMode::overlay: return hardLight(cs, cb);
    case BlendMode::darken: return std::min(cb, cs);
    case BlendMode::lighten: return std::max(cb, cs);
    case BlendMode::colorDodge: return cb == 0 ? T(0) : cs >= 1 ? T(1) : std::min(T(1), cb / (1 - cs));
    case BlendMode::colorBurn: return cb >= 1 ? T(1) : cs <= 0 ? T(0) : 1 - std::min(T(1), (1 - cb) / cs);
    case BlendMode::hardLight: return hardLight(cb, cs);
    case BlendMode::softLight: return softLight(cb, cs);
    case BlendMode::difference: return std::abs(cb - cs);
    case BlendMode::exclusion: return cb + cs - 2 * cb * cs;
    default: return cs;
    }
}

bool isSeparable(BlendMode mode) {
    switch (mode) {
    case BlendMode::multiply:
    case BlendMode::screen:
    case BlendMode::overlay:
    case BlendMode::darken:
    case BlendMode::lighten:
    case BlendMode::colorDodge:
    case BlendMode::colorBurn:
    case BlendMode::hardLight:
    case BlendMode::softLight:
    case BlendMode::difference:
    case BlendMode::exclusion: return true;
    default: return false;
    }
}

// B of every pair of 8-bit straight values: index cb * 256 + cs.
const std::uint8_t* separableTable(BlendMode mode) {
    static std::array<std::once_flag, 32> once;
    static std::array<std::vector<std::uint8_t>, 32> tables;
    const int index = int(mode);
    std::call_once(once[index], [&] {
        std::vector<std::uint8_t>& t = tables[index];
        t.resize(256 * 256);
        for (int cb = 0; cb < 256; ++cb)
            for (int cs = 0; cs < 256; ++cs)
                t[cb * 256 + cs] =
                    std::uint8_t(std::lround(std::clamp(separable(mode, cb / 255.0, cs / 255.0), 0.0, 1.0) * 255));
    });
    return tables[index].data();
}

// ---- Non-separable modes, on straight colours 0...1.

struct Rgb {
    float c[3];
};

float lum(const Rgb& x) { return 0.3f * x.c[0] + 0.59f * x.c[1] + 0.11f * x.c[2]; }

float minOf(const Rgb& x) { return std::min(x.c[0], std::min(x.c[1], x.c[2])); }
float maxOf(const Rgb& x) { return std::max(x.c[0], std::max(x.c[1], x.c[2])); }

// Both corrections use the extremes of the colour as it came in, as the W3C text does.
Rgb clipColor(Rgb x) {
    const float l = lum(x), n = minOf(x), m = maxOf(x);
    if (n < 0) {
        const float k = l / (l - n);
        for (float& v : x.c) v = l + (v - l) * k;
    }
    if (m > 1) {
        const float k = (1 - l) / (m - l);
        for (float& v : x.c) v = l + (v - l) * k;
    }
    return x;
}

Rgb setLum(Rgb x, float l) {
    const float d = l - lum(x);
    for (float& v : x.c) v += d;
    return clipColor(x);
}

float sat(const Rgb& x) { return maxOf(x) - minOf(x); }

Rgb setSat(Rgb x, float s) {
    int lo = 0, mid = 1, hi = 2;
    if (x.c[lo] > x.c[mid]) std::swap(lo, mid);
    if (x.c[mid] > x.c[hi]) std::swap(mid, hi);
    if (x.c[lo] > x.c[mid]) std::swap(lo, mid);
    if (x.c[hi] > x.c[lo]) {
        x.c[mid] = (x.c[mid] - x.c[lo]) * s / (x.c[hi] - x.c[lo]);
        x.c[hi] = s;
    } else {
        x.c[mid] = x.c[hi] = 0;
    }
    x.c[lo] = 0;
    return x;
}

Rgb nonSeparable(BlendMode mode, const Rgb& cb, const Rgb& cs) {
    switch (mode) {
    case BlendMode::hue: return setLum(setSat(cs, sat(cb)), lum(cb));
    case BlendMode::saturation: return setLum(setSat(cb, sat(cs)), lum(cb));
    case BlendMode::color: return setLum(cs, lum(cb));
    default: return setLum(cb, lum(cs));  // luminosity
    }
}

// ---- Pixel loops.

inline std::uint32_t scaled(std::uint32_t p, std::uint32_t alpha) {
    if (alpha == 255) return p;
    return (pixel::multiply255(p >> 24, alpha) << 24) | (pixel::multiply255((p >> 16) & 0xff, alpha) << 16) |
           (pixel::multiply255((p >> 8) & 0xff, alpha) << 8) | pixel::multiply255(p & 0xff, alpha);
}

// d (1 - t) + b t of 8-bit values, rounded once.
inline std::uint32_t towards(std::uint32_t d, std::uint32_t b, std::uint32_t t) {
    const std::uint32_t x = d * (255 - t) + b * t + 128;
    return (x + (x >> 8)) >> 8;
}

// A translucent source pixel, drawn at alpha t, in floating point: its
// straight colour as the bitmap holds it (not rounded again after the alpha),
// and its coverage and premultiplied components scaled by t.
struct TranslucentSource {
    float straight[3], premultiplied[3], alpha;

    TranslucentSource(std::uint32_t raw, float t, const float* unit, const float* inverse) {
        const std::uint32_t a = raw >> 24;
        alpha = unit[a] * t;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t v = (raw >> (16 - 8 * c)) & 0xff;
            straight[c] = std::min(1.0f, float(v) * inverse[a]);
            premultiplied[c] = unit[v] * t;
        }
    }
};

// v / 255 and 1 / v of every byte v, as the division gives them: looked up,
// the translucent paths' divisions cost nothing and change nothing.
struct ByteFractions {
    std::array<float, 256> unit{}, inverse{};
    ByteFractions() {
        for (int v = 0; v < 256; ++v) {
            unit[std::size_t(v)] = float(v) / 255;
            inverse[std::size_t(v)] = 1.0f / float(v);
        }
    }
};

const ByteFractions& byteFractions() {
    static const ByteFractions fractions;
    return fractions;
}

// ---- Four pixels at once, one in each lane: the scalar paths' operations in
// the same order (no contraction into fused multiply-adds on this target),
// so the same bytes.

using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));
using Uint4 = std::uint32_t __attribute__((vector_size(16)));
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

inline Float4 minOf4(Float4 a, Float4 b) { return b < a ? b : a; }  // std::min
inline Float4 maxOf4(Float4 a, Float4 b) { return a < b ? b : a; }  // std::max
inline Float4 clampUnit4(Float4 v) {                                // std::clamp(v, 0, 1)
    const Float4 zero = {0, 0, 0, 0}, one = {1, 1, 1, 1};
    return v < zero ? zero : (one < v ? one : v);
}
inline Float4 sqrt4(Float4 v) {
    for (int k = 0; k < 4; ++k) v[k] = std::sqrt(v[k]);
    return v;
}
inline Float4 byteOf4(Uint4 p, int shift) { return __builtin_convertvector((p >> shift) & 0xffu, Float4); }

inline bool anyLane(Int4 mask) {
#if defined(__SSE__)
    return _mm_movemask_ps(__m128(mask)) != 0;
#else
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
}

inline bool allLanes(Int4 mask) {
#if defined(__SSE__)
    return _mm_movemask_ps(__m128(mask)) == 0xf;
#else
    return (mask[0] & mask[1] & mask[2] & mask[3]) != 0;
#endif
}

// What TranslucentSource and the translucent paths work out of four source
// pixels drawn at alpha t over four canvas pixels.
struct TranslucentLanes {
    Float4 sourceAlpha, canvasAlpha, resultAlpha;
    Float4 straight[3], premultiplied[3], canvasStraight[3], canvasUnit[3];

    TranslucentLanes(const std::uint32_t* raw, Uint4 d, float t) {
        Uint4 s;
        std::memcpy(&s, raw, sizeof s);
        const Float4 a = byteOf4(s, 24), da = byteOf4(d, 24), one = {1, 1, 1, 1};
        const Float4 inverseA = 1.0f / a, inverseDa = 1.0f / da;  // lanes of clear pixels are not used
        sourceAlpha = a / 255.0f * t;
        canvasAlpha = da / 255.0f;
        resultAlpha = sourceAlpha + canvasAlpha - sourceAlpha * canvasAlpha;
        for (int c = 0; c < 3; ++c) {
            const Float4 v = byteOf4(s, 16 - 8 * c), dv = byteOf4(d, 16 - 8 * c);
            straight[c] = minOf4(one, v * inverseA);
            premultiplied[c] = v / 255.0f * t;
            canvasStraight[c] = minOf4(one, dv * inverseDa);
            canvasUnit[c] = dv / 255.0f;
        }
    }

    // The W3C general form of B's results (already within 0...1), each
    // component rounded once.
    Uint4 mixed(const Float4* b) const {
        auto level = [&](int c) {
            const Float4 v = premultiplied[c] * (1 - canvasAlpha) + canvasUnit[c] * (1 - sourceAlpha) +
                             sourceAlpha * canvasAlpha * b[c];
            const Float4 zero = {0, 0, 0, 0};
            const Float4 clamped = v < zero ? zero : (resultAlpha < v ? resultAlpha : v);
            return (Uint4) __builtin_convertvector(clamped * 255.0f + 0.5f, Int4);
        };
        const Uint4 alpha = (Uint4) __builtin_convertvector(resultAlpha * 255.0f + 0.5f, Int4);
        return (alpha << 24) | (level(0) << 16) | (level(1) << 8) | level(2);
    }
};

inline Float4 hardLight4(Float4 cb, Float4 cs) {
    return cs <= 0.5f ? cb * 2 * cs : cb + (2 * cs - 1) - cb * (2 * cs - 1);
}

// separable() of four pairs.
Float4 separable4(BlendMode mode, Float4 cb, Float4 cs) {
    const Float4 zero = {0, 0, 0, 0}, one = {1, 1, 1, 1};
    switch (mode) {
    case BlendMode::multiply: return cb * cs;
    case BlendMode::screen: return cb + cs - cb * cs;
    case BlendMode::overlay: return hardLight4(cs, cb);
    case BlendMode::darken: return minOf4(cb, cs);
    case BlendMode::lighten: return maxOf4(cb, cs);
    case BlendMode::colorDodge: return cb == 0 ? zero : cs >= 1 ? one : minOf4(one, cb / (1 - cs));
    case BlendMode::colorBurn: return cb >= 1 ? one : cs <= 0 ? zero : 1 - minOf4(one, (1 - cb) / cs);
    case BlendMode::hardLight: return hardLight4(cb, cs);
    case BlendMode::softLight: {
        const Float4 d = cb <= 0.25f ? ((16 * cb - 12) * cb + 4) * cb : sqrt4(cb);
        return cs <= 0.5f ? cb - (1 - 2 * cs) * cb * (1 - cb) : cb + (2 * cs - 1) * (d - cb);
    }
    case BlendMode::difference: return cb - cs < zero ? cs - cb : cb - cs;
    case BlendMode::exclusion: return cb + cs - 2 * cb * cs;
    default: return cs;
    }
}

// The translucent case of a pixel (neither both opaque, nor a source that
// scales to nothing, nor a clear canvas): the one the lanes compute.
inline bool translucentCase(std::uint32_t raw, std::uint32_t d, std::uint32_t alpha) {
    if ((raw >> 24) == 255 && (d >> 24) == 255) return false;
    return scaled(raw, alpha) != 0 && (d >> 24) != 0;
}

// Runs of four pixels with a translucent one among them: the lanes' results
// for the translucent ones, `pixel` (the scalar path) for the rest.
template <class Lanes, class Pixel>
void inRunsOfFour(const std::uint32_t* src, std::uint32_t* dst, std::size_t count, bool opaque, std::uint32_t alpha,
                  const Lanes& lanes, const Pixel& pixel) {
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        if ((src[i] | src[i + 1] | src[i + 2] | src[i + 3]) == 0) continue;  // clear: the canvas stays
        Uint4 canvas;                                                        // read as one vector: the lanes read it so
        std::memcpy(&canvas, dst + i, sizeof canvas);
        canvas |= opaque ? 0xff000000u : 0u;
        bool translucent[4], any = false;
        for (int k = 0; k < 4; ++k) {
            translucent[k] = translucentCase(src[i + k], canvas[k], alpha);
            any = any || translucent[k];
        }
        if (!any) {
            for (std::size_t k = i; k < i + 4; ++k) dst[k] = pixel(src[k], dst[k]);
            continue;
        }
        const Uint4 out = lanes(src + i, canvas);
        for (int k = 0; k < 4; ++k) dst[i + k] = translucent[k] ? out[k] : pixel(src[i + k], dst[i + k]);
    }
    for (; i < count; ++i) dst[i] = pixel(src[i], dst[i]);
}

// A premultiplied component of 0...ra as a byte, rounded once.
inline std::uint32_t levelOf(float v, float ra) { return std::uint32_t(std::clamp(v, 0.0f, ra) * 255 + 0.5f); }

// B of every pair already mixed with the canvas by alpha: towards(cb, B, alpha)
// at index cb * 256 + cs, the opaque path's whole arithmetic in one lookup.
// Worth making for a large block only (it costs as much as 65536 pixels).
std::vector<std::uint8_t> mixedTable(BlendMode mode, std::uint32_t alpha) {
    const std::uint8_t* table = separableTable(mode);
    std::vector<std::uint8_t> mixed(256 * 256);
    for (std::uint32_t cb = 0; cb < 256; ++cb)
        for (std::uint32_t cs = 0; cs < 256; ++cs)
            mixed[cb * 256 + cs] = std::uint8_t(towards(cb, table[cb * 256 + cs], alpha));
    return mixed;
}

// setLum(x, target) of four colours, corrected as clipColor does.
inline __attribute__((always_inline)) void setLum4(Float4* x, Float4 target) {
    auto lum = [](const Float4* c) { return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]; };
    const Float4 shift = target - lum(x);
    for (int c = 0; c < 3; ++c) x[c] += shift;
    const Float4 l = lum(x), n = minOf4(x[0], minOf4(x[1], x[2])), m = maxOf4(x[0], maxOf4(x[1], x[2]));
    const Float4 zero = {0, 0, 0, 0}, one = {1, 1, 1, 1};
    // Most colours need neither correction: their divisions are skipped.
    const Int4 below = n < zero;
    if (anyLane(below)) {
        const Float4 kBelow = l / (l - n);
        for (int c = 0; c < 3; ++c) x[c] = below ? l + (x[c] - l) * kBelow : x[c];
    }
    const Int4 above = m > one;
    if (anyLane(above)) {
        const Float4 kAbove = (one - l) / (m - l);
        for (int c = 0; c < 3; ++c) x[c] = above ? l + (x[c] - l) * kAbove : x[c];
    }
}

// color: setLum(cs, lum(cb)); luminosity: setLum(cb, lum(cs)).
inline __attribute__((always_inline)) void colorOrLuminosity4(bool luminosity, const Float4* cs, const Float4* cb,
                                                              Float4* out) {
    auto lum = [](const Float4* c) { return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]; };
    for (int c = 0; c < 3; ++c) out[c] = luminosity ? cb[c] : cs[c];
    setLum4(out, luminosity ? lum(cs) : lum(cb));
}

// The opaque-onto-opaque path of the colour and luminosity modes.
inline void opaqueColorOrLuminosity4(bool luminosity, Uint4 s, Uint4 d, std::uint32_t* dst, float t) {
    constexpr float kToUnit = 1.0f / 255;
    Float4 cs[3], cb[3], x[3];
    for (int c = 0; c < 3; ++c) {
        cs[c] = byteOf4(s, 16 - 8 * c) * kToUnit;
        cb[c] = byteOf4(d, 16 - 8 * c) * kToUnit;
    }
    colorOrLuminosity4(luminosity, cs, cb, x);
    auto level = [&](int c) {
        const Float4 mixed = cb[c] + t * (clampUnit4(x[c]) - cb[c]);
        return (Uint4) __builtin_convertvector(clampUnit4(mixed) * 255.0f + 0.5f, Int4);
    };
    const Uint4 out = 0xff000000u | (level(0) << 16) | (level(1) << 8) | level(2);
    std::memcpy(dst, &out, sizeof out);
}

// ---- Eight opaque pixels onto eight opaque canvas pixels at once, one in
// each lane of an AVX2 register (chosen at run time: the build's target is
// plain x86-64), for every non-separable mode: the scalar path's operations
// in the same order, with no fused multiply-adds (this target has none), so
// the same bytes.

#if defined(__x86_64__) || defined(__i386__)
#define CG_BLEND_AVX2 1
#pragma GCC push_options
#pragma GCC target("avx2")

namespace eight {

inline __m256 splat(float v) { return _mm256_set1_ps(v); }
// std::min(a, b) and std::max(a, b) as they pick: b only where b < a (a < b).
inline __m256 minOf(__m256 a, __m256 b) { return _mm256_min_ps(b, a); }
inline __m256 maxOf(__m256 a, __m256 b) { return _mm256_max_ps(b, a); }
inline __m256 less(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
inline __m256 pick(__m256 mask, __m256 yes, __m256 no) { return _mm256_blendv_ps(no, yes, mask); }
// std::clamp(v, 0, 1), a value that is not a number kept.
inline __m256 clampUnit(__m256 v) {
    const __m256 zero = _mm256_setzero_ps(), one = splat(1);
    return pick(less(v, zero), zero, pick(less(one, v), one, v));
}

inline __m256 lum(const __m256* x) {
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(splat(0.3f), x[0]), _mm256_mul_ps(splat(0.59f), x[1])),
                         _mm256_mul_ps(splat(0.11f), x[2]));
}
inline __m256 minOfRgb(const __m256* x) { return minOf(x[0], minOf(x[1], x[2])); }
inline __m256 maxOfRgb(const __m256* x) { return maxOf(x[0], maxOf(x[1], x[2])); }
inline __m256 sat(const __m256* x) { return _mm256_sub_ps(maxOfRgb(x), minOfRgb(x)); }

// clipColor: both corrections from the extremes the colour came in with.
inline void clipColor(__m256* x) {
    const __m256 l = lum(x), n = minOfRgb(x), m = maxOfRgb(x);
    const __m256 below = less(n, _mm256_setzero_ps()), above = _mm256_cmp_ps(m, splat(1), _CMP_GT_OQ);
    // Most colours need neither correction: their divisions are skipped.
    if (_mm256_movemask_ps(below) != 0) {
        const __m256 k = _mm256_div_ps(l, _mm256_sub_ps(l, n));
        for (int c = 0; c < 3; ++c)
            x[c] = pick(below, _mm256_add_ps(l, _mm256_mul_ps(_mm256_sub_ps(x[c], l), k)), x[c]);
    }
    if (_mm256_movemask_ps(above) != 0) {
        const __m256 k = _mm256_div_ps(_mm256_sub_ps(splat(1), l), _mm256_sub_ps(m, l));
        for (int c = 0; c < 3; ++c)
            x[c] = pick(above, _mm256_add_ps(l, _mm256_mul_ps(_mm256_sub_ps(x[c], l), k)), x[c]);
    }
}

inline void setLum(__m256* x, __m256 l) {
    const __m256 d = _mm256_sub_ps(l, lum(x));
    for (int c = 0; c < 3; ++c) x[c] = _mm256_add_ps(x[c], d);
    clipColor(x);
}

// setSat: the components ranked by the same three exchanges (so equal ones
// take the same roles), the middle one scaled, the highest set to s.
inline void setSat(__m256* x, __m256 s) {
    __m256i lo = _mm256_setzero_si256(), mid = _mm256_set1_epi32(1), hi = _mm256_set1_epi32(2);
    __m256 vlo = x[0], vmid = x[1], vhi = x[2];
    auto exchange = [](__m256 mask, __m256i& a, __m256i& b, __m256& va, __m256& vb) {
        const __m256i m = _mm256_castps_si256(mask);
        const __m256i na = _mm256_blendv_epi8(a, b, m), nb = _mm256_blendv_epi8(b, a, m);
        const __m256 nva = pick(mask, vb, va), nvb = pick(mask, va, vb);
        a = na, b = nb, va = nva, vb = nvb;
    };
    exchange(_mm256_cmp_ps(vlo, vmid, _CMP_GT_OQ), lo, mid, vlo, vmid);
    exchange(_mm256_cmp_ps(vmid, vhi, _CMP_GT_OQ), mid, hi, vmid, vhi);
    exchange(_mm256_cmp_ps(vlo, vmid, _CMP_GT_OQ), lo, mid, vlo, vmid);
    const __m256 spread = _mm256_cmp_ps(vhi, vlo, _CMP_GT_OQ), zero = _mm256_setzero_ps();
    const __m256 scaled =
        pick(spread, _mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(vmid, vlo), s), _mm256_sub_ps(vhi, vlo)), zero);
    const __m256 top = pick(spread, s, zero);
    for (int c = 0; c < 3; ++c) {
        const __m256i index = _mm256_set1_epi32(c);
        const __m256 isMid = _mm256_castsi256_ps(_mm256_cmpeq_epi32(mid, index)),
                     isHi = _mm256_castsi256_ps(_mm256_cmpeq_epi32(hi, index));
        x[c] = pick(isMid, scaled, pick(isHi, top, zero));
    }
}

template <BlendMode kMode>
inline void nonSeparable(const __m256* cb, const __m256* cs, __m256* b) {
    if constexpr (kMode == BlendMode::hue) {
        for (int c = 0; c < 3; ++c) b[c] = cs[c];
        setSat(b, sat(cb));
        setLum(b, lum(cb));
    } else if constexpr (kMode == BlendMode::saturation) {
        for (int c = 0; c < 3; ++c) b[c] = cb[c];
        setSat(b, sat(cs));
        setLum(b, lum(cb));
    } else if constexpr (kMode == BlendMode::color) {
        for (int c = 0; c < 3; ++c) b[c] = cs[c];
        setLum(b, lum(cb));
    } else {  // luminosity
        for (int c = 0; c < 3; ++c) b[c] = cb[c];
        setLum(b, lum(cs));
    }
}

inline __m256 byteOf(__m256i p, int shift) {
    return _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(p, shift), _mm256_set1_epi32(0xff)));
}

// The pixels from the first up to the first eight not all opaque onto an
// opaque canvas (or the last whole eight): how many were blended.
template <BlendMode kMode>
std::size_t opaqueEights(const std::uint32_t* src, std::uint32_t* dst, std::size_t count, std::uint32_t canvasAlpha,
                         float t) {
    constexpr float kToUnit = 1.0f / 255;
    const __m256i opaqueAlpha = _mm256_set1_epi32(int(0xff000000u)), filled = _mm256_set1_epi32(int(canvasAlpha));
    const __m256 unit = splat(kToUnit), mix = splat(t);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i)), filled);
        const __m256i both = _mm256_and_si256(_mm256_and_si256(s, d), opaqueAlpha);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(both, opaqueAlpha)) != -1) break;
        __m256 cs[3], cb[3], b[3];
        for (int c = 0; c < 3; ++c) {
            cs[c] = _mm256_mul_ps(byteOf(s, 16 - 8 * c), unit);
            cb[c] = _mm256_mul_ps(byteOf(d, 16 - 8 * c), unit);
        }
        nonSeparable<kMode>(cb, cs, b);
        __m256i out = opaqueAlpha;
        for (int c = 0; c < 3; ++c) {
            const __m256 mixed = _mm256_add_ps(cb[c], _mm256_mul_ps(mix, _mm256_sub_ps(clampUnit(b[c]), cb[c])));
            const __m256i level =
                _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(clampUnit(mixed), splat(255)), splat(0.5f)));
            out = _mm256_or_si256(out, _mm256_slli_epi32(level, 16 - 8 * c));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    return i;
}

// ---- The translucent paths, eight pixels at once: TranslucentLanes and
// separable4 (or the non-separable modes above) with the same operations in
// the same order.

inline __m256 hardLight(__m256 cb, __m256 cs) {
    const __m256 twice = _mm256_sub_ps(_mm256_mul_ps(splat(2), cs), splat(1));
    const __m256 low = _mm256_mul_ps(_mm256_mul_ps(cb, splat(2)), cs);
    const __m256 high = _mm256_sub_ps(_mm256_add_ps(cb, twice), _mm256_mul_ps(cb, twice));
    return pick(_mm256_cmp_ps(cs, splat(0.5f), _CMP_LE_OQ), low, high);
}

template <BlendMode kMode>
inline __m256 separable(__m256 cb, __m256 cs) {
    const __m256 zero = _mm256_setzero_ps(), one = splat(1);
    if constexpr (kMode == BlendMode::multiply) return _mm256_mul_ps(cb, cs);
    else if constexpr (kMode == BlendMode::screen) return _mm256_sub_ps(_mm256_add_ps(cb, cs), _mm256_mul_ps(cb, cs));
    else if constexpr (kMode == BlendMode::overlay) return hardLight(cs, cb);
    else if constexpr (kMode == BlendMode::darken) return minOf(cb, cs);
    else if constexpr (kMode == BlendMode::lighten) return maxOf(cb, cs);
    else if constexpr (kMode == BlendMode::colorDodge) {
        const __m256 dodged = minOf(one, _mm256_div_ps(cb, _mm256_sub_ps(one, cs)));
        return pick(_mm256_cmp_ps(cb, zero, _CMP_EQ_OQ), zero, pick(_mm256_cmp_ps(cs, one, _CMP_GE_OQ), one, dodged));
    } else if constexpr (kMode == BlendMode::colorBurn) {
        const __m256 burnt = _mm256_sub_ps(one, minOf(one, _mm256_div_ps(_mm256_sub_ps(one, cb), cs)));
        return pick(_mm256_cmp_ps(cb, one, _CMP_GE_OQ), one, pick(_mm256_cmp_ps(cs, zero, _CMP_LE_OQ), zero, burnt));
    } else if constexpr (kMode == BlendMode::hardLight) return hardLight(cb, cs);
    else if constexpr (kMode == BlendMode::softLight) {
        const __m256 polynomial = _mm256_mul_ps(
            _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(splat(16), cb), splat(12)), cb), splat(4)), cb);
        const __m256 d = pick(_mm256_cmp_ps(cb, splat(0.25f), _CMP_LE_OQ), polynomial, _mm256_sqrt_ps(cb));
        const __m256 low = _mm256_sub_ps(
            cb,
            _mm256_mul_ps(_mm256_mul_ps(_mm256_sub_ps(one, _mm256_mul_ps(splat(2), cs)), cb), _mm256_sub_ps(one, cb)));
        const __m256 high =
            _mm256_add_ps(cb, _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(splat(2), cs), one), _mm256_sub_ps(d, cb)));
        return pick(_mm256_cmp_ps(cs, splat(0.5f), _CMP_LE_OQ), low, high);
    } else if constexpr (kMode == BlendMode::difference) {
        const __m256 apart = _mm256_sub_ps(cb, cs);
        return pick(less(apart, zero), _mm256_sub_ps(cs, cb), apart);
    } else if constexpr (kMode == BlendMode::exclusion)
        return _mm256_sub_ps(_mm256_add_ps(cb, cs), _mm256_mul_ps(_mm256_mul_ps(splat(2), cb), cs));
    else return cs;
}

inline constexpr bool isNonSeparable(BlendMode mode) {
    return mode == BlendMode::hue || mode == BlendMode::saturation || mode == BlendMode::color ||
           mode == BlendMode::luminosity;
}

// Eight source pixels drawn at alpha t over eight canvas pixels, blended.
template <BlendMode kMode>
inline __m256i translucentEight(__m256i s, __m256i d, float t) {
    const __m256 one = splat(1), full = splat(255.0f), half = splat(0.5f), mix = splat(t);
    const __m256 a = byteOf(s, 24), da = byteOf(d, 24);
    const __m256 inverseA = _mm256_div_ps(one, a), inverseDa = _mm256_div_ps(one, da);  // clear lanes unused
    const __m256 sourceAlpha = _mm256_mul_ps(_mm256_div_ps(a, full), mix), canvasAlpha = _mm256_div_ps(da, full);
    const __m256 resultAlpha =
        _mm256_sub_ps(_mm256_add_ps(sourceAlpha, canvasAlpha), _mm256_mul_ps(sourceAlpha, canvasAlpha));
    __m256 straight[3], premultiplied[3], canvasStraight[3], canvasUnit[3], b[3];
    for (int c = 0; c < 3; ++c) {
        const __m256 v = byteOf(s, 16 - 8 * c), dv = byteOf(d, 16 - 8 * c);
        straight[c] = minOf(one, _mm256_mul_ps(v, inverseA));
        premultiplied[c] = _mm256_mul_ps(_mm256_div_ps(v, full), mix);
        canvasStraight[c] = minOf(one, _mm256_mul_ps(dv, inverseDa));
        canvasUnit[c] = _mm256_div_ps(dv, full);
    }
    if constexpr (isNonSeparable(kMode)) nonSeparable<kMode>(canvasStraight, straight, b);
    else
        for (int c = 0; c < 3; ++c) b[c] = separable<kMode>(canvasStraight[c], straight[c]);
    const __m256 both = _mm256_mul_ps(sourceAlpha, canvasAlpha);
    const __m256 keptCanvas = _mm256_sub_ps(one, canvasAlpha), keptSource = _mm256_sub_ps(one, sourceAlpha);
    __m256i out = _mm256_slli_epi32(_mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(resultAlpha, full), half)), 24);
    for (int c = 0; c < 3; ++c) {
        const __m256 level = _mm256_add_ps(
            _mm256_add_ps(_mm256_mul_ps(premultiplied[c], keptCanvas), _mm256_mul_ps(canvasUnit[c], keptSource)),
            _mm256_mul_ps(both, clampUnit(b[c])));
        const __m256 zero = _mm256_setzero_ps();
        const __m256 clamped = pick(less(level, zero), zero, pick(less(resultAlpha, level), resultAlpha, level));
        out = _mm256_or_si256(
            out, _mm256_slli_epi32(_mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(clamped, full), half)), 16 - 8 * c));
    }
    return out;
}

// As inRunsOfFour, eights: the lanes' results for the translucent pixels,
// `pixel` for the rest. How many pixels it took (whole eights).
template <BlendMode kMode, class Pixel>
std::size_t translucentEights(const std::uint32_t* src, std::uint32_t* dst, std::size_t count, bool opaque,
                              std::uint32_t alpha, float t, const Pixel& pixel) {
    const __m256i filled = _mm256_set1_epi32(opaque ? int(0xff000000u) : 0);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        if (_mm256_testz_si256(s, s)) continue;  // clear: the canvas stays
        const __m256i d = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i)), filled);
        alignas(32) std::uint32_t canvas[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(canvas), d);
        int translucent = 0;
        for (int k = 0; k < 8; ++k) translucent |= int(translucentCase(src[i + k], canvas[k], alpha)) << k;
        if (translucent == 0) {
            for (std::size_t k = i; k < i + 8; ++k) dst[k] = pixel(src[k], dst[k]);
            continue;
        }
        alignas(32) std::uint32_t out[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(out), translucentEight<kMode>(s, d, t));
        for (int k = 0; k < 8; ++k) dst[i + k] = (translucent >> k) & 1 ? out[k] : pixel(src[i + k], dst[i + k]);
    }
    return i;
}

}  // namespace eight

#pragma GCC pop_options

// eight::opaqueEights of the mode.
std::size_t opaqueEights(BlendMode mode, const std::uint32_t* src, std::uint32_t* dst, std::size_t count,
                         std::uint32_t canvasAlpha, float t) {
    switch (mode) {
    case BlendMode::hue: return eight::opaqueEights<BlendMode::hue>(src, dst, count, canvasAlpha, t);
    case BlendMode::saturation: return eight::opaqueEights<BlendMode::saturation>(src, dst, count, canvasAlpha, t);
    case BlendMode::color: return eight::opaqueEights<BlendMode::color>(src, dst, count, canvasAlpha, t);
    default: return eight::opaqueEights<BlendMode::luminosity>(src, dst, count, canvasAlpha, t);
    }
}

// eight::translucentEights of the mode.
template <class Pixel>
std::size_t translucentEights(BlendMode mode, const std::uint32_t* src, std::uint32_t* dst, std::size_t count,
                              bool opaque, std::uint32_t alpha, float t, const Pixel& pixel) {
    auto of = [&]<BlendMode kMode>() {
        return eight::translucentEights<kMode>(src, dst, count, opaque, alpha, t, pixel);
    };
    switch (mode) {
    case BlendMode::multiply: return of.template operator()<BlendMode::multiply>();
    case BlendMode::screen: return of.template operator()<BlendMode::screen>();
    case BlendMode::overlay: return of.template operator()<BlendMode::overlay>();
    case BlendMode::darken: return of.template operator()<BlendMode::darken>();
    case BlendMode::lighten: return of.template operator()<BlendMode::lighten>();
    case BlendMode::colorDodge: return of.template operator()<BlendMode::colorDodge>();
    case BlendMode::colorBurn: return of.template operator()<BlendMode::colorBurn>();
    case BlendMode::hardLight: return of.template operator()<BlendMode::hardLight>();
    case BlendMode::softLight: return of.template operator()<BlendMode::softLight>();
    case BlendMode::difference: return of.template operator()<BlendMode::difference>();
    case BlendMode::exclusion: return of.template operator()<BlendMode::exclusion>();
    case BlendMode::hue: return of.template operator()<BlendMode::hue>();
    case BlendMode::saturation: return of.template operator()<BlendMode::saturation>();
    case BlendMode::color: return of.template operator()<BlendMode::color>();
    case BlendMode::luminosity: return of.template operator()<BlendMode::luminosity>();
    default: return of.template operator()<BlendMode::normal>();
    }
}
#endif

// `mixed`, when given, is mixedTable(mode, alpha).
void separableRow(BlendMode mode, const std::uint32_t* src, std::uint32_t* dst, std::size_t count, bool opaque,
                  std::uint32_t alpha, const std::uint8_t* mixed = nullptr) {
    const std::uint8_t* table = separableTable(mode);
    if (alpha == 255) mixed = table;  // nothing to mix
    const float* unit = byteFractions().unit.data();
    const float* inverse = byteFractions().inverse.data();
    const float t = unit[alpha];
    // The new value of one canvas pixel (`was` as the canvas holds it).
    auto pixel = [&](std::uint32_t raw, std::uint32_t was) __attribute__((always_inline))->std::uint32_t {
        const std::uint32_t d = opaque ? was | 0xff000000u : was;
        // Channels spelled out: constant shifts keep the loop short.
        if ((raw >> 24) == 255 && (d >> 24) == 255) {
            // Opaque onto opaque, as photographs are: the mode's result of the
            // colours as they are, mixed with the canvas by the alpha.
            auto blended = [&](int shift) {
                const std::uint32_t at = ((d >> shift) & 0xff) * 256 + ((raw >> shift) & 0xff);
                return std::uint32_t(mixed ? mixed[at] : towards((d >> shift) & 0xff, table[at], alpha)) << shift;
            };
            return 0xff000000u | blended(16) | blended(8) | blended(0);
        }
        const std::uint32_t s = scaled(raw, alpha);
        if (s == 0) return was;
        const std::uint32_t da = d >> 24;
        if (da == 0) return s;
        // Translucent: the W3C form in floating point from the bytes as they
        // are, rounded once (straight bytes would lose most near the limits
        // of the dodge and burn).
        const TranslucentSource source(raw, t, unit, inverse);
        const float fda = unit[da], ra = source.alpha + fda - source.alpha * fda;
        auto blended = [&](int c, int shift) {
            const std::uint32_t dc = (d >> shift) & 0xff;
            const float cb = std::min(1.0f, float(dc) * inverse[da]);
            const float b = std::clamp(separable(mode, cb, source.straight[c]), 0.0f, 1.0f);
            return levelOf(source.premultiplied[c] * (1 - fda) + unit[dc] * (1 - source.alpha) + source.alpha * fda * b,
                           ra)
                   << shift;
        };
        return (std::uint32_t(ra * 255 + 0.5f) << 24) | blended(0, 16) | blended(1, 8) | blended(2, 0);
    };
    auto lanes = [&](const std::uint32_t* raw, Uint4 canvas) {
        const TranslucentLanes l(raw, canvas, t);
        Float4 b[3];
        for (int c = 0; c < 3; ++c) b[c] = clampUnit4(separable4(mode, l.canvasStraight[c], l.straight[c]));
        return l.mixed(b);
    };
#ifdef CG_BLEND_AVX2
    const bool eights = hasAVX2();
#endif
    if (!mixed) {
        std::size_t done = 0;
#ifdef CG_BLEND_AVX2
        if (eights) done = translucentEights(mode, src, dst, count, opaque, alpha, t, pixel);
#endif
        return inRunsOfFour(src + done, dst + done, count - done, opaque, alpha, lanes, pixel);
    }
    // Opaque fours first, as photographs are, each component one lookup.
    const std::uint32_t canvasAlpha = opaque ? 0xff000000u : 0;
    auto opaqueMix = [&](std::uint32_t s, std::uint32_t d) __attribute__((always_inline)) {
        return 0xff000000u | std::uint32_t(mixed[((d >> 8) & 0xff00) | ((s >> 16) & 0xff)]) << 16 |
               std::uint32_t(mixed[(d & 0xff00) | ((s >> 8) & 0xff)]) << 8 |
               std::uint32_t(mixed[((d << 8) & 0xff00) | (s & 0xff)]);
    };
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        Uint4 sv, dv;
        std::memcpy(&sv, src + i, sizeof sv);
        std::memcpy(&dv, dst + i, sizeof dv);
        dv |= canvasAlpha;
        if (allLanes(((sv & dv) >> 24) == 255u)) {
            if constexpr (std::endian::native == std::endian::little) {
                // Each component's index (canvas byte high, source byte low)
                // by interleaving the bytes of the four pixels and their canvas.
                Bytes16 sb, db;
                std::memcpy(&sb, &sv, sizeof sb);
                std::memcpy(&db, &dv, sizeof db);
                const Bytes16 low =
                    __builtin_shufflevector(sb, db, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
                const Bytes16 high =
                    __builtin_shufflevector(sb, db, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
                std::uint64_t at[4];
                std::memcpy(at, &low, sizeof low);
                std::memcpy(at + 2, &high, sizeof high);
                for (int k = 0; k < 4; ++k)
                    dst[i + k] = 0xff000000u | std::uint32_t(mixed[(at[k] >> 32) & 0xffff]) << 16 |
                                 std::uint32_t(mixed[(at[k] >> 16) & 0xffff]) << 8 |
                                 std::uint32_t(mixed[at[k] & 0xffff]);
            } else {
                for (int k = 0; k < 4; ++k) dst[i + k] = opaqueMix(sv[k], dv[k]);
            }
        } else {
#ifdef CG_BLEND_AVX2
            // This four and the next in lanes of eight.
            if (eights && i + 8 <= count) {
                i += translucentEights(mode, src + i, dst + i, 8, opaque, alpha, t, pixel) - 4;
                continue;
            }
#endif
            inRunsOfFour(src + i, dst + i, 4, opaque, alpha, lanes, pixel);
        }
    }
    inRunsOfFour(src + i, dst + i, count - i, opaque, alpha, lanes, pixel);
}

void nonSeparableRow(BlendMode mode, const std::uint32_t* src, std::uint32_t* dst, std::size_t count, bool opaque,
                     std::uint32_t alpha) {
    constexpr float kToUnit = 1.0f / 255;
    const float* unit = byteFractions().unit.data();
    const float* inverse = byteFractions().inverse.data();
    auto pixel = [&](std::uint32_t raw, std::uint32_t was) __attribute__((always_inline))->std::uint32_t {
        const std::uint32_t d = opaque ? was | 0xff000000u : was;
        if ((raw >> 24) == 255 && (d >> 24) == 255) {
            // Opaque onto opaque: the mode's result of the colours as they are,
            // mixed with the canvas by the alpha.
            const Rgb cs{
                {float((raw >> 16) & 0xff) * kToUnit, float((raw >> 8) & 0xff) * kToUnit, float(raw & 0xff) * kToUnit}};
            const Rgb cb{
                {float((d >> 16) & 0xff) * kToUnit, float((d >> 8) & 0xff) * kToUnit, float(d & 0xff) * kToUnit}};
            const Rgb b = nonSeparable(mode, cb, cs);
            const float t = float(alpha) * kToUnit;
            auto level = [&](int c) {
                const float mixed = cb.c[c] + t * (std::clamp(b.c[c], 0.0f, 1.0f) - cb.c[c]);
                return std::uint32_t(std::clamp(mixed, 0.0f, 1.0f) * 255 + 0.5f);
            };
            return 0xff000000u | (level(0) << 16) | (level(1) << 8) | level(2);
        }
        const std::uint32_t s = scaled(raw, alpha);
        if (s == 0) return was;
        const std::uint32_t da = d >> 24;
        if (da == 0) return s;
        // The source's colour as the bitmap holds it, not rounded again after the alpha.
        const TranslucentSource source(raw, unit[alpha], unit, inverse);
        const float toStraightD = inverse[da];
        const Rgb cs{{source.straight[0], source.straight[1], source.straight[2]}};
        const Rgb cb{{std::min(1.0f, float((d >> 16) & 0xff) * toStraightD),
                      std::min(1.0f, float((d >> 8) & 0xff) * toStraightD),
                      std::min(1.0f, float(d & 0xff) * toStraightD)}};
        const Rgb b = nonSeparable(mode, cb, cs);
        const float fsa = source.alpha, fda = unit[da], ra = fsa + fda - fsa * fda;
        auto blended = [&](int c, int shift) {
            return levelOf(source.premultiplied[c] * (1 - fda) + unit[(d >> shift) & 0xff] * (1 - fsa) +
                               fsa * fda * std::clamp(b.c[c], 0.0f, 1.0f),
                           ra)
                   << shift;
        };
        return (std::uint32_t(ra * 255 + 0.5f) << 24) | blended(0, 16) | blended(1, 8) | blended(2, 0);
    };
    const bool luminosity = mode == BlendMode::luminosity;
    const float t = unit[alpha];
    // Opaque runs first, as photographs are; then translucent ones.
    auto translucentLanes = [&](const std::uint32_t* raw, Uint4 canvas) {
        const TranslucentLanes l(raw, canvas, t);
        Float4 b[3];
        colorOrLuminosity4(luminosity, l.straight, l.canvasStraight, b);
        for (Float4& v : b) v = clampUnit4(v);
        return l.mixed(b);
    };
    const std::uint32_t canvasAlpha = opaque ? 0xff000000u : 0;
    // Pixels from ... to - 1 in fours where the mode allows, else one by one.
    auto run = [&](std::size_t from, std::size_t to) {
        std::size_t i = from;
        if (mode == BlendMode::color || mode == BlendMode::luminosity) {
            for (; i + 4 <= to; i += 4) {
                Uint4 s, d;
                std::memcpy(&s, src + i, sizeof s);
                std::memcpy(&d, dst + i, sizeof d);
                d |= canvasAlpha;
                if (allLanes(((s & d) >> 24) == 255u))
                    opaqueColorOrLuminosity4(luminosity, s, d, dst + i, float(alpha) * kToUnit);
                else inRunsOfFour(src + i, dst + i, 4, opaque, alpha, translucentLanes, pixel);
            }
        }
        // Hue and saturation sort each colour's components: one pixel at a time.
        for (; i < to; ++i) dst[i] = pixel(src[i], dst[i]);
    };
    std::size_t i = 0;
#ifdef CG_BLEND_AVX2
    const bool eights = hasAVX2();
    if (eights) {
        // Opaque eights in lanes, then an eight with a translucent or clear pixel.
        while (i + 8 <= count) {
            i += opaqueEights(mode, src + i, dst + i, count - i, canvasAlpha, float(alpha) * kToUnit);
            if (i + 8 > count) break;
            i += translucentEights(mode, src + i, dst + i, 8, opaque, alpha, t, pixel);
        }
    }
#endif
    run(i, count);
}

// R = max(0, 1 - ((1 - D) + (1 - S))) on opaque colours. Premultiplied, each
// operand counts only where it covers: rc = max(0, ra - ((da - dc) + (sa - sc))).
void plusDarkerRow(const std::uint32_t* src, std::uint32_t* dst, std::size_t count, bool opaque, std::uint32_t alpha) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t s = scaled(src[i], alpha);
        if (s == 0) continue;
        const std::uint32_t d = opaque ? dst[i] | 0xff000000u : dst[i];
        const int sa = int(s >> 24), da = int(d >> 24);
        const int ra = sa + da - int(pixel::multiply255(sa, da));
        auto darker = [&](int shift) {
            const int dc = int((d >> shift) & 0xff), sc = int((s >> shift) & 0xff);
            return std::uint32_t(std::clamp(ra - ((da - dc) + (sa - sc)), 0, ra)) << shift;
        };
        dst[i] = (std::uint32_t(ra) << 24) | darker(16) | darker(8) | darker(0);
    }
}

}  // namespace

bool hasBlendKernel(BlendMode mode) {
    return isSeparable(mode) || mode == BlendMode::hue || mode == BlendMode::saturation || mode == BlendMode::color ||
           mode == BlendMode::luminosity || mode == BlendMode::plusDarker;
}

void blendRow(BlendMode mode, const std::uint32_t* src, std::uint32_t* dst, std::size_t count, bool opaque,
              std::uint32_t alpha) {
    alpha = std::min<std::uint32_t>(alpha, 255);
    if (isSeparable(mode)) separableRow(mode, src, dst, count, opaque, alpha);
    else if (mode == BlendMode::plusDarker) plusDarkerRow(src, dst, count, opaque, alpha);
    else if (hasBlendKernel(mode)) nonSeparableRow(mode, src, dst, count, opaque, alpha);
}

RowBlender::RowBlender(BlendMode mode, std::uint32_t alpha, bool opaqueDestination, double pixels)
    : mode_(mode), alpha_(std::min<std::uint32_t>(alpha, 255)), opaque_(opaqueDestination) {
    if (pixels >= double(img::policy::kPixelsForMixedBlendTable) && isSeparable(mode) && alpha_ < 255)
        mixed_ = mixedTable(mode, alpha_);
}

void RowBlender::operator()(const std::uint32_t* src, std::uint32_t* dst, std::size_t count) const {
    if (!mixed_.empty()) separableRow(mode_, src, dst, count, opaque_, alpha_, mixed_.data());
    else blendRow(mode_, src, dst, count, opaque_, alpha_);
}

void blendRows(BlendMode mode, const RowBlock& b, bool opaqueDestination, std::uint32_t alpha) {
    const RowBlender blend(mode, alpha, opaqueDestination, double(b.x1 - b.x0) * (b.y1 - b.y0));
    inRowBands(b.y0, b.y1, b.x1 - b.x0, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const auto* s =
                reinterpret_cast<const std::uint32_t*>(b.source + std::size_t(y - b.sourceTop) * b.sourceStride);
            auto* d = reinterpret_cast<std::uint32_t*>(b.destination + std::size_t(y) * b.stride);
            blend(s + (b.x0 - b.sourceLeft), d + b.x0, std::size_t(b.x1 - b.x0));
        }
    });
}

}  // namespace cg
