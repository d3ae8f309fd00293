#include "platform/coreimage/filters/ColorCube.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CI_COLOR_CUBE_AVX512 1
#endif

#include "platform/coreimage/ColorMath.h"
#include "platform/image/SchedulingPolicy.h"
#include "platform/image/Workers.h"

namespace ci::colorcube {

Cube::Cube(int side, const void* data) : dimension(side) {
    const std::ptrdiff_t d = side, padded = d + 1;
    rowStride = padded;
    planeStride = padded * padded;
    entries.resize(static_cast<std::size_t>(padded * padded * padded));
    auto plane = [&](int b, int) {
        for (std::ptrdiff_t g = 0; g < padded; ++g)
            for (std::ptrdiff_t r = 0; r < padded; ++r) {
                const std::ptrdiff_t from = std::min(r, d - 1) +
                                            d * (std::min(g, d - 1) + d * std::min<std::ptrdiff_t>(b, d - 1));
                std::memcpy(&entries[static_cast<std::size_t>(r + g * rowStride + b * planeStride)],
                            static_cast<const char*>(data) + from * sizeof(Float4), sizeof(Float4));
            }
    };
    // A large table (64 a side: 4 MB) is copied, and its fresh pages faulted
    // in, a plane a task on the workers rather than on the calling thread
    // while they wait for the tiles.
    if (static_cast<long>(entries.size()) >= img::policy::kPixelsWorthAThread) {
        img::inParallel(static_cast<int>(padded), plane);
    } else {
        for (int b = 0; b < padded; ++b) plane(b, 0);
    }
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            byteAxes[c][static_cast<std::size_t>(v)] = axis(c, byteToLinear(static_cast<std::uint8_t>(v)));
}

Cube::Axis Cube::axis(int component, float straight) const {
    const int last = dimension - 1;
    const std::ptrdiff_t stride = component == 0 ? 1 : component == 1 ? rowStride : planeStride;
    const float v = std::clamp(fastLinearToSRGB(straight), 0.0f, 1.0f) * static_cast<float>(last);
    const int lo = std::min(static_cast<int>(v), last);
    return {lo * stride, lo < last ? stride : 0, v - static_cast<float>(lo)};
}

Float4 Cube::mix(const Axis& r, const Axis& g, const Axis& b) const {
    const std::ptrdiff_t dr = r.upper, dg = g.upper, db = b.upper;
    const Float4* at = &entries[static_cast<std::size_t>(r.lower + g.lower + b.lower)];
    const Float4 p0 = {r.place, r.place, r.place, r.place}, p1 = {g.place, g.place, g.place, g.place},
                 p2 = {b.place, b.place, b.place, b.place};
    const Float4 c00 = at[0] + p0 * (at[dr] - at[0]);
    const Float4 c10 = at[dg] + p0 * (at[dg + dr] - at[dg]);
    const Float4 c01 = at[db] + p0 * (at[db + dr] - at[db]);
    const Float4 c11 = at[db + dg] + p0 * (at[db + dg + dr] - at[db + dg]);
    const Float4 c0 = c00 + p1 * (c10 - c00), c1 = c01 + p1 * (c11 - c01);
    return c0 + p2 * (c1 - c0);
}

Float4 Cube::lookUp(const float* straight) const {
    return mix(axis(0, straight[0]), axis(1, straight[1]), axis(2, straight[2]));
}

namespace {

// Pixel by pixel: the reference for the other forms. Where each component's
// cell and place in it come from is worked out once per byte: opaque pixels
// read from a bitmap take them from there, others compute them (the same
// values).
void rowPlain(const Cube& cube, const float* p, float* o, int count) {
    for (int i = 0; i < count; ++i, p += 4, o += 4) {
        if (p[3] == 0) {  // transparent stays transparent, whatever the table holds at black
            o[0] = o[1] = o[2] = o[3] = 0;
            continue;
        }
        Float4 e;
        float a;
        const int r = p[3] == 1 ? decodedByte(p[0]) : -1, g = r >= 0 ? decodedByte(p[1]) : -1,
                  b = g >= 0 ? decodedByte(p[2]) : -1;
        if (b >= 0) {
            e = cube.mix(cube.byteAxes[0][static_cast<std::size_t>(r)], cube.byteAxes[1][static_cast<std::size_t>(g)],
                         cube.byteAxes[2][static_cast<std::size_t>(b)]);
            a = e[3];
        } else {
            float c[4];
            unpremultiply(p, c);
            e = cube.lookUp(c);
            a = e[3] * c[3];
        }
        if (e[3] == 1 && a == 1) {  // an opaque entry for an opaque pixel: nothing to divide
            o[0] = fastSRGBToLinear(e[0]);
            o[1] = fastSRGBToLinear(e[1]);
            o[2] = fastSRGBToLinear(e[2]);
            o[3] = 1;
            continue;
        }
        const float k = e[3] > 0 ? 1.0f / e[3] : 0.0f;
        o[0] = fastSRGBToLinear(e[0] * k) * a;
        o[1] = fastSRGBToLinear(e[1] * k) * a;
        o[2] = fastSRGBToLinear(e[2] * k) * a;
        o[3] = a;
    }
}

#ifdef CI_COLOR_CUBE_AVX512
// The transfer curves' table lookups of the vector form: each step's value
// and the next, one 64-bit read a step, as loads of their own (faster here
// than the vector units' gathers).
void readSteps(const float* table, const std::int32_t* steps, std::uint64_t* pairs, int count) {
    for (int j = 0; j < count; ++j) std::memcpy(&pairs[j], table + steps[j], sizeof pairs[j]);
}

// Sixteen pixels at once with AVX-512, without the plain form's shortcuts,
// which give the same values: an opaque pixel's unpremultiplied colour is its
// own (times 1), so computing its cells gives what its bytes' table holds, and
// an opaque entry for an opaque pixel divides by 1 and multiplies by 1. The
// components are apart (pixels in order in the lanes) for the curves, and
// together (a pixel a quarter of the register) for the mix of the corners,
// which are plain loads. No contraction: a product and a sum stay two
// roundings, as in the plain form.
#pragma GCC push_options
#pragma GCC target("avx512f")
#pragma GCC optimize("fp-contract=off")
// The intrinsics' headers leave lanes undefined on purpose, which these warn of.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

struct Planes {
    __m512 red, green, blue, alpha;
};

alignas(64) constexpr std::int32_t kApart[4][16] = {
    {0, 4, 8, 12, 16, 20, 24, 28, 1, 5, 9, 13, 17, 21, 25, 29},       // red | green of eight
    {2, 6, 10, 14, 18, 22, 26, 30, 3, 7, 11, 15, 19, 23, 27, 31},     // blue | alpha of eight
    {0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23},         // the first halves of two
    {8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31}};  // the second halves
// Back together: pixels 0 ... 3 and 4 ... 7 of red | green and blue | alpha of eight.
alignas(64) constexpr std::int32_t kTogether[2][16] = {{0, 8, 16, 24, 1, 9, 17, 25, 2, 10, 18, 26, 3, 11, 19, 27},
                                                       {4, 12, 20, 28, 5, 13, 21, 29, 6, 14, 22, 30, 7, 15, 23, 31}};
// The even and the odd floats of two registers.
alignas(64) constexpr std::int32_t kEvenOdd[2][16] = {{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30},
                                                      {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31}};

inline __m512i indices(const std::int32_t (&v)[16]) { return _mm512_load_si512(v); }

inline Planes apart(const __m512 q0, const __m512 q1, const __m512 q2, const __m512 q3) {
    const __m512i redGreen = indices(kApart[0]), blueAlpha = indices(kApart[1]);
    const __m512i firstHalves = indices(kApart[2]), secondHalves = indices(kApart[3]);
    const __m512 rg01 = _mm512_permutex2var_ps(q0, redGreen, q1), ba01 = _mm512_permutex2var_ps(q0, blueAlpha, q1);
    const __m512 rg23 = _mm512_permutex2var_ps(q2, redGreen, q3), ba23 = _mm512_permutex2var_ps(q2, blueAlpha, q3);
    return {_mm512_permutex2var_ps(rg01, firstHalves, rg23), _mm512_permutex2var_ps(rg01, secondHalves, rg23),
            _mm512_permutex2var_ps(ba01, firstHalves, ba23), _mm512_permutex2var_ps(ba01, secondHalves, ba23)};
}

inline Planes apartAt(const float* p) {
    return apart(_mm512_loadu_ps(p), _mm512_loadu_ps(p + 16), _mm512_loadu_ps(p + 32), _mm512_loadu_ps(p + 48));
}

inline void storeTogether(float* o, const Planes& e) {
    const __m512i firstHalves = indices(kApart[2]), secondHalves = indices(kApart[3]);
    const __m512i low = indices(kTogether[0]), high = indices(kTogether[1]);
    const __m512 rg01 = _mm512_permutex2var_ps(e.red, firstHalves, e.green);
    const __m512 rg23 = _mm512_permutex2var_ps(e.red, secondHalves, e.green);
    const __m512 ba01 = _mm512_permutex2var_ps(e.blue, firstHalves, e.alpha);
    const __m512 ba23 = _mm512_permutex2var_ps(e.blue, secondHalves, e.alpha);
    _mm512_storeu_ps(o, _mm512_permutex2var_ps(rg01, low, ba01));
    _mm512_storeu_ps(o + 16, _mm512_permutex2var_ps(rg01, high, ba01));
    _mm512_storeu_ps(o + 32, _mm512_permutex2var_ps(rg23, low, ba23));
    _mm512_storeu_ps(o + 48, _mm512_permutex2var_ps(rg23, high, ba23));
}

// A row goes through in passes over a stretch of it, each with short chains
// of work from one group of pixels to the next (so that the processor
// overlaps the groups' reads): the steps of the encoding curve for sixteen
// pixels at a time, its table read, the cells and places; the mix of the
// corners four at a time; then the same three for the curve back.
constexpr int kStretch = 128;

struct Stretch {
    // Per pixel: the places along red, green and blue, and its cell's lower
    // entry (the bits of an int).
    alignas(64) float placed[4 * kStretch];
    alignas(64) float alpha[kStretch];  // the pixel's
    alignas(64) float shown[kStretch];  // the result's
    // A curve's steps, the places within them and the table's values at
    // either end, per group: red, green and blue of sixteen pixels.
    alignas(64) std::int32_t steps[3 * kStretch];
    alignas(64) float within[3 * kStretch];
    alignas(64) std::uint64_t pairs[3 * kStretch];
    // Groups of sixteen that are all transparent, with nothing to look up.
    bool clear[kStretch / 16];
};

// As detail::lookUp in every lane, first the step and the place within it
// (clamped to 0 ... 1 and NaN to 0, by max and min, which give their second
// operand unless the first is past it) ...
inline void stepsOf(__m512 v, std::int32_t* steps, float* within) {
    v = _mm512_max_ps(v, _mm512_setzero_ps());
    v = _mm512_min_ps(v, _mm512_set1_ps(1));
    const __m512 x = _mm512_mul_ps(v, _mm512_set1_ps(static_cast<float>(detail::kTransferSteps)));
    const __m512i step = _mm512_cvttps_epi32(x);
    _mm512_store_si512(steps, step);
    _mm512_store_ps(within, _mm512_sub_ps(x, _mm512_cvtepi32_ps(step)));
}

// ... then, with the table read, the values either side mixed.
inline __m512 curveAt(const std::uint64_t* pairs, const float* within) {
    const __m512 pairs0 = _mm512_load_ps(reinterpret_cast<const float*>(pairs));
    const __m512 pairs1 = _mm512_load_ps(reinterpret_cast<const float*>(pairs + 8));
    const __m512 at = _mm512_permutex2var_ps(pairs0, indices(kEvenOdd[0]), pairs1);
    const __m512 next = _mm512_permutex2var_ps(pairs0, indices(kEvenOdd[1]), pairs1);
    return _mm512_add_ps(at, _mm512_mul_ps(_mm512_load_ps(within), _mm512_sub_ps(next, at)));
}

inline void readGroupSteps(const detail::TransferTable& table, Stretch& s, int count) {
    for (int i = 0; i < count; i += 16)
        if (!s.clear[i / 16]) readSteps(table.data(), s.steps + 3 * i, s.pairs + 3 * i, 48);
}

// The unpremultiplied colour's steps; false, with nothing worked out, for
// sixteen transparent pixels.
inline bool encodingSteps(const float* p, Stretch& s, int i) {
    const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1);
    const __m512 q0 = _mm512_loadu_ps(p), q1 = _mm512_loadu_ps(p + 16);
    const __m512 q2 = _mm512_loadu_ps(p + 32), q3 = _mm512_loadu_ps(p + 48);
    constexpr __mmask16 kAlphas = 0x8888;
    if ((_mm512_mask_cmp_ps_mask(kAlphas, q0, zero, _CMP_EQ_OQ) &
         _mm512_mask_cmp_ps_mask(kAlphas, q1, zero, _CMP_EQ_OQ) &
         _mm512_mask_cmp_ps_mask(kAlphas, q2, zero, _CMP_EQ_OQ) &
         _mm512_mask_cmp_ps_mask(kAlphas, q3, zero, _CMP_EQ_OQ)) == kAlphas)
        return false;
    const Planes in = apart(q0, q1, q2, q3);
    // As unpremultiply.
    const __m512 k = _mm512_maskz_div_ps(_mm512_cmp_ps_mask(in.alpha, zero, _CMP_GT_OQ), one, in.alpha);
    stepsOf(_mm512_mul_ps(in.red, k), s.steps + 3 * i, s.within + 3 * i);
    stepsOf(_mm512_mul_ps(in.green, k), s.steps + 3 * i + 16, s.within + 3 * i + 16);
    stepsOf(_mm512_mul_ps(in.blue, k), s.steps + 3 * i + 32, s.within + 3 * i + 32);
    _mm512_store_ps(s.alpha + i, in.alpha);
    return true;
}

// As Cube::axis, from the encoded component: the cell (its lower entry's
// number along the side) and the place in it.
inline __m512 axisOf(__m512 v, __m512 last, __m512i lastCell, __m512i& cell) {
    const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1);
    v = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(v, zero, _CMP_LT_OQ), v, zero);
    v = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(one, v, _CMP_LT_OQ), v, one);
    v = _mm512_mul_ps(v, last);
    cell = _mm512_min_epi32(_mm512_cvttps_epi32(v), lastCell);
    return _mm512_sub_ps(v, _mm512_cvtepi32_ps(cell));
}

inline void placeSixteen(const Cube& cube, Stretch& s, int i) {
    const __m512 last = _mm512_set1_ps(static_cast<float>(cube.dimension - 1));
    const __m512i lastCell = _mm512_set1_epi32(cube.dimension - 1);
    const std::uint64_t* pairs = s.pairs + 3 * i;
    const float* within = s.within + 3 * i;
    __m512i r, g, b;
    const __m512 p0 = axisOf(curveAt(pairs, within), last, lastCell, r);
    const __m512 p1 = axisOf(curveAt(pairs + 16, within + 16), last, lastCell, g);
    const __m512 p2 = axisOf(curveAt(pairs + 32, within + 32), last, lastCell, b);
    const __m512i cell = _mm512_add_epi32(
        _mm512_add_epi32(r, _mm512_mullo_epi32(g, _mm512_set1_epi32(static_cast<int>(cube.rowStride)))),
        _mm512_mullo_epi32(b, _mm512_set1_epi32(static_cast<int>(cube.planeStride))));
    storeTogether(s.placed + 4 * i, {p0, p1, p2, _mm512_castsi512_ps(cell)});
}

inline __m512 lerp(__m512 a, __m512 b, __m512 place) {
    return _mm512_add_ps(a, _mm512_mul_ps(place, _mm512_sub_ps(b, a)));
}

inline __m256d pairAt(const float* entries, std::int32_t cell, std::ptrdiff_t corner) {
    return _mm256_loadu_pd(reinterpret_cast<const double*>(entries + 4 * (cell + corner)));
}

// Two corners along red of four pixels, each pair one read: the lower
// corners and the upper ones.
inline void pairsOf(const float* entries, const std::int32_t* cells, std::ptrdiff_t corner, __m512& lower,
                    __m512& upper) {
    const __m512d z01 = _mm512_insertf64x4(_mm512_castpd256_pd512(pairAt(entries, cells[0], corner)),
                                           pairAt(entries, cells[4], corner), 1);
    const __m512d z23 = _mm512_insertf64x4(_mm512_castpd256_pd512(pairAt(entries, cells[8], corner)),
                                           pairAt(entries, cells[12], corner), 1);
    lower = _mm512_castpd_ps(_mm512_shuffle_f64x2(z01, z23, _MM_SHUFFLE(2, 0, 2, 0)));
    upper = _mm512_castpd_ps(_mm512_shuffle_f64x2(z01, z23, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Four pixels' mixed entries (each a quarter of the register) to o.
inline void mixFour(const Cube& cube, const float* placed, float* o) {
    const float* entries = reinterpret_cast<const float*>(cube.entries.data());
    const std::ptrdiff_t dg = cube.rowStride, db = cube.planeStride;
    const __m512 places = _mm512_load_ps(placed);
    const __m512 q0 = _mm512_permute_ps(places, 0x00), q1 = _mm512_permute_ps(places, 0x55),
                 q2 = _mm512_permute_ps(places, 0xaa);
    const std::int32_t* cells = reinterpret_cast<const std::int32_t*>(placed) + 3;
    __m512 l, u;
    pairsOf(entries, cells, 0, l, u);
    const __m512 c00 = lerp(l, u, q0);
    pairsOf(entries, cells, dg, l, u);
    const __m512 c10 = lerp(l, u, q0);
    pairsOf(entries, cells, db, l, u);
    const __m512 c01 = lerp(l, u, q0);
    pairsOf(entries, cells, db + dg, l, u);
    const __m512 c11 = lerp(l, u, q0);
    _mm512_storeu_ps(o, lerp(lerp(c00, c10, q1), lerp(c01, c11, q1), q2));
}

// Sixteen mixed entries at o: the result's alpha and the steps of its
// straight colour on the curve back.
inline void decodingSteps(const float* o, Stretch& s, int i) {
    const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1);
    const Planes e = apartAt(o);
    _mm512_store_ps(s.shown + i, _mm512_mul_ps(e.alpha, _mm512_load_ps(s.alpha + i)));
    const __m512 k = _mm512_maskz_div_ps(_mm512_cmp_ps_mask(e.alpha, zero, _CMP_GT_OQ), one, e.alpha);
    stepsOf(_mm512_mul_ps(e.red, k), s.steps + 3 * i, s.within + 3 * i);
    stepsOf(_mm512_mul_ps(e.green, k), s.steps + 3 * i + 16, s.within + 3 * i + 16);
    stepsOf(_mm512_mul_ps(e.blue, k), s.steps + 3 * i + 32, s.within + 3 * i + 32);
}

inline void decodeSixteen(float* o, const Stretch& s, int i) {
    const __m512 a = _mm512_load_ps(s.shown + i);
    // Transparent pixels stay transparent, whatever the table holds at black.
    const __mmask16 shown =
        static_cast<__mmask16>(~_mm512_cmp_ps_mask(_mm512_load_ps(s.alpha + i), _mm512_setzero_ps(), _CMP_EQ_OQ));
    const std::uint64_t* pairs = s.pairs + 3 * i;
    const float* within = s.within + 3 * i;
    storeTogether(o, {_mm512_maskz_mul_ps(shown, curveAt(pairs, within), a),
                      _mm512_maskz_mul_ps(shown, curveAt(pairs + 16, within + 16), a),
                      _mm512_maskz_mul_ps(shown, curveAt(pairs + 32, within + 32), a), _mm512_maskz_mov_ps(shown, a)});
}

// Whole groups of sixteen.
__attribute__((flatten)) void stretchSixteen(const Cube& cube, const float* p, float* o, int count, Stretch& s) {
    for (int i = 0; i < count; i += 16) s.clear[i / 16] = !encodingSteps(p + 4 * i, s, i);
    readGroupSteps(detail::transferTables.toSRGB, s, count);
    for (int i = 0; i < count; i += 16)
        if (!s.clear[i / 16]) placeSixteen(cube, s, i);
    for (int i = 0; i < count; i += 16)
        if (!s.clear[i / 16])
            for (int j = i; j < i + 16; j += 4) mixFour(cube, s.placed + 4 * j, o + 4 * j);
    for (int i = 0; i < count; i += 16)
        if (!s.clear[i / 16]) decodingSteps(o + 4 * i, s, i);
    readGroupSteps(detail::transferTables.toLinear, s, count);
    for (int i = 0; i < count; i += 16) {
        if (!s.clear[i / 16]) {
            decodeSixteen(o + 4 * i, s, i);
            continue;
        }
        for (int j = 0; j < 4; ++j) _mm512_storeu_ps(o + 4 * i + 16 * j, _mm512_setzero_ps());
    }
}

void rowSixteen(const Cube& cube, const float* p, float* o, int count) {
    Stretch s;
    const int whole = count & ~15;
    for (int i = 0; i < whole; i += kStretch)
        stretchSixteen(cube, p + 4 * i, o + 4 * i, std::min(kStretch, whole - i), s);
    if (whole == count) return;
    // The rest through the same lanes, the missing pixels clear.
    alignas(64) float in[64] = {}, out[64];
    const std::size_t rest = static_cast<std::size_t>(count - whole) * 4;
    std::memcpy(in, p + 4 * whole, rest * sizeof(float));
    stretchSixteen(cube, in, out, 16, s);
    std::memcpy(o + 4 * whole, out, rest * sizeof(float));
}

#pragma GCC diagnostic pop
#pragma GCC pop_options

bool hasAVX512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f");
}
#endif

const CubeRowForm kPlain{"plain", rowPlain};
#ifdef CI_COLOR_CUBE_AVX512
const CubeRowForm kSixteen{"AVX-512", rowSixteen};
#endif

const CubeRowForm& chosen() {
#ifdef CI_COLOR_CUBE_AVX512
    static const CubeRowForm& form = hasAVX512() ? kSixteen : kPlain;
    return form;
#else
    return kPlain;
#endif
}

}  // namespace

void cubeRow(const Cube& cube, const float* p, float* o, int count) { chosen().row(cube, p, o, count); }

std::vector<CubeRowForm> cubeRowForms() {
    std::vector<CubeRowForm> forms{kPlain};
#ifdef CI_COLOR_CUBE_AVX512
    if (hasAVX512()) forms.push_back(kSixteen);
#endif
    return forms;
}

}  // namespace ci::colorcube
