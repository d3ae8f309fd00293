#pragma once
// Eight pixels of four floats, one AVX2 register a component, for the vector
// forms of the row kernels (chosen at run time: this code is built for AVX2
// whatever the build's target). Lanes hold pixels 0 2 4 6 | 1 3 5 7.

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "platform/coreimage/ColorMath.h"

#pragma GCC push_options
#pragma GCC target("avx2")

namespace ci::lanes {

struct Eight {
    __m256 red, green, blue, alpha;
};

inline Eight transposed(const float* p) {
    const __m256 q0 = _mm256_loadu_ps(p), q1 = _mm256_loadu_ps(p + 8);
    const __m256 q2 = _mm256_loadu_ps(p + 16), q3 = _mm256_loadu_ps(p + 24);
    const __m256 t0 = _mm256_unpacklo_ps(q0, q1), t1 = _mm256_unpackhi_ps(q0, q1);
    const __m256 t2 = _mm256_unpacklo_ps(q2, q3), t3 = _mm256_unpackhi_ps(q2, q3);
    return {_mm256_shuffle_ps(t0, t2, 0x44), _mm256_shuffle_ps(t0, t2, 0xee), _mm256_shuffle_ps(t1, t3, 0x44),
            _mm256_shuffle_ps(t1, t3, 0xee)};
}

// Back to pixels: r0 g0 r2 g2 | r1 g1 r3 g3 and so on, then pixels 0 | 1,
// 2 | 3, 4 | 5 and 6 | 7.
inline void store(float* o, const Eight& e) {
    const __m256 t0 = _mm256_unpacklo_ps(e.red, e.green), t1 = _mm256_unpackhi_ps(e.red, e.green);
    const __m256 t2 = _mm256_unpacklo_ps(e.blue, e.alpha), t3 = _mm256_unpackhi_ps(e.blue, e.alpha);
    _mm256_storeu_ps(o, _mm256_shuffle_ps(t0, t2, 0x44));
    _mm256_storeu_ps(o + 8, _mm256_shuffle_ps(t0, t2, 0xee));
    _mm256_storeu_ps(o + 16, _mm256_shuffle_ps(t1, t3, 0x44));
    _mm256_storeu_ps(o + 24, _mm256_shuffle_ps(t1, t3, 0xee));
}

// 1 / alpha where alpha is above 0, else 0 (NaN included): each pixel
// taken out of its alpha, for an opaque one a product by 1 (the same bits
// as none).
inline __m256 unpremultiplier(__m256 alpha) {
    const __m256 zero = _mm256_setzero_ps();
    return _mm256_blendv_ps(zero, _mm256_div_ps(_mm256_set1_ps(1), alpha), _mm256_cmp_ps(alpha, zero, _CMP_GT_OQ));
}

// The whole eights of `count` pixels: each pixel's straight colour (out of
// its alpha) through change(red, green, blue), which edits the registers,
// and back into the alpha. How many pixels it took.
template <class Change>
int straightEights(const float* in, float* out, int count, const Change& change) {
    int i = 0;
    for (; i + 8 <= count; i += 8, in += 32, out += 32) {
        Eight p = transposed(in);
        const __m256 k = unpremultiplier(p.alpha);
        p.red = _mm256_mul_ps(p.red, k), p.green = _mm256_mul_ps(p.green, k), p.blue = _mm256_mul_ps(p.blue, k);
        change(p.red, p.green, p.blue);
        p.red = _mm256_mul_ps(p.red, p.alpha), p.green = _mm256_mul_ps(p.green, p.alpha);
        p.blue = _mm256_mul_ps(p.blue, p.alpha);
        store(out, p);
    }
    return i;
}

// A table's values at eight steps and the steps after them: each pair one
// load of 64 bits (gathers are slower here than loads one by one).
inline void pairsAt(const float* table, __m256i i, __m256& low, __m256& high) {
    alignas(32) int at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), i);
    auto two = [table, &at](int a, int b) {
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + at[a])),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + at[b])));
    };
    const __m256 first = _mm256_castsi256_ps(_mm256_set_m128i(two(2, 3), two(0, 1)));
    const __m256 second = _mm256_castsi256_ps(_mm256_set_m128i(two(6, 7), two(4, 5)));
    // Steps 0 1 4 5 | 2 3 6 7, then in order.
    low = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(first, second, 0x88)), 0xd8));
    high = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(first, second, 0xdd)), 0xd8));
}

// detail::lookUp(): below 0 (and NaN) is 0, above 1 is 1.
inline __m256 lookUp8(const detail::TransferTable& table, __m256 v) {
    v = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(1));
    const __m256 x = _mm256_mul_ps(v, _mm256_set1_ps(static_cast<float>(detail::kTransferSteps)));
    const __m256i i = _mm256_cvttps_epi32(x);
    const __m256 f = _mm256_sub_ps(x, _mm256_cvtepi32_ps(i));
    __m256 low, high;
    pairsAt(table.data(), i, low, high);
    return _mm256_add_ps(low, _mm256_mul_ps(f, _mm256_sub_ps(high, low)));
}

}  // namespace ci::lanes

#pragma GCC pop_options

namespace ci::lanes {

// Whether the forms above may run here.
inline bool processorHasAVX2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
// The same, asked once.
inline bool hasEight() {
    static const bool has = processorHasAVX2();
    return has;
}

}  // namespace ci::lanes
#endif
