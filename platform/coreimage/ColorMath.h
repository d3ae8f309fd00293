#pragma once
// Per-pixel colour arithmetic shared by kernels: sRGB transfer, luma,
// premultiplication. Inline, for the inner loops of point kernels.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace ci {

inline float srgbToLinear(float v) {
    float a = std::fabs(v);
    float r = a <= 0.04045f ? a / 12.92f : std::pow((a + 0.055f) / 1.055f, 2.4f);
    return std::copysign(r, v);
}

inline float linearToSRGB(float v) {
    float a = std::fabs(v);
    float r = a <= 0.0031308f ? a * 12.92f : 1.055f * std::pow(a, 1.0f / 2.4f) - 0.055f;
    return std::copysign(r, v);
}

namespace detail {

constexpr int kTransferSteps = 4096;
using TransferTable = std::array<float, kTransferSteps + 2>;
struct TransferTables {
    TransferTable toLinear, toSRGB;
    // The linear value of each sRGB byte, as bitmaps are decoded.
    std::array<float, 256> byteToLinear;
    // For v * kTransferSteps truncated: the one byte whose linear value may
    // fall there (decoded values lie further apart than these steps).
    std::array<std::uint8_t, kTransferSteps + 1> byteNear;
    TransferTables();
};
extern const TransferTables transferTables;

// Without branches (pictures mix values on both sides of the ends): at or
// below 0 (and NaN) is step 0 and at or above 1 is step kTransferSteps with
// nothing to mix, as clamping first gives.
inline float lookUp(const TransferTable& t, float v) {
    v = v > 0 ? v : 0.0f;
    v = v < 1 ? v : 1.0f;
    float x = v * kTransferSteps;
    int i = static_cast<int>(x);
    float f = x - static_cast<float>(i);
    return t[static_cast<std::size_t>(i)] + f * (t[static_cast<std::size_t>(i) + 1] - t[static_cast<std::size_t>(i)]);
}

}  // namespace detail

// Table-driven transfer curves for inner loops (values clamped to 0...1,
// linear interpolation over 4096 steps: within 2e-5 of the exact curves).
// Inline: kernels call them for every pixel.
inline float fastSRGBToLinear(float v) { return detail::lookUp(detail::transferTables.toLinear, v); }
inline float fastLinearToSRGB(float v) { return detail::lookUp(detail::transferTables.toSRGB, v); }

// The linear value of an sRGB-encoded byte (the decoding of bitmaps).
inline float byteToLinear(std::uint8_t b) { return detail::transferTables.byteToLinear[b]; }

// The byte whose decoded value is exactly v, or -1: kernels that precompute
// per byte find opaque pixels read straight from a bitmap this way.
inline int decodedByte(float v) {
    if (!(v >= 0.0f && v <= 1.0f)) return -1;
    const int b = detail::transferTables.byteNear[static_cast<std::size_t>(v * detail::kTransferSteps)];
    return detail::transferTables.byteToLinear[static_cast<std::size_t>(b)] == v ? b : -1;
}

namespace detail {
// The whole eights of `count` pixels from the first on, while each is opaque
// and its components decoded bytes (decodedByte): each component becomes
// table[its byte], the alpha stays. How many pixels it took: it stops at the
// first eight that is not so, and takes none where the processor lacks AVX2.
int tabledByteEights(const std::array<float, 256>& table, const float* in, float* out, int count);
}  // namespace detail

// Rec. 709 luma weights.
inline float luma709(float r, float g, float b) { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }

// Straight colour of a premultiplied pixel (transparent gives black).
inline void unpremultiply(const float* in, float* out) {
    float a = in[3];
    float k = a > 0 ? 1.0f / a : 0.0f;
    out[0] = in[0] * k;
    out[1] = in[1] * k;
    out[2] = in[2] * k;
    out[3] = a;
}

inline void premultiply(const float* in, float* out) {
    float a = in[3];
    out[0] = in[0] * a;
    out[1] = in[1] * a;
    out[2] = in[2] * a;
    out[3] = a;
}

}  // namespace ci
