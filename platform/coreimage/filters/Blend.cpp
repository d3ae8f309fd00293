// Blend modes: the source (inputImage) over the backdrop (inputBackgroundImage)
// with the separable and non-separable blend functions of the W3C compositing
// rules, on linear premultiplied light:
//   co = cs (1 - ab) + cb (1 - as) + as ab B(Cb, Cs),   ao = as + ab - as ab.
// The output covers both images. Without a backdrop the source comes out as it
// is (a blend over transparent).

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "platform/coreimage/EightPixels.h"
#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/BlendRows.h"
#include "platform/coreimage/filters/Families.h"

namespace ci {

namespace {

// --- Separable blend functions B(cb, cs) --------------------------------------

// Each mode's function twice: f on one component, v on a pixel's components
// in vector lanes with the same operations in the same order. v works out
// both sides of a branch and picks, as the comparisons pick in f (NaN
// included); std::min(a, b) is b < a ? b : a and std::max(a, b) a < b ? b : a.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int __attribute__((vector_size(16)));

inline Float4 splat(float v) { return Float4{v, v, v, v}; }

// v on two pixels' lanes is only called from the AVX2 form, into which it is
// inlined: the ABI of a 32-byte vector outside AVX, which the compiler notes
// (the file is built with -Wno-psabi), does not arise.

// The same for lanes of any width: v is written once for a pixel's four
// components and for two pixels' eight.
template <class V>
inline V splatOf(float v) {
    return V{} + v;
}
using Float8 = float __attribute__((vector_size(32)));
using Int8 = int __attribute__((vector_size(32)));
template <class V>
struct IntOf {
    using type = Int4;
};
template <>
struct IntOf<Float8> {
    using type = Int8;
};
template <class V>
using IntLanes = typename IntOf<V>::type;

inline Float4 squareRoot(Float4 v) {
#if defined(__SSE__)
    return __builtin_ia32_sqrtps(v);
#else
    return Float4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

struct Multiply {
    static float f(float cb, float cs) { return cb * cs; }
    template <class V>
    static V v(V cb, V cs) {
        return cb * cs;
    }
};
struct Screen {
    static float f(float cb, float cs) { return cb + cs - cb * cs; }
    template <class V>
    static V v(V cb, V cs) {
        return cb + cs - cb * cs;
    }
};
struct HardLight {
    static float f(float cb, float cs) { return cs <= 0.5f ? cb * 2 * cs : Screen::f(cb, 2 * cs - 1); }
    template <class V>
    static V v(V cb, V cs) {
        return cs <= splatOf<V>(0.5f) ? cb * 2 * cs : Screen::v(cb, 2 * cs - 1);
    }
};
struct Overlay {
    static float f(float cb, float cs) { return HardLight::f(cs, cb); }
    template <class V>
    static V v(V cb, V cs) {
        return HardLight::v(cs, cb);
    }
};
struct SoftLight {
    static float f(float cb, float cs) {
        if (cs <= 0.5f) return cb - (1 - 2 * cs) * cb * (1 - cb);
        float d = cb <= 0.25f ? ((16 * cb - 12) * cb + 4) * cb : std::sqrt(std::max(cb, 0.0f));
        return cb + (2 * cs - 1) * (d - cb);
    }
    static Float4 v(Float4 cb, Float4 cs) {
        const Float4 zero = splat(0);
        const Float4 darker = cb - (1 - 2 * cs) * cb * (1 - cb);
        const Float4 d = cb <= splat(0.25f) ? ((16 * cb - 12) * cb + 4) * cb : squareRoot(cb < zero ? zero : cb);
        const Float4 lighter = cb + (2 * cs - 1) * (d - cb);
        return cs <= splat(0.5f) ? darker : lighter;
    }
};
struct ColorDodge {
    static float f(float cb, float cs) {
        if (cb <= 0) return 0;
        if (cs >= 1) return 1;
        return std::min(1.0f, cb / (1 - cs));
    }
    template <class V>
    static V v(V cb, V cs) {
        const V one = splatOf<V>(1), q = cb / (1 - cs);
        return cb <= splatOf<V>(0) ? splatOf<V>(0) : cs >= one ? one : q < one ? q : one;
    }
};
struct ColorBurn {
    static float f(float cb, float cs) {
        if (cb >= 1) return 1;
        if (cs <= 0) return 0;
        return 1 - std::min(1.0f, (1 - cb) / cs);
    }
    template <class V>
    static V v(V cb, V cs) {
        const V one = splatOf<V>(1), q = (1 - cb) / cs;
        return cb >= one ? one : cs <= splatOf<V>(0) ? splatOf<V>(0) : 1 - (q < one ? q : one);
    }
};
struct Darken {
    static float f(float cb, float cs) { return std::min(cb, cs); }
    template <class V>
    static V v(V cb, V cs) {
        return cs < cb ? cs : cb;
    }
};
struct Lighten {
    static float f(float cb, float cs) { return std::max(cb, cs); }
    template <class V>
    static V v(V cb, V cs) {
        return cb < cs ? cs : cb;
    }
};
struct Difference {
    static float f(float cb, float cs) { return std::fabs(cb - cs); }
    template <class V>
    static V v(V cb, V cs) {
        using I = IntLanes<V>;
        const I magnitude = I{} + 0x7fffffff;
        return reinterpret_cast<V>(reinterpret_cast<I>(cb - cs) & magnitude);
    }
};
struct Exclusion {
    static float f(float cb, float cs) { return cb + cs - 2 * cb * cs; }
    template <class V>
    static V v(V cb, V cs) {
        return cb + cs - 2 * cb * cs;
    }
};
struct LinearBurn {
    static float f(float cb, float cs) { return cb + cs - 1; }
    template <class V>
    static V v(V cb, V cs) {
        return cb + cs - 1;
    }
};
struct LinearDodge {
    static float f(float cb, float cs) { return cb + cs; }
    template <class V>
    static V v(V cb, V cs) {
        return cb + cs;
    }
};
struct Subtract {
    static float f(float cb, float cs) { return cb - cs; }
    template <class V>
    static V v(V cb, V cs) {
        return cb - cs;
    }
};
struct PinLight {
    static float f(float cb, float cs) { return cs <= 0.5f ? std::min(cb, 2 * cs) : std::max(cb, 2 * cs - 1); }
    template <class V>
    static V v(V cb, V cs) {
        const V low = 2 * cs, high = 2 * cs - 1;
        return cs <= splatOf<V>(0.5f) ? (low < cb ? low : cb) : (cb < high ? high : cb);
    }
};

template <class F>
struct Separable {
    static void blend(const float* cb, const float* cs, float* out) {
        for (int i = 0; i < 3; ++i) out[i] = F::f(cb[i], cs[i]);
    }
};

// --- Non-separable blend functions -------------------------------------------

inline float lum(const float* c) { return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]; }

inline void clipColor(float* c) {
    float l = lum(c);
    float n = std::min({c[0], c[1], c[2]}), x = std::max({c[0], c[1], c[2]});
    for (int i = 0; i < 3; ++i) {
        if (n < 0) c[i] = l + (c[i] - l) * l / (l - n);
        if (x > 1) c[i] = l + (c[i] - l) * (1 - l) / (x - l);
    }
}

inline void setLum(const float* c, float l, float* out) {
    float d = l - lum(c);
    for (int i = 0; i < 3; ++i) out[i] = c[i] + d;
    clipColor(out);
}

inline float sat(const float* c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }

inline void setSat(const float* c, float s, float* out) {
    int mx = 0, mn = 0;
    for (int i = 1; i < 3; ++i) {
        if (c[i] > c[mx]) mx = i;
        if (c[i] < c[mn]) mn = i;
    }
    if (mx == mn) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    int mid = 3 - mx - mn;
    float range = c[mx] - c[mn];
    out[mid] = (c[mid] - c[mn]) * s / range;
    out[mx] = s;
    out[mn] = 0;
}

struct Hue {
    static void blend(const float* cb, const float* cs, float* out) {
        float t[3];
        setSat(cs, sat(cb), t);
        setLum(t, lum(cb), out);
    }
};
struct Saturation {
    static void blend(const float* cb, const float* cs, float* out) {
        float t[3];
        setSat(cb, sat(cs), t);
        setLum(t, lum(cb), out);
    }
};
struct ColorMode {
    static void blend(const float* cb, const float* cs, float* out) { setLum(cs, lum(cb), out); }
};
struct Luminosity {
    static void blend(const float* cb, const float* cs, float* out) { setLum(cb, lum(cs), out); }
};

// --- The same, eight opaque pixels at once -----------------------------------

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC push_options
#pragma GCC target("avx2")

namespace eight {

// A colour of eight pixels, a register a component.
struct Rgb {
    __m256 c[3];
};

inline __m256 pick(__m256 mask, __m256 yes, __m256 no) { return _mm256_blendv_ps(no, yes, mask); }
// std::min and std::max of the three as they pick: the first of the least
// (greatest), a later one only where it compares below (above).
inline __m256 lowest(const Rgb& x) { return _mm256_min_ps(x.c[2], _mm256_min_ps(x.c[1], x.c[0])); }
inline __m256 highest(const Rgb& x) { return _mm256_max_ps(x.c[2], _mm256_max_ps(x.c[1], x.c[0])); }

inline __m256 lum(const Rgb& x) {
    return _mm256_add_ps(
        _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.3f), x.c[0]), _mm256_mul_ps(_mm256_set1_ps(0.59f), x.c[1])),
        _mm256_mul_ps(_mm256_set1_ps(0.11f), x.c[2]));
}

inline void clipColor(Rgb& x) {
    const __m256 l = lum(x), n = lowest(x), m = highest(x);
    const __m256 below = _mm256_cmp_ps(n, _mm256_setzero_ps(), _CMP_LT_OQ);
    const __m256 above = _mm256_cmp_ps(m, _mm256_set1_ps(1), _CMP_GT_OQ);
    const bool anyBelow = _mm256_movemask_ps(below) != 0, anyAbove = _mm256_movemask_ps(above) != 0;
    for (__m256& c : x.c) {
        if (anyBelow)
            c = pick(below, _mm256_add_ps(l, _mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(c, l), l), _mm256_sub_ps(l, n))),
                     c);
        if (anyAbove)
            c = pick(
                above,
                _mm256_add_ps(l, _mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(c, l), _mm256_sub_ps(_mm256_set1_ps(1), l)),
                                               _mm256_sub_ps(m, l))),
                c);
    }
}

inline Rgb setLum(const Rgb& x, __m256 l) {
    const __m256 d = _mm256_sub_ps(l, lum(x));
    Rgb out;
    for (int i = 0; i < 3; ++i) out.c[i] = _mm256_add_ps(x.c[i], d);
    clipColor(out);
    return out;
}

inline __m256 sat(const Rgb& x) { return _mm256_sub_ps(highest(x), lowest(x)); }

// setSat: the first highest and the first lowest component as its scans
// find them, the other one scaled, the highest set to s.
inline Rgb setSat(const Rgb& x, __m256 s) {
    const __m256 one = _mm256_set1_ps(1), two = _mm256_set1_ps(2);
    __m256 top = x.c[0], bottom = x.c[0], mx = _mm256_setzero_ps(), mn = _mm256_setzero_ps();
    for (int i = 1; i < 3; ++i) {
        const __m256 index = i == 1 ? one : two;
        const __m256 higher = _mm256_cmp_ps(x.c[i], top, _CMP_GT_OQ), lower = _mm256_cmp_ps(x.c[i], bottom, _CMP_LT_OQ);
        top = pick(higher, x.c[i], top), mx = pick(higher, index, mx);
        bottom = pick(lower, x.c[i], bottom), mn = pick(lower, index, mn);
    }
    const __m256 mid = _mm256_sub_ps(_mm256_sub_ps(_mm256_set1_ps(3), mx), mn);
    const __m256 middle =
        pick(_mm256_cmp_ps(mid, one, _CMP_EQ_OQ), x.c[1], pick(_mm256_cmp_ps(mid, two, _CMP_EQ_OQ), x.c[2], x.c[0]));
    const __m256 scaled = _mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(middle, bottom), s), _mm256_sub_ps(top, bottom));
    const __m256 spread = _mm256_cmp_ps(mx, mn, _CMP_NEQ_OQ), zero = _mm256_setzero_ps();
    Rgb out;
    for (int i = 0; i < 3; ++i) {
        const __m256 index = _mm256_set1_ps(static_cast<float>(i));
        const __m256 value =
            pick(_mm256_cmp_ps(mx, index, _CMP_EQ_OQ), s, pick(_mm256_cmp_ps(mn, index, _CMP_EQ_OQ), zero, scaled));
        out.c[i] = _mm256_and_ps(spread, value);
    }
    return out;
}

struct Hue {
    static Rgb blend(const Rgb& cb, const Rgb& cs) { return setLum(setSat(cs, sat(cb)), lum(cb)); }
};
struct Saturation {
    static Rgb blend(const Rgb& cb, const Rgb& cs) { return setLum(setSat(cb, sat(cs)), lum(cb)); }
};
struct ColorMode {
    static Rgb blend(const Rgb& cb, const Rgb& cs) { return setLum(cs, lum(cb)); }
};
struct Luminosity {
    static Rgb blend(const Rgb& cb, const Rgb& cs) { return setLum(cb, lum(cs)); }
};

// The whole eights of `count` pixels, as blendPixel: an opaque pixel on an
// opaque one takes the mode's colour, any other the mode on the straight
// colours mixed in by the alphas. How many pixels it took.
template <class Mode>
int pixelEights(const float* s, const float* b, float* o, int count) {
    const __m256 one = _mm256_set1_ps(1);
    int i = 0;
    for (; i + 8 <= count; i += 8, s += 32, b += 32, o += 32) {
        const lanes::Eight source = lanes::transposed(s), backdrop = lanes::transposed(b);
        const __m256 opaque =
            _mm256_and_ps(_mm256_cmp_ps(source.alpha, one, _CMP_EQ_OQ), _mm256_cmp_ps(backdrop.alpha, one, _CMP_EQ_OQ));
        if (_mm256_movemask_ps(opaque) == 0xff) {
            const Rgb mixed =
                Mode::blend({{backdrop.red, backdrop.green, backdrop.blue}}, {{source.red, source.green, source.blue}});
            lanes::store(o, {mixed.c[0], mixed.c[1], mixed.c[2], one});
            continue;
        }
        // Out of an alpha of 1 a colour keeps its bits: the opaque pixels'
        // straight colours are their own.
        const __m256 ks = lanes::unpremultiplier(source.alpha), kb = lanes::unpremultiplier(backdrop.alpha);
        const Rgb mixed = Mode::blend(
            {{_mm256_mul_ps(backdrop.red, kb), _mm256_mul_ps(backdrop.green, kb), _mm256_mul_ps(backdrop.blue, kb)}},
            {{_mm256_mul_ps(source.red, ks), _mm256_mul_ps(source.green, ks), _mm256_mul_ps(source.blue, ks)}});
        const __m256 both = _mm256_mul_ps(source.alpha, backdrop.alpha);
        const __m256 notBackdrop = _mm256_sub_ps(one, backdrop.alpha), notSource = _mm256_sub_ps(one, source.alpha);
        const __m256 sc[3] = {source.red, source.green, source.blue},
                     bc[3] = {backdrop.red, backdrop.green, backdrop.blue};
        __m256 out[3];
        for (int c = 0; c < 3; ++c) {
            const __m256 laid =
                _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(sc[c], notBackdrop), _mm256_mul_ps(bc[c], notSource)),
                              _mm256_mul_ps(both, mixed.c[c]));
            out[c] = pick(opaque, mixed.c[c], laid);
        }
        const __m256 alpha = pick(opaque, one, _mm256_sub_ps(_mm256_add_ps(source.alpha, backdrop.alpha), both));
        lanes::store(o, {out[0], out[1], out[2], alpha});
    }
    return i;
}

}  // namespace eight

#pragma GCC pop_options
#endif

// --- The kernel --------------------------------------------------------------

// The eight-pixel form of a mode, where it has one.
template <class Mode>
struct EightOf {
    using type = void;
};
#if defined(__x86_64__) || defined(__i386__)
template <>
struct EightOf<Hue> {
    using type = eight::Hue;
};
template <>
struct EightOf<Saturation> {
    using type = eight::Saturation;
};
template <>
struct EightOf<ColorMode> {
    using type = eight::ColorMode;
};
template <>
struct EightOf<Luminosity> {
    using type = eight::Luminosity;
};
#endif

template <class Mode>
void blendPixel(const float* s, const float* b, float* o) {
    float as = s[3], ab = b[3];
    if (as == 1 && ab == 1) {  // opaque on opaque, as photographs are: premultiplied is straight
        Mode::blend(b, s, o);
        o[3] = 1;
        return;
    }
    float cs[4], cb[4], mixed[3];
    unpremultiply(s, cs);
    unpremultiply(b, cb);
    Mode::blend(cb, cs, mixed);
    float both = as * ab;
    for (int c = 0; c < 3; ++c) o[c] = s[c] * (1 - ab) + b[c] * (1 - as) + both * mixed[c];
    o[3] = as + ab - both;
}

template <class Mode>
void blendRow(const PixelRow& row) {
    const float* s = row.inputs[0];
    const float* b = row.inputs[1];
    float* o = row.output;
    int i = 0;
#if defined(__x86_64__) || defined(__i386__)
    // Eights in lanes where the mode has them; the rest pixel by pixel.
    using Eight = typename EightOf<Mode>::type;
    if constexpr (!std::is_void_v<Eight>) {
        if (lanes::hasEight()) i = eight::pixelEights<Eight>(s, b, o, row.count);
    }
#endif
    for (; i < row.count; ++i) blendPixel<Mode>(s + 4 * i, b + 4 * i, o + 4 * i);
}

// blendRow<Separable<F>> with each pixel's components in vector lanes.
template <class F>
void separablePixels(const float* s, const float* b, float* o, int count) {
    for (int i = 0; i < count; ++i, s += 4, b += 4, o += 4) {
        Float4 sv, bv;
        std::memcpy(&sv, s, sizeof sv);
        std::memcpy(&bv, b, sizeof bv);
        const float as = s[3], ab = b[3];
        if (as == 1 && ab == 1) {
            Float4 r = F::v(bv, sv);
            r[3] = 1;
            std::memcpy(o, &r, sizeof r);
            continue;
        }
        const float ks = as > 0 ? 1.0f / as : 0.0f, kb = ab > 0 ? 1.0f / ab : 0.0f;
        const Float4 mixed = F::v(bv * kb, sv * ks);
        const float both = as * ab;
        Float4 r = sv * (1 - ab) + bv * (1 - as) + both * mixed;
        r[3] = as + ab - both;
        std::memcpy(o, &r, sizeof r);
    }
}

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC push_options
#pragma GCC target("avx2")

// SoftLight::v on two pixels at once (a pixel a half of the register): the
// same operations in the same order, no fused ones.
inline __m256 softLightTwo(__m256 cb, __m256 cs) {
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1), two = _mm256_set1_ps(2);
    const __m256 darker = _mm256_sub_ps(
        cb, _mm256_mul_ps(_mm256_mul_ps(_mm256_sub_ps(one, _mm256_mul_ps(two, cs)), cb), _mm256_sub_ps(one, cb)));
    const __m256 curve = _mm256_mul_ps(
        _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(16), cb), _mm256_set1_ps(12)), cb),
                      _mm256_set1_ps(4)),
        cb);
    const __m256 root = _mm256_sqrt_ps(_mm256_blendv_ps(cb, zero, _mm256_cmp_ps(cb, zero, _CMP_LT_OQ)));
    const __m256 d = _mm256_blendv_ps(root, curve, _mm256_cmp_ps(cb, _mm256_set1_ps(0.25f), _CMP_LE_OQ));
    const __m256 lighter =
        _mm256_add_ps(cb, _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(two, cs), one), _mm256_sub_ps(d, cb)));
    return _mm256_blendv_ps(lighter, darker, _mm256_cmp_ps(cs, _mm256_set1_ps(0.5f), _CMP_LE_OQ));
}

// A mode on two opaque pixels, a pixel a half of the register: its v on two
// pixels' eight components, or soft light's own form.
template <class F>
inline __m256 twoPixels(__m256 cb, __m256 cs) {
    if constexpr (std::is_same_v<F, SoftLight>) return softLightTwo(cb, cs);
    else return reinterpret_cast<__m256>(F::v(reinterpret_cast<Float8>(cb), reinterpret_cast<Float8>(cs)));
}

// Two opaque pixels on two opaque ones at a time, others as separablePixels.
template <class F>
void separableRowTwoByTwo(const float* s, const float* b, float* o, int count) {
    const __m256 one = _mm256_set1_ps(1);
    int i = 0;
    for (; i + 2 <= count; i += 2, s += 8, b += 8, o += 8) {
        const __m256 sv = _mm256_loadu_ps(s), bv = _mm256_loadu_ps(b);
        const int opaque =
            _mm256_movemask_ps(_mm256_and_ps(_mm256_cmp_ps(sv, one, _CMP_EQ_OQ), _mm256_cmp_ps(bv, one, _CMP_EQ_OQ)));
        if ((opaque & 0x88) == 0x88) _mm256_storeu_ps(o, _mm256_blend_ps(twoPixels<F>(bv, sv), one, 0x88));
        else separablePixels<F>(s, b, o, 2);
    }
    separablePixels<F>(s, b, o, count - i);
}

#pragma GCC pop_options
#endif

template <class F>
void separableRow(const PixelRow& row) {
#if defined(__x86_64__) || defined(__i386__)
    if (lanes::hasEight()) return separableRowTwoByTwo<F>(row.inputs[0], row.inputs[1], row.output, row.count);
#endif
    separablePixels<F>(row.inputs[0], row.inputs[1], row.output, row.count);
}

template <void (*Row)(const PixelRow&)>
FilterDeclaration blendMode(std::string name, std::string description) {
    return {std::move(name),
            std::move(description),
            {imageParameter("inputImage", "The source, laid on top."),
             imageParameter("inputBackgroundImage", "The backdrop.", false)},
            ExtentRule::Union,
            [](const Filter& f) -> std::optional<Image> {
                Image source = *f.image("inputImage");
                auto backdrop = f.image("inputBackgroundImage");
                if (!backdrop) return source;
                return pointKernel({source, *backdrop}, source.extent().unionWith(backdrop->extent()), Row);
            }};
}

}  // namespace

void declareBlendFilters(FilterList& list) {
    list.push_back(blendMode<separableRow<Multiply>>("CIMultiplyBlendMode", "Backdrop times source."));
    list.push_back(blendMode<separableRow<Screen>>("CIScreenBlendMode", "Inverse of the product of the inverses."));
    list.push_back(blendMode<separableRow<Overlay>>("CIOverlayBlendMode", "Multiply or screen by the backdrop."));
    list.push_back(
        blendMode<separableRow<SoftLight>>("CISoftLightBlendMode", "Darken or lighten by the source, softly."));
    list.push_back(blendMode<separableRow<HardLight>>("CIHardLightBlendMode", "Multiply or screen by the source."));
    list.push_back(
        blendMode<separableRow<ColorDodge>>("CIColorDodgeBlendMode", "Brightens the backdrop by the source."));
    list.push_back(blendMode<separableRow<ColorBurn>>("CIColorBurnBlendMode", "Darkens the backdrop by the source."));
    list.push_back(blendMode<separableRow<Darken>>("CIDarkenBlendMode", "The darker of the two."));
    list.push_back(blendMode<separableRow<Lighten>>("CILightenBlendMode", "The lighter of the two."));
    list.push_back(blendMode<separableRow<Difference>>("CIDifferenceBlendMode", "The absolute difference."));
    list.push_back(blendMode<separableRow<Exclusion>>("CIExclusionBlendMode", "Difference with lower contrast."));
    list.push_back(blendMode<separableRow<LinearBurn>>("CILinearBurnBlendMode", "Sum less one."));
    list.push_back(blendMode<separableRow<LinearDodge>>("CILinearDodgeBlendMode", "Sum."));
    list.push_back(blendMode<separableRow<Subtract>>("CISubtractBlendMode", "Backdrop minus source."));
    list.push_back(blendMode<separableRow<PinLight>>("CIPinLightBlendMode", "Darken or lighten by the source, hard."));
    list.push_back(blendMode<blendRow<Hue>>("CIHueBlendMode", "Source hue, backdrop saturation and luminosity."));
    list.push_back(
        blendMode<blendRow<Saturation>>("CISaturationBlendMode", "Source saturation, backdrop hue and luminosity."));
    list.push_back(
        blendMode<blendRow<ColorMode>>("CIColorBlendMode", "Source hue and saturation, backdrop luminosity."));
    list.push_back(
        blendMode<blendRow<Luminosity>>("CILuminosityBlendMode", "Source luminosity, backdrop hue and saturation."));
}

namespace blendrows {

namespace {

template <class F>
constexpr std::pair<void (*)(const PixelRow&), void (*)(const PixelRow&)> rows() {
    return {blendRow<ci::Separable<F>>, separableRow<F>};
}

std::pair<void (*)(const PixelRow&), void (*)(const PixelRow&)> rowsOf(Separable mode) {
    switch (mode) {
    case Separable::multiply: return rows<Multiply>();
    case Separable::screen: return rows<Screen>();
    case Separable::overlay: return rows<Overlay>();
    case Separable::softLight: return rows<SoftLight>();
    case Separable::hardLight: return rows<HardLight>();
    case Separable::colorDodge: return rows<ColorDodge>();
    case Separable::colorBurn: return rows<ColorBurn>();
    case Separable::darken: return rows<Darken>();
    case Separable::lighten: return rows<Lighten>();
    case Separable::difference: return rows<Difference>();
    case Separable::exclusion: return rows<Exclusion>();
    case Separable::linearBurn: return rows<LinearBurn>();
    case Separable::linearDodge: return rows<LinearDodge>();
    case Separable::subtract: return rows<Subtract>();
    case Separable::pinLight: return rows<PinLight>();
    }
    return rows<Multiply>();
}

template <class Mode>
void pixelByPixel(const PixelRow& row) {
    for (int i = 0; i < row.count; ++i)
        blendPixel<Mode>(row.inputs[0] + 4 * i, row.inputs[1] + 4 * i, row.output + 4 * i);
}

template <class Mode>
constexpr std::pair<void (*)(const PixelRow&), void (*)(const PixelRow&)> nonSeparableRows() {
    return {pixelByPixel<Mode>, blendRow<Mode>};
}

std::pair<void (*)(const PixelRow&), void (*)(const PixelRow&)> rowsOf(NonSeparable mode) {
    switch (mode) {
    case NonSeparable::hue: return nonSeparableRows<Hue>();
    case NonSeparable::saturation: return nonSeparableRows<Saturation>();
    case NonSeparable::color: return nonSeparableRows<ColorMode>();
    case NonSeparable::luminosity: return nonSeparableRows<Luminosity>();
    }
    return nonSeparableRows<Hue>();
}

}  // namespace

void plainRow(Separable mode, const PixelRow& row) { rowsOf(mode).first(row); }
void vectorRow(Separable mode, const PixelRow& row) { rowsOf(mode).second(row); }
void plainRow(NonSeparable mode, const PixelRow& row) { rowsOf(mode).first(row); }
void vectorRow(NonSeparable mode, const PixelRow& row) { rowsOf(mode).second(row); }

}  // namespace blendrows

}  // namespace ci
