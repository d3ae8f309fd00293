#pragma once
// x^y for float lanes, eight or sixteen at once, with the very bits of the C
// library's powf on processors with AVX2 and FMA (its fused form there):
// log2 x from a table of 16 pairs (1/c, log2 c) and a polynomial in
// r = x/c - 1, times y, then 2^ from a table of 32 and a polynomial, all in
// double, each fused multiply-add where the library has one and no other.
// 2^x likewise, the library's exp2f being the second half of its powf.
// Lanes the fast path does not cover (x zero, subnormal, negative, infinite
// or NaN; y zero, infinite or NaN; results near the float range's ends) are
// handed to std::pow one by one, and +0 to a positive power is worked out.
// The forms are built for their instructions whatever the build's target;
// callers choose them at run time (Powers.h says which may run).

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cmath>
#include <cstdint>

namespace ci::power {

// log2 about 16 centres c spread over [0x1.66p-1, 0x1.66p0): 1/c for each
// (c being that double's exact inverse) and log2 c.
alignas(64) inline constexpr double kInverseCentre[16] = {
    0x1.661ec79f8f3bep+0, 0x1.571ed4aaf883dp+0, 0x1.49539f0f010b0p+0, 0x1.3c995b0b80385p+0, 0x1.30d190c8864a5p+0,
    0x1.25e227b0b8ea0p+0, 0x1.1bb4a4a1a343fp+0, 0x1.12358f08ae5bap+0, 0x1.0953f419900a7p+0, 0x1p+0,
    0x1.e608cfd9a47acp-1, 0x1.ca4b31f026aa0p-1, 0x1.b2036576afce6p-1, 0x1.9c2d163a1aa2dp-1, 0x1.886e6037841edp-1,
    0x1.767dcf5534862p-1,
};
alignas(64) inline constexpr double kLogCentre[16] = {
    -0x1.efec65b963019p-2, -0x1.b0b6832d4fca4p-2, -0x1.7418b0a1fb77bp-2, -0x1.39de91a6dcf7bp-2, -0x1.01d9bf3f2b631p-2,
    -0x1.97c1d1b3b7af0p-3, -0x1.2f9e393af3c9fp-3, -0x1.960cbbf788d5cp-4, -0x1.a6f9db6475fcep-5, 0x0p+0,
    0x1.338ca9f24f53dp-4,  0x1.476a9543891bap-3,  0x1.e840b4ac4e4d2p-3,  0x1.40645f0c6651cp-2,  0x1.88e9c2c1b9ff8p-2,
    0x1.ce0a44eb17bccp-2,
};
// log2(1 + r) ~ A4 r + A3 r^2 + A2 r^3 + A1 r^4 + A0 r^5.
inline constexpr double kLogPolynomial[5] = {
    0x1.27616c9496e0bp-2, -0x1.71969a075c67ap-2, 0x1.ec70a6ca7baddp-2, -0x1.7154748bef6c8p-1, 0x1.71547652ab82bp+0,
};
// The bits of 2^(i/32) less i << 47, so that adding k << 47 for k/32 = n + i/32
// puts 2^n into the exponent.
alignas(64) inline constexpr std::uint64_t kExp2Table[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51, 0x3fef72b83c7d517b,
    0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1, 0x3fef06fe0a31b715, 0x3feef1a7373aa9cb,
    0x3feedea64c123422, 0x3feece086061892d, 0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429,
    0x3feea47eb03a5585, 0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d, 0x3feee89f995ad3ad,
    0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069, 0x3fef5818dcfba487, 0x3fef7c97337b9b5f,
    0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
};
// Adding it rounds to a multiple of 1/32, the multiple left in the low bits.
inline constexpr double kExp2Shift = 0x1.8p+47;
// 2^r ~ 1 + C2 r + C1 r^2 + C0 r^3 for |r| <= 1/64.
inline constexpr double kExp2Polynomial[3] = {0x1.c6af84b912394p-5, 0x1.ebfce50fac4f3p-3, 0x1.62e42ff0c52d6p-1};

// Where log2 x is taken: the centres' table starts at this offset below 1.
inline constexpr std::int32_t kLogOffset = 0x3f330000;
// |y log2 x| at and past 126 (or a negative one past -126) goes the slow way:
// the top bits of the double, its sign left out.
inline constexpr std::uint64_t kLargeTop = 0x80bf;

// 2^x itself is worked the same way for |x| below 128 (the top bits of the
// float's exponent at most this); the rest goes to std::exp2.
inline constexpr std::int32_t kExp2Top = 0x42f;

// A product left rounded on its own: GCC fuses a product and a sum it feeds
// into one multiply-add wherever FMA is on (the lanes' functions are built
// for it), which would round once where the library and the plain rows round
// twice.
#define CI_POWER_ROUNDED(v) asm("" : "+v"(v))

// The lanes that go to std::pow: in `lanes` (bit i for lane i) x[i]^y[i] replaces out[i].
inline void powSlowLanes(unsigned lanes, const float* x, const float* y, float* out) {
    for (; lanes != 0; lanes &= lanes - 1) {
        const int i = __builtin_ctz(lanes);
        out[i] = std::pow(x[i], y[i]);
    }
}

}  // namespace ci::power

#pragma GCC push_options
#pragma GCC target("avx2,fma")
// GCC warns of the undefined upper halves its own intrinsics start from.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

namespace ci::power {

// log2 of four normal positive floats' doubles from their bits, as the library works it.
inline __m256d logFour(__m128i ix) {
    const __m128i tmp = _mm_sub_epi32(ix, _mm_set1_epi32(kLogOffset));
    const __m128i index = _mm_and_si128(_mm_srli_epi32(tmp, 19), _mm_set1_epi32(15));
    const __m128i top = _mm_and_si128(tmp, _mm_set1_epi32(static_cast<std::int32_t>(0xff800000u)));
    const __m256d z = _mm256_cvtps_pd(_mm_castsi128_ps(_mm_sub_epi32(ix, top)));
    const __m256d k = _mm256_cvtepi32_pd(_mm_srai_epi32(top, 23));
    const __m256d invc = _mm256_i32gather_pd(kInverseCentre, index, 8);
    const __m256d logc = _mm256_i32gather_pd(kLogCentre, index, 8);
    const __m256d r = _mm256_fmadd_pd(z, invc, _mm256_set1_pd(-1.0));
    const __m256d y0 = _mm256_add_pd(logc, k);
    const __m256d r2 = _mm256_mul_pd(r, r);
    const __m256d y = _mm256_fmadd_pd(_mm256_set1_pd(kLogPolynomial[0]), r, _mm256_set1_pd(kLogPolynomial[1]));
    const __m256d p = _mm256_fmadd_pd(_mm256_set1_pd(kLogPolynomial[2]), r, _mm256_set1_pd(kLogPolynomial[3]));
    const __m256d r4 = _mm256_mul_pd(r2, r2);
    __m256d q = _mm256_fmadd_pd(_mm256_set1_pd(kLogPolynomial[4]), r, y0);
    q = _mm256_fmadd_pd(p, r2, q);
    return _mm256_fmadd_pd(y, r4, q);
}

// 2^v for four doubles of magnitude below 128, rounded to float as the library does.
inline __m128 exp2Four(__m256d v) {
    const __m256d shift = _mm256_set1_pd(kExp2Shift);
    const __m256d kd = _mm256_add_pd(v, shift);
    const __m256i ki = _mm256_castpd_si256(kd);
    const __m256d r = _mm256_sub_pd(v, _mm256_sub_pd(kd, shift));
    const __m256i t = _mm256_i64gather_epi64(reinterpret_cast<const long long*>(kExp2Table),
                                             _mm256_and_si256(ki, _mm256_set1_epi64x(31)), 8);
    const __m256d s = _mm256_castsi256_pd(_mm256_add_epi64(t, _mm256_slli_epi64(ki, 47)));
    const __m256d z = _mm256_fmadd_pd(_mm256_set1_pd(kExp2Polynomial[0]), r, _mm256_set1_pd(kExp2Polynomial[1]));
    const __m256d r2 = _mm256_mul_pd(r, r);
    __m256d y = _mm256_fmadd_pd(_mm256_set1_pd(kExp2Polynomial[2]), r, _mm256_set1_pd(1.0));
    y = _mm256_fmadd_pd(z, r2, y);
    return _mm256_cvtpd_ps(_mm256_mul_pd(y, s));
}

// The lanes whose |v| is at or past 126, as four bits.
inline int largeFour(__m256d v) {
    const __m256i top = _mm256_and_si256(_mm256_srli_epi64(_mm256_castpd_si256(v), 47), _mm256_set1_epi64x(0xffff));
    return _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(top, _mm256_set1_epi64x(kLargeTop - 1))));
}

// x^y for eight lanes.
inline __m256 powEight(__m256 x, __m256 y) {
    const __m256i ix = _mm256_castps_si256(x), iy = _mm256_castps_si256(y);
    const __m256i flip = _mm256_set1_epi32(static_cast<std::int32_t>(0x80000000u));
    // Unsigned ix - 0x00800000 >= 0x7f000000: x is not a normal positive float;
    // unsigned 2 iy - 1 >= 0xfeffffff: y is 0, infinite or NaN.
    const __m256i xOff = _mm256_cmpgt_epi32(_mm256_xor_si256(_mm256_sub_epi32(ix, _mm256_set1_epi32(0x00800000)), flip),
                                            _mm256_set1_epi32(static_cast<std::int32_t>(0x7effffffu ^ 0x80000000u)));
    const __m256i yOff =
        _mm256_cmpgt_epi32(_mm256_xor_si256(_mm256_sub_epi32(_mm256_add_epi32(iy, iy), _mm256_set1_epi32(1)), flip),
                           _mm256_set1_epi32(static_cast<std::int32_t>(0xfefffffeu ^ 0x80000000u)));
    // The lanes left out are worked as x = 1 and then replaced.
    const __m256 x1 = _mm256_blendv_ps(x, _mm256_set1_ps(1), _mm256_castsi256_ps(xOff));
    const __m256i ix1 = _mm256_castps_si256(x1);
    const __m256d loY = _mm256_cvtps_pd(_mm256_castps256_ps128(y)), hiY = _mm256_cvtps_pd(_mm256_extractf128_ps(y, 1));
    __m256d lo = _mm256_mul_pd(loY, logFour(_mm256_castsi256_si128(ix1)));
    __m256d hi = _mm256_mul_pd(hiY, logFour(_mm256_extracti128_si256(ix1, 1)));
    CI_POWER_ROUNDED(lo);
    CI_POWER_ROUNDED(hi);
    const int large = largeFour(lo) | largeFour(hi) << 4;
    __m256 out = _mm256_set_m128(exp2Four(hi), exp2Four(lo));
    const int slow = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(xOff, yOff))) | large;
    if (slow == 0) return out;
    // +0 to a positive power is +0, common where a shade reaches black.
    const __m256 zeroToPositive = _mm256_and_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(ix, _mm256_setzero_si256())),
                                                _mm256_cmp_ps(y, _mm256_setzero_ps(), _CMP_GT_OQ));
    out = _mm256_andnot_ps(zeroToPositive, out);
    const unsigned rest = static_cast<unsigned>(slow & ~_mm256_movemask_ps(zeroToPositive));
    if (rest == 0) return out;
    alignas(32) float xs[8], ys[8], outs[8];
    _mm256_store_ps(xs, x), _mm256_store_ps(ys, y), _mm256_store_ps(outs, out);
    powSlowLanes(rest, xs, ys, outs);
    return _mm256_load_ps(outs);
}

// 2^x for eight lanes.
inline __m256 exp2Eight(__m256 x) {
    const __m256i top = _mm256_and_si256(_mm256_srli_epi32(_mm256_castps_si256(x), 20), _mm256_set1_epi32(0x7ff));
    const unsigned slow = static_cast<unsigned>(
        _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(top, _mm256_set1_epi32(kExp2Top)))));
    const __m256 out = _mm256_set_m128(exp2Four(_mm256_cvtps_pd(_mm256_extractf128_ps(x, 1))),
                                       exp2Four(_mm256_cvtps_pd(_mm256_castps256_ps128(x))));
    if (slow == 0) return out;
    alignas(32) float xs[8], outs[8];
    _mm256_store_ps(xs, x), _mm256_store_ps(outs, out);
    for (unsigned lanes = slow; lanes != 0; lanes &= lanes - 1)
        outs[__builtin_ctz(lanes)] = std::exp2(xs[__builtin_ctz(lanes)]);
    return _mm256_load_ps(outs);
}

}  // namespace ci::power

#pragma GCC diagnostic pop
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f")
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

namespace ci::power {

// Eight doubles' entries of a table of 16 by the low four bits of each index.
inline __m512d lookupSixteen(const double* table, __m512i index) {
    return _mm512_permutex2var_pd(_mm512_load_pd(table), index, _mm512_load_pd(table + 8));
}

inline __m512d logEightWide(__m256i ix) {
    const __m256i tmp = _mm256_sub_epi32(ix, _mm256_set1_epi32(kLogOffset));
    const __m512i index = _mm512_cvtepu32_epi64(_mm256_srli_epi32(tmp, 19));
    const __m256i top = _mm256_and_si256(tmp, _mm256_set1_epi32(static_cast<std::int32_t>(0xff800000u)));
    const __m512d z = _mm512_cvtps_pd(_mm256_castsi256_ps(_mm256_sub_epi32(ix, top)));
    const __m512d k = _mm512_cvtepi32_pd(_mm256_srai_epi32(top, 23));
    const __m512d invc = lookupSixteen(kInverseCentre, index), logc = lookupSixteen(kLogCentre, index);
    const __m512d r = _mm512_fmadd_pd(z, invc, _mm512_set1_pd(-1.0));
    const __m512d y0 = _mm512_add_pd(logc, k);
    const __m512d r2 = _mm512_mul_pd(r, r);
    const __m512d y = _mm512_fmadd_pd(_mm512_set1_pd(kLogPolynomial[0]), r, _mm512_set1_pd(kLogPolynomial[1]));
    const __m512d p = _mm512_fmadd_pd(_mm512_set1_pd(kLogPolynomial[2]), r, _mm512_set1_pd(kLogPolynomial[3]));
    const __m512d r4 = _mm512_mul_pd(r2, r2);
    __m512d q = _mm512_fmadd_pd(_mm512_set1_pd(kLogPolynomial[4]), r, y0);
    q = _mm512_fmadd_pd(p, r2, q);
    return _mm512_fmadd_pd(y, r4, q);
}

inline __m256 exp2EightWide(__m512d v) {
    const __m512d shift = _mm512_set1_pd(kExp2Shift);
    const __m512d kd = _mm512_add_pd(v, shift);
    const __m512i ki = _mm512_castpd_si512(kd);
    const __m512d r = _mm512_sub_pd(v, _mm512_sub_pd(kd, shift));
    const double* table = reinterpret_cast<const double*>(kExp2Table);
    const __mmask8 upper = _mm512_test_epi64_mask(ki, _mm512_set1_epi64(16));
    const __m512d t = _mm512_mask_blend_pd(upper, lookupSixteen(table, ki), lookupSixteen(table + 16, ki));
    const __m512d s = _mm512_castsi512_pd(_mm512_add_epi64(_mm512_castpd_si512(t), _mm512_slli_epi64(ki, 47)));
    const __m512d z = _mm512_fmadd_pd(_mm512_set1_pd(kExp2Polynomial[0]), r, _mm512_set1_pd(kExp2Polynomial[1]));
    const __m512d r2 = _mm512_mul_pd(r, r);
    __m512d y = _mm512_fmadd_pd(_mm512_set1_pd(kExp2Polynomial[2]), r, _mm512_set1_pd(1.0));
    y = _mm512_fmadd_pd(z, r2, y);
    return _mm512_cvtpd_ps(_mm512_mul_pd(y, s));
}

inline __mmask8 largeEightWide(__m512d v) {
    const __m512i top = _mm512_and_si512(_mm512_srli_epi64(_mm512_castpd_si512(v), 47), _mm512_set1_epi64(0xffff));
    return _mm512_cmpge_epu64_mask(top, _mm512_set1_epi64(kLargeTop));
}

// x^y for sixteen lanes.
inline __m512 powSixteen(__m512 x, __m512 y) {
    const __m512i ix = _mm512_castps_si512(x), iy = _mm512_castps_si512(y);
    const __mmask16 xOff =
        _mm512_cmpgt_epu32_mask(_mm512_sub_epi32(ix, _mm512_set1_epi32(0x00800000)), _mm512_set1_epi32(0x7effffff));
    const __mmask16 yOff = _mm512_cmpgt_epu32_mask(_mm512_sub_epi32(_mm512_add_epi32(iy, iy), _mm512_set1_epi32(1)),
                                                   _mm512_set1_epi32(static_cast<std::int32_t>(0xfefffffeu)));
    const __m512i ix1 = _mm512_castps_si512(_mm512_mask_blend_ps(xOff, x, _mm512_set1_ps(1)));
    const __m512d loY = _mm512_cvtps_pd(_mm512_castps512_ps256(y));
    const __m512d hiY = _mm512_cvtps_pd(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(y), 1)));
    __m512d lo = _mm512_mul_pd(loY, logEightWide(_mm512_castsi512_si256(ix1)));
    __m512d hi = _mm512_mul_pd(hiY, logEightWide(_mm512_extracti64x4_epi64(ix1, 1)));
    CI_POWER_ROUNDED(lo);
    CI_POWER_ROUNDED(hi);
    const __mmask16 large = static_cast<__mmask16>(largeEightWide(lo) | largeEightWide(hi) << 8);
    __m512 out = _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(exp2EightWide(lo))),
                                                     _mm256_castps_pd(exp2EightWide(hi)), 1));
    const __mmask16 slow = static_cast<__mmask16>(xOff | yOff | large);
    if (slow == 0) return out;
    const __mmask16 zeroToPositive = static_cast<__mmask16>(_mm512_cmpeq_epi32_mask(ix, _mm512_setzero_si512()) &
                                                            _mm512_cmp_ps_mask(y, _mm512_setzero_ps(), _CMP_GT_OQ));
    out = _mm512_mask_blend_ps(zeroToPositive, out, _mm512_setzero_ps());
    const unsigned rest = static_cast<unsigned>(slow & ~zeroToPositive) & 0xffffu;
    if (rest == 0) return out;
    alignas(64) float xs[16], ys[16], outs[16];
    _mm512_store_ps(xs, x), _mm512_store_ps(ys, y), _mm512_store_ps(outs, out);
    powSlowLanes(rest, xs, ys, outs);
    return _mm512_load_ps(outs);
}

// 2^x for sixteen lanes.
inline __m512 exp2Sixteen(__m512 x) {
    const __m512i top = _mm512_and_si512(_mm512_srli_epi32(_mm512_castps_si512(x), 20), _mm512_set1_epi32(0x7ff));
    const unsigned slow = _mm512_cmpgt_epi32_mask(top, _mm512_set1_epi32(kExp2Top));
    const __m256 lo = exp2EightWide(_mm512_cvtps_pd(_mm512_castps512_ps256(x)));
    const __m256 hi = exp2EightWide(_mm512_cvtps_pd(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(x), 1))));
    const __m512 out =
        _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(lo)), _mm256_castps_pd(hi), 1));
    if (slow == 0) return out;
    alignas(64) float xs[16], outs[16];
    _mm512_store_ps(xs, x), _mm512_store_ps(outs, out);
    for (unsigned lanes = slow; lanes != 0; lanes &= lanes - 1)
        outs[__builtin_ctz(lanes)] = std::exp2(xs[__builtin_ctz(lanes)]);
    return _mm512_load_ps(outs);
}

}  // namespace ci::power

#pragma GCC diagnostic pop
#pragma GCC pop_options

#endif
