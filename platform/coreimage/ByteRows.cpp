#include "platform/coreimage/ByteRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CI_BYTE_ROWS_AVX2 1
#endif

#include "platform/coreimage/ColorMath.h"
#include "platform/coreimage/EightPixels.h"

namespace ci::detail {

namespace {

// Encoding goes through a table over 65536 steps of linear light: below a
// byte's width even in the darks, where the curve is steepest.
constexpr int kEncodeSteps = 65535;

struct EncodingTables {
    // Three bytes more than the steps: the wide form reads each step's byte
    // as the low byte of a 32-bit word.
    std::vector<std::uint8_t> toBytes;
    // Each step's byte decoded again.
    std::vector<float> linear;
    // What an opaque pixel's alpha decodes to.
    float opaqueAlpha;

    EncodingTables() : toBytes(kEncodeSteps + 4, 0), linear(kEncodeSteps + 1) {
        opaqueAlpha = 255 * (1.0f / 255.0f);
        for (int i = 0; i <= kEncodeSteps; ++i) {
            const auto byte =
                static_cast<std::uint8_t>(std::lround(linearToSRGB(static_cast<float>(i) / kEncodeSteps) * 255.0f));
            toBytes[static_cast<std::size_t>(i)] = byte;
            linear[static_cast<std::size_t>(i)] = byteToLinear(byte);
        }
    }
};

const EncodingTables& tables() {
    static const EncodingTables t;
    return t;
}

using Float4 = float __attribute__((vector_size(16)));
using Int4 = int __attribute__((vector_size(16)));
constexpr float kTop = kEncodeSteps;

// Components times k in steps, clamped to 0 ... top (NaN to 0) and rounded.
inline Int4 stepsOf(Float4 v, Float4 k) {
    const Float4 zero = {0, 0, 0, 0}, most = {kTop, kTop, kTop, kTop}, half = {0.5f, 0.5f, 0.5f, 0.5f};
    v = v * k;
    v = v > zero ? v : zero;
    v = v < most ? v : most;
    return __builtin_convertvector(v + half, Int4);
}

// The alpha a pixel is encoded with: at most 1, and 0 for one not shown
// (not above 0, or NaN), which becomes transparent black.
inline float shownAlpha(float a) { return a > 0 ? std::min(a, 1.0f) : 0.0f; }

// Pixel by pixel: the reference for the other forms.
void encodePlain(const float* p, std::uint8_t* o, int count, bool = false) {
    const std::uint8_t* bytes = tables().toBytes.data();
    for (int i = 0; i < count; ++i, p += 4, o += 4) {
        const float a = shownAlpha(p[3]);
        if (a == 0) {
            o[0] = o[1] = o[2] = o[3] = 0;
            continue;
        }
        const float k = a == 1 ? kTop : kTop / a;
        Float4 v;
        std::memcpy(&v, p, sizeof v);
        const Int4 step = stepsOf(v, Float4{} + k);
        o[0] = bytes[step[0]];
        o[1] = bytes[step[1]];
        o[2] = bytes[step[2]];
        o[3] = static_cast<std::uint8_t>(static_cast<int>(a * 255.0f + 0.5f));
    }
}

// Four pixels at once, one lane each: the same operations as the pixels one
// by one.
void encodeFour(const float* p, std::uint8_t* o, int count, bool) {
    const std::uint8_t* bytes = tables().toBytes.data();
    const Float4 zero = {0, 0, 0, 0}, one = {1, 1, 1, 1}, most = {kTop, kTop, kTop, kTop};
    const Float4 half = {0.5f, 0.5f, 0.5f, 0.5f}, full = {255.0f, 255.0f, 255.0f, 255.0f};
    int i = 0;
    for (; i + 4 <= count; i += 4, p += 16, o += 16) {
        Float4 q0, q1, q2, q3;
        std::memcpy(&q0, p, sizeof q0);
        std::memcpy(&q1, p + 4, sizeof q1);
        std::memcpy(&q2, p + 8, sizeof q2);
        std::memcpy(&q3, p + 12, sizeof q3);
        const Float4 rg01 = __builtin_shufflevector(q0, q1, 0, 4, 1, 5);
        const Float4 rg23 = __builtin_shufflevector(q2, q3, 0, 4, 1, 5);
        const Float4 ba01 = __builtin_shufflevector(q0, q1, 2, 6, 3, 7);
        const Float4 ba23 = __builtin_shufflevector(q2, q3, 2, 6, 3, 7);
        const Float4 red = __builtin_shufflevector(rg01, rg23, 0, 1, 4, 5);
        const Float4 green = __builtin_shufflevector(rg01, rg23, 2, 3, 6, 7);
        const Float4 blue = __builtin_shufflevector(ba01, ba23, 0, 1, 4, 5);
        const Float4 alpha = __builtin_shufflevector(ba01, ba23, 2, 3, 6, 7);
        const Int4 shown = alpha > zero;
        // Lanes not shown get 0, so that every conversion below stays in range.
        const Float4 a = shown ? (alpha > one ? one : alpha) : zero;
        const Float4 k = a == one ? most : most / a;
        const Int4 r = stepsOf(red, k), g = stepsOf(green, k), b = stepsOf(blue, k);
        const Int4 opacity = __builtin_convertvector(a * full + half, Int4);
        for (int j = 0; j < 4; ++j) {
            std::uint8_t* q = o + 4 * j;
            if (shown[j]) {
                q[0] = bytes[r[j]];
                q[1] = bytes[g[j]];
                q[2] = bytes[b[j]];
                q[3] = static_cast<std::uint8_t>(opacity[j]);
            } else {
                q[0] = q[1] = q[2] = q[3] = 0;
            }
        }
    }
    encodePlain(p, o, count - i);
}

void decodePlain(const std::uint8_t* p, float* o, int count) {
    const float* toLinear = transferTables.byteToLinear.data();
    for (int i = 0; i < count; ++i, p += 4, o += 4) {
        // 255 / 255 is exactly 1, so an opaque pixel keeps its decoded values
        // as they are; the alpha lane is 1 times a.
        const float a = p[3] == 255 ? 1.0f : p[3] * (1.0f / 255.0f);
        const Float4 colour = {toLinear[p[0]], toLinear[p[1]], toLinear[p[2]], 1.0f};
        const Float4 premultiplied = colour * a;
        std::memcpy(o, &premultiplied, sizeof premultiplied);
    }
}

// The encoding's arithmetic pixel by pixel, then the bitmap's decoding.
void roundTripPlain(const float* p, float* o, int count) {
    const EncodingTables& t = tables();
    const std::uint8_t* bytes = t.toBytes.data();
    const float* linear = t.linear.data();
    const Float4 most = {kTop, kTop, kTop, kTop};
    for (int i = 0; i < count; ++i, p += 4, o += 4) {
        const float a = shownAlpha(p[3]);
        if (a == 0) {
            o[0] = o[1] = o[2] = o[3] = 0;
            continue;
        }
        Float4 v;
        std::memcpy(&v, p, sizeof v);
        if (a == 1) {
            const Int4 step = stepsOf(v, most);
            o[0] = linear[step[0]] * t.opaqueAlpha;
            o[1] = linear[step[1]] * t.opaqueAlpha;
            o[2] = linear[step[2]] * t.opaqueAlpha;
            o[3] = t.opaqueAlpha;
            continue;
        }
        const Int4 step = stepsOf(v, Float4{} + kTop / a);
        const float decodedAlpha = static_cast<float>(static_cast<int>(a * 255.0f + 0.5f)) * (1.0f / 255.0f);
        o[0] = byteToLinear(bytes[step[0]]) * decodedAlpha;
        o[1] = byteToLinear(bytes[step[1]]) * decodedAlpha;
        o[2] = byteToLinear(bytes[step[2]]) * decodedAlpha;
        o[3] = decodedAlpha;
    }
}

#ifdef CI_BYTE_ROWS_AVX2
// Eight pixels at once with AVX2 (no FMA: a product and a sum stay two
// roundings, as in the plain forms). Lanes hold pixels 0 2 4 6 | 1 3 5 7
// after the transposition; the table lookups are gathers.
#pragma GCC push_options
#pragma GCC target("avx2")

using lanes::Eight;
using lanes::transposed;

// As encodePlain: a pixel is shown when its alpha is above 0 (min keeps NaN
// out: it gives its second operand), and one not shown computes with a = 0.
struct Scaled {
    __m256 shown, a, k;
};

inline Scaled scaledBy(__m256 alpha) {
    const __m256 one = _mm256_set1_ps(1), most = _mm256_set1_ps(kTop);
    const __m256 shown = _mm256_cmp_ps(alpha, _mm256_setzero_ps(), _CMP_GT_OQ);
    const __m256 a = _mm256_and_ps(shown, _mm256_min_ps(alpha, one));
    const __m256 k = _mm256_blendv_ps(_mm256_div_ps(most, a), most, _mm256_cmp_ps(a, one, _CMP_EQ_OQ));
    return {shown, a, k};
}

// max and min give their second operand when the first is NaN, as the
// comparisons in stepsOf do.
inline __m256i stepsOf8(__m256 v, __m256 k) {
    v = _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(v, k), _mm256_setzero_ps()), _mm256_set1_ps(kTop));
    return _mm256_cvttps_epi32(_mm256_add_ps(v, _mm256_set1_ps(0.5f)));
}

inline __m256i opacityOf8(__m256 a) {
    return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(a, _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f)));
}

void encodeEight(const float* p, std::uint8_t* o, int count, bool streamed) {
    const int* words = reinterpret_cast<const int*>(tables().toBytes.data());
    const __m256i low = _mm256_set1_epi32(0xff);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    // Written past the caches, the lines need not be read in first.
    streamed = streamed && (reinterpret_cast<std::uintptr_t>(o) & 15) == 0;
    int i = 0;
    for (; i + 8 <= count; i += 8, p += 32, o += 32) {
        const Eight e = transposed(p);
        const Scaled s = scaledBy(e.alpha);
        const __m256i r = _mm256_i32gather_epi32(words, stepsOf8(e.red, s.k), 1);
        const __m256i g = _mm256_i32gather_epi32(words, stepsOf8(e.green, s.k), 1);
        const __m256i b = _mm256_i32gather_epi32(words, stepsOf8(e.blue, s.k), 1);
        __m256i w = _mm256_or_si256(_mm256_and_si256(r, low), _mm256_slli_epi32(_mm256_and_si256(g, low), 8));
        w = _mm256_or_si256(w, _mm256_slli_epi32(_mm256_and_si256(b, low), 16));
        w = _mm256_or_si256(w, _mm256_slli_epi32(opacityOf8(s.a), 24));
        w = _mm256_permutevar8x32_epi32(_mm256_and_si256(w, _mm256_castps_si256(s.shown)), order);
        if (streamed) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(w));
            _mm_stream_si128(reinterpret_cast<__m128i*>(o + 16), _mm256_extracti128_si256(w, 1));
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), w);
        }
    }
    if (streamed) _mm_sfence();
    encodePlain(p, o, count - i);
}

// Two pixels a register; the lookups are plain loads (faster here than a
// gather from so small a table).
void decodeEight(const std::uint8_t* p, float* o, int count) {
    const float* t = transferTables.byteToLinear.data();
    const __m256 one = _mm256_set1_ps(1), full = _mm256_set1_ps(255.0f), inverse = _mm256_set1_ps(1.0f / 255.0f);
    int i = 0;
    for (; i + 2 <= count; i += 2, p += 8, o += 8) {
        std::int64_t two;
        std::memcpy(&two, p, sizeof two);
        const __m256 bytes = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_cvtsi64_si128(two)));
        const __m256 alpha = _mm256_shuffle_ps(bytes, bytes, 0xff);
        const __m256 a = _mm256_blendv_ps(_mm256_mul_ps(alpha, inverse), one, _mm256_cmp_ps(alpha, full, _CMP_EQ_OQ));
        const __m256 colour = _mm256_setr_ps(t[p[0]], t[p[1]], t[p[2]], 1.0f, t[p[4]], t[p[5]], t[p[6]], 1.0f);
        _mm256_storeu_ps(o, _mm256_mul_ps(colour, a));
    }
    decodePlain(p, o, count - i);
}

// Every shown pixel, opaque ones too, is its steps' decoded bytes times its
// decoded alpha: an opaque pixel's is exactly what roundTripPlain multiplies by.
void roundTripEight(const float* p, float* o, int count) {
    const float* linear = tables().linear.data();
    const __m256 inverse = _mm256_set1_ps(1.0f / 255.0f);
    int i = 0;
    for (; i + 8 <= count; i += 8, p += 32, o += 32) {
        const Eight e = transposed(p);
        const Scaled s = scaledBy(e.alpha);
        const __m256 decodedAlpha = _mm256_and_ps(s.shown, _mm256_mul_ps(_mm256_cvtepi32_ps(opacityOf8(s.a)), inverse));
        const __m256 r = _mm256_mul_ps(_mm256_i32gather_ps(linear, stepsOf8(e.red, s.k), 4), decodedAlpha);
        const __m256 g = _mm256_mul_ps(_mm256_i32gather_ps(linear, stepsOf8(e.green, s.k), 4), decodedAlpha);
        const __m256 b = _mm256_mul_ps(_mm256_i32gather_ps(linear, stepsOf8(e.blue, s.k), 4), decodedAlpha);
        lanes::store(o, {r, g, b, decodedAlpha});
    }
    roundTripPlain(p, o, count - i);
}

#pragma GCC pop_options

// Sixteen pixels at once with AVX-512's byte permutes: the 256-entry table
// of decoded values is held in registers as four planes of bytes (byte k of
// every entry), and each plane answers all 64 bytes of the pixels in two
// permutes. The bytes are first put in the order the interleaving back into
// floats undoes.
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vbmi")
// The intrinsics' headers leave lanes undefined on purpose, which these warn of.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

struct DecodedPlanes {
    // Plane k, entries 0 ... 63, 64 ... 127, 128 ... 191, 192 ... 255.
    alignas(64) std::uint8_t bytes[4][4][64];
    DecodedPlanes() {
        for (int entry = 0; entry < 256; ++entry) {
            std::uint32_t bits;
            std::memcpy(&bits, &transferTables.byteToLinear[static_cast<std::size_t>(entry)], sizeof bits);
            for (int k = 0; k < 4; ++k) bytes[k][entry / 64][entry % 64] = static_cast<std::uint8_t>(bits >> (8 * k));
        }
    }
};

inline __m512i planeLookUp(const std::uint8_t (&plane)[4][64], __m512i index, __mmask64 upperHalf) {
    const __m512i low = _mm512_permutex2var_epi8(_mm512_load_si512(plane[0]), index, _mm512_load_si512(plane[1]));
    const __m512i high = _mm512_permutex2var_epi8(_mm512_load_si512(plane[2]), index, _mm512_load_si512(plane[3]));
    return _mm512_mask_blend_epi8(upperHalf, low, high);
}

// The decoded floats of 64 bytes: rows[q] holds those of bytes 16L + 4q ...
// 16L + 4q + 3 in its lanes 4L ... 4L + 3 (the byte unpacks work within
// each quarter of the register).
inline void decodedFloats(__m512i index, __m512i (&rows)[4]) {
    static const DecodedPlanes planes;
    const __mmask64 upperHalf = _mm512_movepi8_mask(index);
    const __m512i b0 = planeLookUp(planes.bytes[0], index, upperHalf);
    const __m512i b1 = planeLookUp(planes.bytes[1], index, upperHalf);
    const __m512i b2 = planeLookUp(planes.bytes[2], index, upperHalf);
    const __m512i b3 = planeLookUp(planes.bytes[3], index, upperHalf);
    const __m512i low01 = _mm512_unpacklo_epi8(b0, b1), high01 = _mm512_unpackhi_epi8(b0, b1);
    const __m512i low23 = _mm512_unpacklo_epi8(b2, b3), high23 = _mm512_unpackhi_epi8(b2, b3);
    rows[0] = _mm512_unpacklo_epi16(low01, low23), rows[1] = _mm512_unpackhi_epi16(low01, low23);
    rows[2] = _mm512_unpacklo_epi16(high01, high23), rows[3] = _mm512_unpackhi_epi16(high01, high23);
}

void decodeSixteen(const std::uint8_t* p, float* o, int count) {
    // Byte 16L + 4q + c of the reordered pixels is byte c of pixel 4q + L:
    // the interleaving below gives pixel 4q + L's floats in lane L of row q.
    alignas(64) static const std::uint8_t reorder[64] = {
#define CI_REORDER_ROW(L)                                                                                           \
    4 * L + 0, 4 * L + 1, 4 * L + 2, 4 * L + 3, 4 * (4 + L) + 0, 4 * (4 + L) + 1, 4 * (4 + L) + 2, 4 * (4 + L) + 3, \
        4 * (8 + L) + 0, 4 * (8 + L) + 1, 4 * (8 + L) + 2, 4 * (8 + L) + 3, 4 * (12 + L) + 0, 4 * (12 + L) + 1,     \
        4 * (12 + L) + 2, 4 * (12 + L) + 3
        CI_REORDER_ROW(0), CI_REORDER_ROW(1), CI_REORDER_ROW(2), CI_REORDER_ROW(3)
#undef CI_REORDER_ROW
    };
    // Each pixel's alpha byte into the low byte of its four lanes, row q of pixels 4q ... 4q + 3.
    alignas(64) static const std::uint8_t alphas[4][64] = {
#define CI_ALPHA_LANE(q, p) 4 * (4 * q + p) + 3, 0, 0, 0
#define CI_ALPHA_PIXEL(q, p) CI_ALPHA_LANE(q, p), CI_ALPHA_LANE(q, p), CI_ALPHA_LANE(q, p), CI_ALPHA_LANE(q, p)
#define CI_ALPHA_ROW(q) {CI_ALPHA_PIXEL(q, 0), CI_ALPHA_PIXEL(q, 1), CI_ALPHA_PIXEL(q, 2), CI_ALPHA_PIXEL(q, 3)}
        CI_ALPHA_ROW(0), CI_ALPHA_ROW(1), CI_ALPHA_ROW(2), CI_ALPHA_ROW(3)
#undef CI_ALPHA_ROW
#undef CI_ALPHA_PIXEL
#undef CI_ALPHA_LANE
    };
    constexpr __mmask64 kLowBytes = 0x1111111111111111ull, kAlphaBytes = 0x8888888888888888ull;
    constexpr __mmask16 kAlphaLanes = 0x8888;
    const __m512i order = _mm512_load_si512(reorder);
    const __m512 one = _mm512_set1_ps(1), full = _mm512_set1_ps(255.0f), inverse = _mm512_set1_ps(1.0f / 255.0f);
    int i = 0;
    for (; i + 16 <= count; i += 16, p += 64, o += 64) {
        const __m512i pixels = _mm512_loadu_si512(p);
        __m512i rows[4];
        decodedFloats(_mm512_permutexvar_epi8(order, pixels), rows);
        if (_mm512_mask_cmpneq_epi8_mask(kAlphaBytes, pixels, _mm512_set1_epi8(-1)) == 0) {
            // Sixteen opaque pixels, as photographs are: a is exactly 1, and
            // the product by it changes nothing.
            for (int q = 0; q < 4; ++q)
                _mm512_storeu_ps(o + 16 * q, _mm512_mask_blend_ps(kAlphaLanes, _mm512_castsi512_ps(rows[q]), one));
            continue;
        }
        for (int q = 0; q < 4; ++q) {
            // As decodePlain: the colour with 1 for alpha, times a (exactly 1 when opaque).
            const __m512 alpha =
                _mm512_cvtepi32_ps(_mm512_maskz_permutexvar_epi8(kLowBytes, _mm512_load_si512(alphas[q]), pixels));
            const __m512 a =
                _mm512_mask_blend_ps(_mm512_cmp_ps_mask(alpha, full, _CMP_EQ_OQ), _mm512_mul_ps(alpha, inverse), one);
            const __m512 colour = _mm512_mask_blend_ps(kAlphaLanes, _mm512_castsi512_ps(rows[q]), one);
            _mm512_storeu_ps(o + 16 * q, _mm512_mul_ps(colour, a));
        }
    }
    decodeEight(p, o, count - i);
}

// The encoding's table in the same registers: a step's byte is its block's
// (256 steps) first byte plus the number of the block's rises at or before
// the step's place in it. The bytes rise by one at most from step to step,
// and at most kRises times in a block (in the darkest block).
constexpr int kRises = 13;

struct EncodingPlanes {
    // Per block: the first byte, then for each rise the place in the block
    // before which it has not happened (255 when it never does).
    alignas(64) std::uint8_t first[4][64];
    alignas(64) std::uint8_t rises[kRises][4][64];
    bool hold = true;  // every block within kRises rises of one
    EncodingPlanes() {
        const std::uint8_t* bytes = tables().toBytes.data();
        for (int block = 0; block < 256; ++block) {
            const std::uint8_t* b = bytes + 256 * block;
            first[block / 64][block % 64] = b[0];
            int rise = 0;
            for (int place = 1; place < 256; ++place) {
                if (b[place] == b[place - 1]) continue;
                if (b[place] != b[place - 1] + 1 || rise == kRises) hold = false;
                if (rise < kRises) rises[rise++][block / 64][block % 64] = static_cast<std::uint8_t>(place - 1);
            }
            for (; rise < kRises; ++rise) rises[rise][block / 64][block % 64] = 255;
        }
    }
};

// The low bytes of sixteen 32-bit lanes of each, a quarter of the register each.
inline __m512i lowBytes(__m512i a, __m512i b, __m512i c, __m512i d) {
    __m512i v = _mm512_castsi128_si512(_mm512_cvtepi32_epi8(a));
    v = _mm512_inserti32x4(v, _mm512_cvtepi32_epi8(b), 1);
    v = _mm512_inserti32x4(v, _mm512_cvtepi32_epi8(c), 2);
    return _mm512_inserti32x4(v, _mm512_cvtepi32_epi8(d), 3);
}

// The bytes of sixteen steps of each of red, green and blue (in 32-bit
// lanes), a quarter of the register each in that order; the last quarter's
// bytes are of no use.
inline __m512i stepBytes(const EncodingPlanes& planes, __m512i red, __m512i green, __m512i blue) {
    const __m512i none = _mm512_setzero_si512();
    const __m512i blocks =
        lowBytes(_mm512_srli_epi32(red, 8), _mm512_srli_epi32(green, 8), _mm512_srli_epi32(blue, 8), none);
    const __m512i places = lowBytes(red, green, blue, none);
    const __mmask64 upperHalf = _mm512_movepi8_mask(blocks);
    __m512i encoded = planeLookUp(planes.first, blocks, upperHalf);
    const __m512i one = _mm512_set1_epi8(1);
    // A block's rises come in order of place: once no step is past one, none is past the next.
    for (int rise = 0; rise < kRises; ++rise) {
        const __mmask64 risen = _mm512_cmpgt_epu8_mask(places, planeLookUp(planes.rises[rise], blocks, upperHalf));
        if (risen == 0) break;
        encoded = _mm512_mask_add_epi8(encoded, risen, encoded, one);
    }
    return encoded;
}

// Sixteen steps' bytes, the alpha bytes in the last quarter, interleaved
// into sixteen pixels.
inline __m512i encodedSixteen(const EncodingPlanes& planes, __m512i red, __m512i green, __m512i blue, __m512i opacity) {
    const __m512i encoded = _mm512_inserti32x4(stepBytes(planes, red, green, blue), _mm512_cvtepi32_epi8(opacity), 3);
    alignas(64) static const std::uint8_t interleave[64] = {
#define CI_PIXEL(j) j, 16 + j, 32 + j, 48 + j
        CI_PIXEL(0),  CI_PIXEL(1),  CI_PIXEL(2),  CI_PIXEL(3), CI_PIXEL(4),  CI_PIXEL(5),
        CI_PIXEL(6),  CI_PIXEL(7),  CI_PIXEL(8),  CI_PIXEL(9), CI_PIXEL(10), CI_PIXEL(11),
        CI_PIXEL(12), CI_PIXEL(13), CI_PIXEL(14), CI_PIXEL(15)
#undef CI_PIXEL
    };
    return _mm512_permutexvar_epi8(_mm512_load_si512(interleave), encoded);
}

// As stepsOf8.
inline __m512i stepsOf16(__m512 v, __m512 k) {
    v = _mm512_min_ps(_mm512_max_ps(_mm512_mul_ps(v, k), _mm512_setzero_ps()), _mm512_set1_ps(kTop));
    return _mm512_cvttps_epi32(_mm512_add_ps(v, _mm512_set1_ps(0.5f)));
}

// Sixteen pixels' components apart, each in pixel order.
struct Sixteen {
    __m512 red, green, blue, alpha;
};

inline Sixteen apart(const float* p) {
    alignas(64) static const std::int32_t components[4][16] = {
        {0, 4, 8, 12, 16, 20, 24, 28, 1, 5, 9, 13, 17, 21, 25, 29},       // red | green of eight
        {2, 6, 10, 14, 18, 22, 26, 30, 3, 7, 11, 15, 19, 23, 27, 31},     // blue | alpha of eight
        {0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23},         // the first halves of two
        {8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31}};  // the second halves
    const __m512i redGreen = _mm512_load_si512(components[0]), blueAlpha = _mm512_load_si512(components[1]);
    const __m512i firstHalves = _mm512_load_si512(components[2]), secondHalves = _mm512_load_si512(components[3]);
    const __m512 q0 = _mm512_loadu_ps(p), q1 = _mm512_loadu_ps(p + 16);
    const __m512 q2 = _mm512_loadu_ps(p + 32), q3 = _mm512_loadu_ps(p + 48);
    const __m512 rg01 = _mm512_permutex2var_ps(q0, redGreen, q1), ba01 = _mm512_permutex2var_ps(q0, blueAlpha, q1);
    const __m512 rg23 = _mm512_permutex2var_ps(q2, redGreen, q3), ba23 = _mm512_permutex2var_ps(q2, blueAlpha, q3);
    return {_mm512_permutex2var_ps(rg01, firstHalves, rg23), _mm512_permutex2var_ps(rg01, secondHalves, rg23),
            _mm512_permutex2var_ps(ba01, firstHalves, ba23), _mm512_permutex2var_ps(ba01, secondHalves, ba23)};
}

void encodeSixteen(const float* p, std::uint8_t* o, int count, bool streamed) {
    static const EncodingPlanes planes;
    if (!planes.hold) return encodeEight(p, o, count, streamed);
    // As encodeEight, sixteen pixels a time: the components apart (pixels in
    // order), the same arithmetic, then the table from the registers.
    const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1), most = _mm512_set1_ps(kTop);
    const __m512 half = _mm512_set1_ps(0.5f), full = _mm512_set1_ps(255.0f);
    streamed = streamed && (reinterpret_cast<std::uintptr_t>(o) & 15) == 0;
    int i = 0;
    for (; i + 16 <= count; i += 16, p += 64, o += 64) {
        const auto [red, green, blue, alpha] = apart(p);
        __m512i w;
        if (_mm512_cmp_ps_mask(alpha, one, _CMP_EQ_OQ) == 0xffff) {
            // Sixteen opaque pixels: shown, a = 1, k the whole scale, opacity 255.
            w = encodedSixteen(planes, stepsOf16(red, most), stepsOf16(green, most), stepsOf16(blue, most),
                               _mm512_set1_epi32(255));
        } else {
            // As scaledBy: shown when alpha is above 0; not shown computes with a = 0.
            const __mmask16 shown = _mm512_cmp_ps_mask(alpha, zero, _CMP_GT_OQ);
            const __m512 a = _mm512_maskz_mov_ps(shown, _mm512_min_ps(alpha, one));
            const __m512 k = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(a, one, _CMP_EQ_OQ), _mm512_div_ps(most, a), most);
            const __m512i opacity = _mm512_cvttps_epi32(_mm512_add_ps(_mm512_mul_ps(a, full), half));
            w = encodedSixteen(planes, stepsOf16(red, k), stepsOf16(green, k), stepsOf16(blue, k), opacity);
            w = _mm512_maskz_mov_epi32(shown, w);
        }
        if (streamed) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(o), _mm512_castsi512_si128(w));
            _mm_stream_si128(reinterpret_cast<__m128i*>(o + 16), _mm512_extracti32x4_epi32(w, 1));
            _mm_stream_si128(reinterpret_cast<__m128i*>(o + 32), _mm512_extracti32x4_epi32(w, 2));
            _mm_stream_si128(reinterpret_cast<__m128i*>(o + 48), _mm512_extracti32x4_epi32(w, 3));
        } else {
            _mm512_storeu_si512(o, w);
        }
    }
    if (streamed) _mm_sfence();
    encodeEight(p, o, count - i, streamed);
}

// As roundTripEight, sixteen pixels at once where all are opaque (the
// steps' bytes from the encoding's registers, their floats from the
// decoding's), else eight at a time with it.
void roundTripSixteen(const float* p, float* o, int count) {
    static const EncodingPlanes planes;
    if (!planes.hold) return roundTripEight(p, o, count);
    // Lane 4L + c of rows[q] is component L of pixel 4q + c: to pixels.
    alignas(64) static const std::int32_t toPixels[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    constexpr __mmask16 kAlphaLanes = 0x8888;
    const __m512i order = _mm512_load_si512(toPixels);
    const __m512 one = _mm512_set1_ps(1), most = _mm512_set1_ps(kTop), opaque = _mm512_set1_ps(tables().opaqueAlpha);
    int i = 0;
    while (i + 16 <= count) {
        const Sixteen s = apart(p);
        if (_mm512_cmp_ps_mask(s.alpha, one, _CMP_EQ_OQ) != 0xffff) {
            roundTripEight(p, o, 16);
            i += 16, p += 64, o += 64;
            continue;
        }
        __m512i rows[4];
        decodedFloats(stepBytes(planes, stepsOf16(s.red, most), stepsOf16(s.green, most), stepsOf16(s.blue, most)),
                      rows);
        for (int q = 0; q < 4; ++q) {
            const __m512 pixels = _mm512_permutexvar_ps(order, _mm512_castsi512_ps(rows[q]));
            _mm512_storeu_ps(o + 16 * q, _mm512_mask_blend_ps(kAlphaLanes, _mm512_mul_ps(pixels, opaque), opaque));
        }
        i += 16, p += 64, o += 64;
    }
    roundTripEight(p, o, count - i);
}

#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif

const ByteRowForm kPlain{"plain", encodePlain, decodePlain, roundTripPlain};
const ByteRowForm kFour{"four lanes", encodeFour, decodePlain, roundTripPlain};
#ifdef CI_BYTE_ROWS_AVX2
const ByteRowForm kEight{"AVX2", encodeEight, decodeEight, roundTripEight};

const ByteRowForm kSixteen{"AVX-512", encodeSixteen, decodeSixteen, roundTripSixteen};

using lanes::processorHasAVX2;

bool hasAVX512Permutes() {
    __builtin_cpu_init();
    return processorHasAVX2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
}
#endif

const ByteRowForm& chosen() {
#ifdef CI_BYTE_ROWS_AVX2
    static const ByteRowForm& form = hasAVX512Permutes() ? kSixteen : processorHasAVX2() ? kEight : kFour;
    return form;
#else
    return kFour;
#endif
}

}  // namespace

void encodeRow(const float* p, std::uint8_t* o, int count, bool streamed) { chosen().encode(p, o, count, streamed); }
void decodeRow(const std::uint8_t* p, float* o, int count) { chosen().decode(p, o, count); }
void roundTripRow(const float* p, float* o, int count) { chosen().roundTrip(p, o, count); }

std::vector<ByteRowForm> byteRowForms() {
    std::vector<ByteRowForm> forms{kPlain, kFour};
#ifdef CI_BYTE_ROWS_AVX2
    if (processorHasAVX2()) forms.push_back(kEight);
    if (hasAVX512Permutes()) forms.push_back(kSixteen);
#endif
    return forms;
}

}  // namespace ci::detail
