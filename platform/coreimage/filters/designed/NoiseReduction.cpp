// The bilateral tiles. The vector form runs each pixel's sums over its
// neighbours in the plain form's order and precision, only four pixels at a
// time: its pixels are the plain form's, bit for bit.

#include "platform/coreimage/filters/designed/NoiseReduction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/coreimage/EightPixels.h"
#include "platform/coreimage/filters/designed/Luma.h"
#include "platform/coreimage/filters/designed/LumaLanes.h"

namespace ci::designed {

namespace {

using Float4 = float __attribute__((vector_size(16)));
using Int4 = int __attribute__((vector_size(16)));

// The exponential falls by e^(-1/64) a step, as 1024 steps span the limit of 16: an argument of
// 0.5 lands on entry 32, which holds e^-0.5, about 0.607. The table is a function static, filled
// on the first call and then kept, so a Bilateral can hold a bare pointer to it.
const std::array<float, Bilateral::kRangeSteps + 2>& rangeTable() {
    static const auto table = [] {
        std::array<float, Bilateral::kRangeSteps + 2> t{};
        for (int i = 0; i <= Bilateral::kRangeSteps; ++i)
            t[static_cast<std::size_t>(i)] = std::exp(-Bilateral::kRangeLimit * i / Bilateral::kRangeSteps);
        // Entry 1025 lets the vector forms look up a weight in all their lanes without a branch: a
        // lane past the limit is given this index and reads 0.
        t[Bilateral::kRangeSteps + 1] = 0;
        return t;
    }();
    return table;
}

#if defined(__x86_64__) || defined(__i386__)
// Declared ahead of its body because the LumaPlanes constructor calls it, while the body has to
// sit in the AVX2 section further down.
int lumaRowEight(const float* p, int count, float* luma, float* alpha);
#endif

// Encoded luma and alpha of the tile and its reach, row by row.
struct LumaPlanes {
    // Floats from one row of a plane to the next, the reach on both sides included: a tile 64 wide
    // has planes 68 wide. The pixel (x, y) of the tile is therefore at (y + kReach) * width + x +
    // kReach.
    int width;
    std::vector<float> luma, alpha;
    LumaPlanes(const PixelTile& t, bool inLanes) : width(t.width + 2 * Bilateral::kReach) {
        const int h = t.height + 2 * Bilateral::kReach;
        luma.resize(static_cast<std::size_t>(width) * h);
        alpha.resize(luma.size());
        for (int y = 0; y < h; ++y) {
            // The tile's input starts kReach pixels above and to the left of its first output
            // pixel, so the planes begin at t.input itself. Strides count floats, four to a pixel.
            const float* row = t.input + y * t.inputStride;
            float* l = luma.data() + static_cast<std::size_t>(y) * width;
            float* a = alpha.data() + static_cast<std::size_t>(y) * width;
            int x = 0;
#if defined(__x86_64__) || defined(__i386__)
            if (inLanes) x = lumaRowEight(row, width, l, a);
#endif
            // Takes the pixels left over from the lanes, or the whole row when x is still 0.
            for (; x < width; ++x) {
                const float* p = row + x * 4;
                l[x] = fastLinearToSRGB(straightLuma(p));
                // Alpha serves as a neighbour's weight, so it is held to 0 ... 1: a transparent
                // neighbour adds nothing to the sums, and none counts for more than an opaque one.
                a[x] = std::clamp(p[3], 0.0f, 1.0f);
            }
        }
    }
};

// The result of the pixel at (x, y) of the tile from its sums.
void finish(const Bilateral& b, const PixelTile& t, int x, int y, float l, float sum, float weight, float plainSum,
            float plainWeight) {
    // A total weight of 0, as where the whole neighbourhood is transparent, leaves the pixel its
    // own luma instead of dividing by zero.
    float smooth = weight > 0 ? sum / weight : l;
    float plain = plainWeight > 0 ? plainSum / plainWeight : l;
    // The detail put back is what the range weights kept and the plain blur lost. With smooth 0.6,
    // plain 0.5 and sharpness 0.4 the result is 0.6 + 0.4 * 0.1 = 0.64; in flat areas the two
    // averages agree and nothing is added.
    float result = smooth + b.sharpness * (smooth - plain);
    const float* p = t.input + (y + Bilateral::kReach) * t.inputStride + (x + Bilateral::kReach) * 4;
    withLuma(p, fastSRGBToLinear(result), t.output + y * t.outputStride + x * 4);
}

// Gathers two averages over the same 25 neighbours: one weighted by distance, alpha and likeness
// of luma, the other by distance and alpha alone. This is the reference for the vector forms, so a
// change to the order of its additions or products must be made in them too.
void plainPixel(const Bilateral& b, const PixelTile& t, const LumaPlanes& planes, int x, int y) {
    constexpr int R = Bilateral::kReach;
    const int w = planes.width;
    const std::size_t centre = static_cast<std::size_t>((y + R) * w + x + R);
    const float l = planes.luma[centre];
    float sum = 0, weight = 0, plainSum = 0, plainWeight = 0;
    // Steps through b.spatial in the order the constructor filled it, dy outside and dx inside.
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

// Copies the four floats because p may start at any float of a plane, while reading through a
// Float4 pointer would demand 16-byte alignment.
inline Float4 load(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC push_options
#pragma GCC target("avx2")

// Does the whole eights of a row and returns how many pixels that was, leaving up to seven for the
// caller's loop. The planes are stored in row order so that a neighbour is a plain offset away,
// hence the reordering before each store.
int lumaRowEight(const float* p, int count, float* luma, float* alpha) {
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1);
    int x = 0;
    for (; x + 8 <= count; x += 8, p += 32) {
        const lanes::Eight e = lanes::transposed(p);
        _mm256_storeu_ps(luma + x, lumalanes::inRowOrder(
                                       lanes::lookUp8(detail::transferTables.toSRGB, lumalanes::straightLumas(e))));
        // std::clamp: below 0 is 0, above 1 is 1, NaN stays.
        const __m256 a = _mm256_blendv_ps(e.alpha, one, _mm256_cmp_ps(one, e.alpha, _CMP_LT_OQ));
        _mm256_storeu_ps(alpha + x,
                         lumalanes::inRowOrder(_mm256_blendv_ps(a, zero, _mm256_cmp_ps(e.alpha, zero, _CMP_LT_OQ))));
    }
    return x;
}

// Eight pixels of a row of the tile at once, from x on, as the plain pixel
// sums them and finish() ends them; how far it got.
int bilateralEights(const Bilateral& b, const PixelTile& t, const LumaPlanes& planes, int y) {
    constexpr int R = Bilateral::kReach;
    const int w = planes.width;
    const float* luma = planes.luma.data();
    const float* alpha = planes.alpha.data();
    const float* range = b.range->data();
    constexpr float perStep = Bilateral::kRangeSteps / Bilateral::kRangeLimit;
    const __m256 scale = _mm256_set1_ps(b.rangeScale), limit = _mm256_set1_ps(Bilateral::kRangeLimit);
    const __m256 steps = _mm256_set1_ps(perStep), zero = _mm256_setzero_ps();
    const __m256i past = _mm256_set1_epi32(Bilateral::kRangeSteps + 1);
    int x = 0;
    for (; x + 8 <= t.width; x += 8) {
        const std::ptrdiff_t centre = static_cast<std::ptrdiff_t>(y + R) * w + x + R;
        // Luma and alpha come from the planes in row order and the sums stay in it; lane order
        // matters only once the pixels' colours are loaded.
        const __m256 l = _mm256_loadu_ps(luma + centre);
        __m256 sum = zero, weight = zero, plainSum = zero, plainWeight = zero;
        std::size_t k = 0;
        for (int dy = -R; dy <= R; ++dy) {
            for (int dx = -R; dx <= R; ++dx, ++k) {
                const std::ptrdiff_t n = centre + dy * w + dx;
                // With x + 8 <= t.width, even the rightmost neighbours, at x + 2 + 7, stay inside
                // the plane's row, since it is four wider than the tile.
                const __m256 ln = _mm256_loadu_ps(luma + n);
                const __m256 ws = _mm256_mul_ps(_mm256_set1_ps(b.spatial[k]), _mm256_loadu_ps(alpha + n));
                const __m256 d = _mm256_sub_ps(ln, l);
                const __m256 arg = _mm256_mul_ps(_mm256_mul_ps(d, d), scale);
                // Past the limit (or NaN), the table's closing 0.
                const __m256 within = _mm256_cmp_ps(arg, limit, _CMP_LT_OQ);
                // Arguments outside the limit are masked to 0 before the conversion to int, then
                // their index is replaced by the closing entry's, so the gather stays inside the
                // table whatever the argument was.
                const __m256i step =
                    _mm256_blendv_epi8(past, _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_and_ps(arg, within), steps)),
                                       _mm256_castps_si256(within));
                const __m256 wr = _mm256_mul_ps(ws, _mm256_i32gather_ps(range, step, 4));
                sum = _mm256_add_ps(sum, _mm256_mul_ps(wr, ln));
                weight = _mm256_add_ps(weight, wr);
                plainSum = _mm256_add_ps(plainSum, _mm256_mul_ps(ws, ln));
                plainWeight = _mm256_add_ps(plainWeight, ws);
            }
        }
        // finish(), in the lanes of the pixels' own colours.
        const __m256 smooth = _mm256_blendv_ps(l, _mm256_div_ps(sum, weight), _mm256_cmp_ps(weight, zero, _CMP_GT_OQ));
        // Both quotients are worked out in every lane; where a total weight is not above 0, the
        // blend drops the 0 / 0 and keeps l.
        const __m256 plain =
            _mm256_blendv_ps(l, _mm256_div_ps(plainSum, plainWeight), _mm256_cmp_ps(plainWeight, zero, _CMP_GT_OQ));
        const __m256 result =
            _mm256_add_ps(smooth, _mm256_mul_ps(_mm256_set1_ps(b.sharpness), _mm256_sub_ps(smooth, plain)));
        // The target is still in row order here, while the pixels loaded next are in the order of
        // lanes::transposed; without the reordering, pixels would take each other's luma.
        const __m256 target = lumalanes::inLaneOrder(lanes::lookUp8(detail::transferTables.toLinear, result));
        lanes::Eight p = lanes::transposed(t.input + (y + R) * t.inputStride + (x + R) * 4);
        lumalanes::withLumas(p, lumalanes::straightLumas(p), target);
        lanes::store(t.output + y * t.outputStride + x * 4, p);
    }
    return x;
}

// The plain sharpening on whole eights, returning how many pixels it did. Everything derived from
// p is in lane order, so only the blur, read straight from memory, has to be reordered.
int sharpenEights(float sharpness, const float* around, const PixelRow& row) {
    const float* in = row.inputs[0];
    int i = 0;
    for (; i + 8 <= row.count; i += 8) {
        lanes::Eight p = lanes::transposed(in + 4 * i);
        const __m256 own = lumalanes::straightLumas(p);
        const __m256 l = lanes::lookUp8(detail::transferTables.toSRGB, own);
        const __m256 blurred = lumalanes::inLaneOrder(_mm256_loadu_ps(around + i));
        const __m256 sharp = _mm256_add_ps(l, _mm256_mul_ps(_mm256_set1_ps(sharpness), _mm256_sub_ps(l, blurred)));
        lumalanes::withLumas(p, own, lanes::lookUp8(detail::transferTables.toLinear, sharp));
        lanes::store(row.output + 4 * i, p);
    }
    return i;
}

#pragma GCC pop_options
#endif

}  // namespace

// The spatial weights are a Gaussian of deviation 1: 1 at the centre, about 0.607 beside it and
// 0.018 in the corners. They are not normalised, because finish() divides by the weights' sum.
Bilateral::Bilateral(float noiseLevel, float sharp) : sharpness(sharp), range(&rangeTable()) {
    // The scale makes d * d * rangeScale the Gaussian's exponent. A level of 0.02 gives 1250, so a
    // luma difference of 0.02 has the argument 0.5 and weighs about 0.607, and from about 0.113 on
    // a neighbour weighs nothing. A level of 0 or less takes a huge scale, under which practically
    // only neighbours of equal luma count.
    rangeScale = noiseLevel > 0 ? 1 / (2 * noiseLevel * noiseLevel) : 1e30f;
    for (int dy = -kReach; dy <= kReach; ++dy)
        for (int dx = -kReach; dx <= kReach; ++dx)
            spatial[static_cast<std::size_t>((dy + kReach) * kSide + dx + kReach)] =
                std::exp(-(dx * dx + dy * dy) / 2.0f);
}

// Builds its planes without lanes too, so that no step of the reference depends on the vector
// code.
void bilateralTilePlain(const Bilateral& b, const PixelTile& t) {
    const LumaPlanes planes(t, false);
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) plainPixel(b, t, planes, x, y);
}

// Each row is done in eights where the processor has them, then in fours, then singly: a tile 15
// wide takes 8, 4 and 3 pixels. The three read the same planes and share x, so each begins where
// the last stopped.
void bilateralTile(const Bilateral& b, const PixelTile& t) {
    // Range arguments are squares times a positive scale: below the limit
    // their table index is the lanes' truncation.
    constexpr int R = Bilateral::kReach;
#if defined(__x86_64__) || defined(__i386__)
    const bool eights = lanes::hasEight();
#else
    const bool eights = false;
#endif
    const LumaPlanes planes(t, eights);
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
#if defined(__x86_64__) || defined(__i386__)
        if (eights) x = bilateralEights(b, t, planes, y);
#endif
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
                    // The table is read lane by lane, as these generic vectors have no gather; the
                    // indices run from 0 to 1025, all inside it.
                    const Float4 rw = {range[step[0]], range[step[1]], range[step[2]], range[step[3]]};
                    const Float4 wr = ws * rw;
                    sum += wr * ln;
                    weight += wr;
                    plainSum += ws * ln;
                    plainWeight += ws;
                }
            }
            // The sums end in the same finish() as the plain pixel's, one lane at a time.
            for (int i = 0; i < 4; ++i) finish(b, t, x + i, y, l[i], sum[i], weight[i], plainSum[i], plainWeight[i]);
        }
        for (; x < t.width; ++x) plainPixel(b, t, planes, x, y);
    }
}

// Needs row.count values in `around`, on the encoded scale like l. A luma of 0.5 over a blur of
// 0.4 with sharpness 0.5 becomes 0.5 + 0.5 * 0.1 = 0.55, which is made linear again before the
// pixel takes it.
void sharpenRowPlain(float sharpness, const float* around, const PixelRow& row) {
    const float* p = row.inputs[0];
    float* o = row.output;
    for (int i = 0; i < row.count; ++i, p += 4, o += 4) {
        const float l = fastLinearToSRGB(straightLuma(p));
        const float sharp = l + sharpness * (l - around[i]);
        withLuma(p, fastSRGBToLinear(sharp), o);
    }
}

void sharpenRow(float sharpness, const float* around, const PixelRow& row) {
    int done = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (lanes::hasEight()) done = sharpenEights(sharpness, around, row);
#endif
    // The blur is not part of the row, so it has to be moved on by the same count as the row;
    // otherwise the remaining pixels would be compared with the wrong blur values.
    sharpenRowPlain(sharpness, around + done, RowAfter(row, done).row());
}

}  // namespace ci::designed
