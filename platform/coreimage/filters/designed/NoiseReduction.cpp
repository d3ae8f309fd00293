// The bilateral tiles. The vector form runs each pixel's sums over its
// neighbours in the plain form's order and precision, only four pixels at a
// time: its pixels are the plain form's, bit for bit.

#include "platform/coreimage/filters/designed/NoiseReduction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/coreimage/filters/designed/Luma.h"

namespace ci::designed {

namespace {

using Float4 = float __attribute__((vector_size(16)));
using Int4 = int __attribute__((vector_size(16)));

const std::array<float, Bilateral::kRangeSteps + 2>& rangeTable() {
    static const auto table = [] {
        std::array<float, Bilateral::kRangeSteps + 2> t{};
        for (int i = 0; i <= Bilateral::kRangeSteps; ++i)
            t[static_cast<std::size_t>(i)] = std::exp(-Bilateral::kRangeLimit * i / Bilateral::kRangeSteps);
        t[Bilateral::kRangeSteps + 1] = 0;
        return t;
    }();
    return table;
}

// Encoded luma and alpha of the tile and its reach, row by row.
struct LumaPlanes {
    int width;
    std::vector<float> luma, alpha;
    explicit LumaPlanes(const PixelTile& t) : width(t.width + 2 * Bilateral::kReach) {
        const int h = t.height + 2 * Bilateral::kReach;
        luma.resize(static_cast<std::size_t>(width) * h);
        alpha.resize(luma.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < width; ++x) {
                const float* p = t.input + y * t.inputStride + x * 4;
                luma[static_cast<std::size_t>(y * width + x)] = fastLinearToSRGB(straightLuma(p));
                alpha[static_cast<std::size_t>(y * width + x)] = std::clamp(p[3], 0.0f, 1.0f);
            }
    }
};

// The result of the pixel at (x, y) of the tile from its sums.
void finish(const Bilateral& b, const PixelTile& t, int x, int y, float l, float sum, float weight, float plainSum,
            float plainWeight) {
    float smooth = weight > 0 ? sum / weight : l;
    float plain = plainWeight > 0 ? plainSum / plainWeight : l;
    float result = smooth + b.sharpness * (smooth - plain);
    const float* p = t.input + (y + Bilateral::kReach) * t.inputStride + (x + Bilateral::kReach) * 4;
    withLuma(p, fastSRGBToLinear(result), t.output + y * t.outputStride + x * 4);
}

void plainPixel(const Bilateral& b, const PixelTile& t, const LumaPlanes& planes, int x, int y) {
    constexpr int R = Bilateral::kReach;
    const int w = planes.width;
    const std::size_t centre = static_cast<std::size_t>((y + R) * w + x + R);
    const float l = planes.luma[centre];
    float sum = 0, weight = 0, plainSum = 0, plainWeight = 0;
    std::size_t k = 0;
    for (int dy = -R; dy <= R; ++dy) {
        for (int dx = -R; dx <= R; ++dx, ++k) {
            const std::size_t n = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(centre) + dy * w + dx);
            float ws = b.spatial[k] * planes.alpha[n], d = planes.luma[n] - l;
            float wr = ws * b.rangeWeight(d * d * b.rangeScale);
            sum += wr * planes.luma[n];
            weight += wr;
            plainSum += ws * planes.luma[n];
            plainWeight += ws;
        }
    }
    finish(b, t, x, y, l, sum, weight, plainSum, plainWeight);
}

inline Float4 load(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

Bilateral::Bilateral(float noiseLevel, float sharp) : sharpness(sharp), range(&rangeTable()) {
    rangeScale = noiseLevel > 0 ? 1 / (2 * noiseLevel * noiseLevel) : 1e30f;
    for (int dy = -kReach; dy <= kReach; ++dy)
        for (int dx = -kReach; dx <= kReach; ++dx)
            spatial[static_cast<std::size_t>((dy + kReach) * kSide + dx + kReach)] =
                std::exp(-(dx * dx + dy * dy) / 2.0f);
}

void bilateralTilePlain(const Bilateral& b, const PixelTile& t) {
    const LumaPlanes planes(t);
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) plainPixel(b, t, planes, x, y);
}

void bilateralTile(const Bilateral& b, const PixelTile& t) {
    // Range arguments are squares times a positive scale: below the limit
    // their table index is the lanes' truncation.
    constexpr int R = Bilateral::kReach;
    const LumaPlanes planes(t);
    const int w = planes.width;
    const float* luma = planes.luma.data();
    const float* alpha = planes.alpha.data();
    const float* range = b.range->data();
    constexpr float perStep = Bilateral::kRangeSteps / Bilateral::kRangeLimit;
    const Float4 scale = {b.rangeScale, b.rangeScale, b.rangeScale, b.rangeScale};
    const Float4 limit = {Bilateral::kRangeLimit, Bilateral::kRangeLimit, Bilateral::kRangeLimit,
                          Bilateral::kRangeLimit};
    const Float4 steps = {perStep, perStep, perStep, perStep}, zero = {0, 0, 0, 0};
    const Int4 past = {Bilateral::kRangeSteps + 1, Bilateral::kRangeSteps + 1, Bilateral::kRangeSteps + 1,
                       Bilateral::kRangeSteps + 1};
    for (int y = 0; y < t.height; ++y) {
        int x = 0;
        for (; x + 4 <= t.width; x += 4) {
            const std::ptrdiff_t centre = static_cast<std::ptrdiff_t>(y + R) * w + x + R;
            const Float4 l = load(luma + centre);
            Float4 sum = zero, weight = zero, plainSum = zero, plainWeight = zero;
            std::size_t k = 0;
            for (int dy = -R; dy <= R; ++dy) {
                for (int dx = -R; dx <= R; ++dx, ++k) {
                    const std::ptrdiff_t n = centre + dy * w + dx;
                    const Float4 ln = load(luma + n);
                    const Float4 ws = b.spatial[k] * load(alpha + n), d = ln - l;
                    const Float4 arg = d * d * scale;
                    // Past the limit (or NaN), the table's closing 0.
                    const Int4 within = arg < limit;
                    const Float4 inRange = within ? arg : zero;  // converted without overflow
                    const Int4 step = within ? __builtin_convertvector(inRange * steps, Int4) : past;
                    const Float4 rw = {range[step[0]], range[step[1]], range[step[2]], range[step[3]]};
                    const Float4 wr = ws * rw;
                    sum += wr * ln;
                    weight += wr;
                    plainSum += ws * ln;
                    plainWeight += ws;
                }
            }
            for (int i = 0; i < 4; ++i) finish(b, t, x + i, y, l[i], sum[i], weight[i], plainSum[i], plainWeight[i]);
        }
        for (; x < t.width; ++x) plainPixel(b, t, planes, x, y);
    }
}

}  // namespace ci::designed
