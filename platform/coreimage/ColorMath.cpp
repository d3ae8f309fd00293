#include "platform/coreimage/ColorMath.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace ci::detail {

TransferTables::TransferTables() {
    for (int i = 0; i <= kTransferSteps + 1; ++i) {
        float v = std::min(1.0f, static_cast<float>(i) / kTransferSteps);
        toLinear[static_cast<std::size_t>(i)] = srgbToLinear(v);
        toSRGB[static_cast<std::size_t>(i)] = linearToSRGB(v);
    }
    byteNear.fill(0);
    for (int b = 0; b < 256; ++b) {
        const float v = srgbToLinear(static_cast<float>(b) / 255.0f);
        byteToLinear[static_cast<std::size_t>(b)] = v;
        byteNear[static_cast<std::size_t>(v * kTransferSteps)] = static_cast<std::uint8_t>(b);
    }
}

const TransferTables transferTables;

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC push_options
#pragma GCC target("avx2")

namespace {

// byteNear widened to 32 bits, for gathers.
struct WideByteNear {
    std::array<int, kTransferSteps + 1> at;
    WideByteNear() {
        for (std::size_t i = 0; i < at.size(); ++i) at[i] = transferTables.byteNear[i];
    }
};

// Whether each of eight floats is a decoded byte, as decodedByte finds; the bytes.
inline bool allDecodedBytes(const WideByteNear& near, __m256 v, __m256i& bytes) {
    const __m256 inside = _mm256_and_ps(_mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_GE_OQ),
                                        _mm256_cmp_ps(v, _mm256_set1_ps(1), _CMP_LE_OQ));
    const __m256 steps = _mm256_and_ps(_mm256_mul_ps(v, _mm256_set1_ps(static_cast<float>(kTransferSteps))), inside);
    bytes = _mm256_i32gather_epi32(near.at.data(), _mm256_cvttps_epi32(steps), 4);
    const __m256 decoded = _mm256_i32gather_ps(transferTables.byteToLinear.data(), bytes, 4);
    return _mm256_movemask_ps(_mm256_and_ps(inside, _mm256_cmp_ps(decoded, v, _CMP_EQ_OQ))) == 0xff;
}

// Two pixels a register, as stored: lanes 3 and 7 are alphas.
int tabledByteEightsAVX2(const std::array<float, 256>& table, const float* in, float* out, int count) {
    static const WideByteNear near;
    const __m256 one = _mm256_set1_ps(1);
    int i = 0;
    for (; i + 8 <= count; i += 8, in += 32, out += 32) {
        __m256 tabled[4];
        bool taken = true;
        for (int q = 0; q < 4 && taken; ++q) {
            const __m256 v = _mm256_loadu_ps(in + 8 * q);
            __m256i bytes;
            // An alpha of 1 is a decoded byte too: its lanes go back as they were.
            taken = allDecodedBytes(near, v, bytes) &&
                    (_mm256_movemask_ps(_mm256_cmp_ps(v, one, _CMP_EQ_OQ)) & 0x88) == 0x88;
            tabled[q] = _mm256_blend_ps(_mm256_i32gather_ps(table.data(), bytes, 4), v, 0x88);
        }
        if (!taken) break;
        for (int q = 0; q < 4; ++q) _mm256_storeu_ps(out + 8 * q, tabled[q]);
    }
    return i;
}

}  // namespace

#pragma GCC pop_options
#endif

int tabledByteEights(const std::array<float, 256>& table, const float* in, float* out, int count) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool hasAVX2 = __builtin_cpu_supports("avx2");
    if (hasAVX2) return tabledByteEightsAVX2(table, in, out, count);
#endif
    return 0;
}

}  // namespace ci::detail
