#pragma once
// Luma.h's pixel changes for eight pixels at once (AVX2, chosen at run time
// by the rows that use them): the same operations in the same order, no
// fused ones, so the pixels are the plain forms', bit for bit.

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "platform/coreimage/EightPixels.h"

#pragma GCC push_options
#pragma GCC target("avx2")

namespace ci::designed::lumalanes {

// Eight values a row stores in order into the order of lanes::transposed
// (pixels 0 2 4 6 | 1 3 5 7), and back.
inline __m256 inLaneOrder(__m256 v) { return _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)); }
inline __m256 inRowOrder(__m256 v) { return _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)); }

// straightLuma() of eight pixels, in their lanes.
inline __m256 straightLumas(const lanes::Eight& p) {
    const __m256 zero = _mm256_setzero_ps();
    const __m256 y = _mm256_add_ps(
        _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.2126f), p.red), _mm256_mul_ps(_mm256_set1_ps(0.7152f), p.green)),
        _mm256_mul_ps(_mm256_set1_ps(0.0722f), p.blue));
    return _mm256_blendv_ps(zero, _mm256_div_ps(y, p.alpha), _mm256_cmp_ps(p.alpha, zero, _CMP_GT_OQ));
}

// withLuma(p, y, target, out) on eight pixels in place: `own` their straight
// lumas, `target` the lumas they take.
inline void withLumas(lanes::Eight& p, __m256 own, __m256 target) {
    const __m256 zero = _mm256_setzero_ps(), most = _mm256_set1_ps(4);
    const __m256 ratio = _mm256_div_ps(target, own);
    // std::min(ratio, 4): a NaN ratio stays.
    const __m256 capped = _mm256_blendv_ps(ratio, most, _mm256_cmp_ps(most, ratio, _CMP_LT_OQ));
    const __m256 k = _mm256_blendv_ps(zero, capped, _mm256_cmp_ps(own, zero, _CMP_GT_OQ));
    const __m256 grey = _mm256_mul_ps(_mm256_sub_ps(target, _mm256_mul_ps(k, own)), p.alpha);
    p.red = _mm256_add_ps(_mm256_mul_ps(p.red, k), grey);
    p.green = _mm256_add_ps(_mm256_mul_ps(p.green, k), grey);
    p.blue = _mm256_add_ps(_mm256_mul_ps(p.blue, k), grey);
}

}  // namespace ci::designed::lumalanes

#pragma GCC pop_options
#endif
