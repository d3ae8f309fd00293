#pragma once
// A tone table read for eight components at once (AVX2, chosen at run time
// by the rows that use it), with the values of ToneTable's operator().

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "platform/coreimage/EightPixels.h"
#include "platform/coreimage/filters/designed/Curves.h"

#pragma GCC push_options
#pragma GCC target("avx2")

namespace ci::designed {

// Below or at 0 (and NaN) the first value, at 1 or above the last, between
// them the two steps either side mixed.
inline __m256 toneOfEight(const float* table, __m256 v) {
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1);
    const __m256 above = _mm256_cmp_ps(v, zero, _CMP_GT_OQ);
    const __m256 inside = _mm256_and_ps(above, _mm256_cmp_ps(v, one, _CMP_LT_OQ));
    const __m256 x = _mm256_mul_ps(_mm256_and_ps(v, inside), _mm256_set1_ps(float(ToneTable::kSteps)));
    const __m256i step = _mm256_cvttps_epi32(x);
    const __m256 f = _mm256_sub_ps(x, _mm256_cvtepi32_ps(step));
    __m256 lo, hi;
    lanes::pairsAt(table, step, lo, hi);
    const __m256 mixed = _mm256_add_ps(lo, _mm256_mul_ps(f, _mm256_sub_ps(hi, lo)));
    const __m256 ends = _mm256_blendv_ps(_mm256_set1_ps(table[0]), _mm256_set1_ps(table[ToneTable::kSteps]), above);
    return _mm256_blendv_ps(ends, mixed, inside);
}

}  // namespace ci::designed

#pragma GCC pop_options
#endif
