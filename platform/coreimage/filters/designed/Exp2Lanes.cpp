#include "platform/coreimage/filters/designed/Exp2Lanes.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CI_EXP2_AVX512 1
#endif

namespace ci::designed {

namespace {

void exp2Plain(const float* x, float* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = std::exp2(x[i]);
}

#ifdef CI_EXP2_AVX512
// x = k / 32 + r, |r| <= 1/64: 2^x = 2^(k / 32) 2^r, the first from the table
// (its bits less k's share of the exponent, which k itself puts back), the
// second a cubic in r. The numbers are the library's.
constexpr double kShift = 0x1.8p+47;  // 1.5 * 2^52 / 32: adding it rounds x to a 32nd
constexpr double kCubic[3] = {0x1.c6af84b912394p-5, 0x1.ebfce50fac4f3p-3, 0x1.62e42ff0c52d6p-1};

struct PowersOfTwo {
    alignas(64) std::uint64_t bits[32];
    PowersOfTwo() {
        for (int i = 0; i < 32; ++i) {
            const double p = std::exp2(i / 32.0);
            std::memcpy(&bits[i], &p, sizeof p);
            bits[i] -= static_cast<std::uint64_t>(i) << 47;
        }
    }
};

#pragma GCC push_options
#pragma GCC target("avx512f")
// The intrinsics' headers leave lanes undefined on purpose, which this warns of.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

void exp2Eights(const float* x, float* out, int count) {
    static const PowersOfTwo table;
    const __m512i t0 = _mm512_load_si512(table.bits), t1 = _mm512_load_si512(table.bits + 8);
    const __m512i t2 = _mm512_load_si512(table.bits + 16), t3 = _mm512_load_si512(table.bits + 24);
    const __m512d shift = _mm512_set1_pd(kShift), one = _mm512_set1_pd(1);
    const __m512d c0 = _mm512_set1_pd(kCubic[0]), c1 = _mm512_set1_pd(kCubic[1]), c2 = _mm512_set1_pd(kCubic[2]);
    const __m256 limit = _mm256_set1_ps(128.0f);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 v = _mm256_loadu_ps(x + i);
        // |x| < 128, and not NaN: the library's main path.
        const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), v);
        if (_mm256_movemask_ps(_mm256_cmp_ps(magnitude, limit, _CMP_LT_OQ)) != 0xff) {
            exp2Plain(x + i, out + i, 8);
            continue;
        }
        const __m512d xd = _mm512_cvtps_pd(v);
        // Sums and products with explicit rounding: no contraction into fused ones.
        __m512d kd = _mm512_add_round_pd(xd, shift, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        const __m512i ki = _mm512_castpd_si512(kd);
        kd = _mm512_sub_round_pd(kd, shift, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        const __m512d r = _mm512_sub_round_pd(xd, kd, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        // T[ki % 32]: the low five bits pick the entry (bit 4 the register pair).
        const __m512i low = _mm512_permutex2var_epi64(t0, ki, t1), high = _mm512_permutex2var_epi64(t2, ki, t3);
        const __mmask8 upper = _mm512_test_epi64_mask(ki, _mm512_set1_epi64(16));
        const __m512i t = _mm512_add_epi64(_mm512_mask_blend_epi64(upper, low, high), _mm512_slli_epi64(ki, 47));
        const __m512d s = _mm512_castsi512_pd(t);
        const __m512d z = _mm512_fmadd_pd(c0, r, c1);
        const __m512d r2 = _mm512_mul_round_pd(r, r, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        __m512d y = _mm512_fmadd_pd(c2, r, one);
        y = _mm512_fmadd_pd(z, r2, y);
        y = _mm512_mul_round_pd(y, s, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        _mm256_storeu_ps(out + i, _mm512_cvtpd_ps(y));
    }
    exp2Plain(x + i, out + i, count - i);
}

#pragma GCC diagnostic pop
#pragma GCC pop_options

bool hasAVX512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f");
}
#endif

}  // namespace

const std::vector<Exp2Form>& exp2Forms() {
    static const std::vector<Exp2Form> forms = [] {
        std::vector<Exp2Form> f{{"plain", exp2Plain}};
#ifdef CI_EXP2_AVX512
        if (hasAVX512()) f.push_back({"AVX-512", exp2Eights});
#endif
        return f;
    }();
    return forms;
}

void exp2Floats(const float* x, float* out, int count) { exp2Forms().back().run(x, out, count); }

}  // namespace ci::designed
