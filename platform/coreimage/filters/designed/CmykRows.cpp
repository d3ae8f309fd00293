// The four-colour screen's rows. The vector form keeps every operation of
// the plain one, in the same order and precision, only four inks at a time:
// its pixels are the plain form's, bit for bit.

#include <cstring>

#include "platform/coreimage/filters/designed/Halftone.h"

namespace ci::designed {

namespace {

constexpr double kInkAngles[4] = {15, 75, 0, 45};

using Float4 = float __attribute__((vector_size(16)));
using Int4 = int __attribute__((vector_size(16)));
using Float2 = float __attribute__((vector_size(8)));
using Double2 = double __attribute__((vector_size(16)));

// std::floor lane by lane, with SSE2 only: below 2^52 adding and taking away
// 2^52 (signed as t) rounds to a whole number, which is at most one above
// t; from 2^52 on (and for NaN) t is its own floor. Only -0 comes out as +0,
// which t - floor(t) and so the triangle do not tell apart.
inline Double2 floorOf(Double2 t) {
    const Double2 zero = {0, 0}, big = {0x1p52, 0x1p52}, one = {1, 1};
    const Double2 magnitude = t < zero ? -t : t;
    const Double2 shift = t < zero ? -big : big;
    const Double2 whole = (t + shift) - shift;
    const Double2 below = whole > t ? whole - one : whole;
    return magnitude < big ? below : t;
}

// triangle(), lanes of doubles to lanes of floats.
inline Float2 triangleOf(Double2 t) {
    const Double2 zero = {0, 0}, one = {1, 1}, two = {2, 2};
    const Double2 folded = one - two * (t - floorOf(t));
    return __builtin_convertvector(one - (folded < zero ? -folded : folded), Float2);
}

inline Float4 joined(Float2 a, Float2 b) { return Float4{a[0], a[1], b[0], b[1]}; }

// detail::lookUp() of the first three lanes (the fourth is 0).
inline Float4 lookUp3(const detail::TransferTable& table, Float4 v) {
    const Float4 zero = {0, 0, 0, 0}, one = {1, 1, 1, 1};
    constexpr float kSteps = detail::kTransferSteps;
    v = v > zero ? v : zero;
    v = v < one ? v : one;
    const Float4 x = v * Float4{kSteps, kSteps, kSteps, kSteps};
    const Int4 i = __builtin_convertvector(x, Int4);
    const Float4 f = x - __builtin_convertvector(i, Float4);
    const float* t = table.data();
    const Float4 low = {t[i[0]], t[i[1]], t[i[2]], 0}, high = {t[i[0] + 1], t[i[1] + 1], t[i[2] + 1], 0};
    return low + f * (high - low);
}

// The plain form reaches values the lanes do not handle alike (NaN cells,
// hard edges): such screens keep it.
bool lanesHold(const CmykScreens& s) {
    for (const ScreenGeometry& g : s.inks)
        if (!(std::fabs(g.cx) < 1e15 && std::fabs(g.cy) < 1e15 && g.perCell < 1e15 && -g.softness < g.softness))
            return false;
    return s.ranks != nullptr;
}

}  // namespace

CmykScreens cmykScreens(const Filter& f) {
    const double angle = f.number("inputAngle");
    return {
        {ScreenGeometry(f, angle + kInkAngles[0] * M_PI / 180), ScreenGeometry(f, angle + kInkAngles[1] * M_PI / 180),
         ScreenGeometry(f, angle + kInkAngles[2] * M_PI / 180), ScreenGeometry(f, angle + kInkAngles[3] * M_PI / 180)},
        static_cast<float>(f.number("inputGCR")),
        static_cast<float>(f.number("inputUCR")),
        &dotRanks()};
}

void cmykRowPlain(const CmykScreens& s, const PixelRow& row) {
    const float* p = row.inputs[0];
    float* o = row.output;
    const double y = row.y + 0.5;
    for (int i = 0; i < row.count; ++i, p += 4, o += 4) {
        float c[4];
        unpremultiply(p, c);
        float ink[4];
        for (int k = 0; k < 3; ++k) ink[k] = 1 - std::clamp(fastLinearToSRGB(c[k]), 0.0f, 1.0f);
        float black = std::clamp(s.gcr * std::min({ink[0], ink[1], ink[2]}), 0.0f, 1.0f);
        for (int k = 0; k < 3; ++k) ink[k] = std::clamp(ink[k] - s.ucr * black, 0.0f, 1.0f);
        ink[3] = black;
        const double x = row.x + i + 0.5;
        float printed[4];
        for (int k = 0; k < 4; ++k) {
            double u, v;
            s.inks[static_cast<std::size_t>(k)].cell(x, y, u, v);
            printed[k] = s.inks[static_cast<std::size_t>(k)].cover(ink[k], dotPattern(*s.ranks, u, v));
        }
        const float paper = 1 - printed[3], a = p[3];
        for (int k = 0; k < 3; ++k) o[k] = fastSRGBToLinear((1 - printed[k]) * paper) * a;
        o[3] = a;
    }
}

void cmykRow(const CmykScreens& s, const PixelRow& row) {
    if (!lanesHold(s)) return cmykRowPlain(s, row);
    // Inks 0 and 1 in the first pair of double lanes, 2 and 3 in the second.
    const ScreenGeometry* g = s.inks.data();
    const Double2 cxA = {g[0].cx, g[1].cx}, cxB = {g[2].cx, g[3].cx};
    const Double2 cosA = {g[0].cosA, g[1].cosA}, cosB = {g[2].cosA, g[3].cosA};
    const Double2 sinA = {g[0].sinA, g[1].sinA}, sinB = {g[2].sinA, g[3].sinA};
    const Double2 cellA = {g[0].perCell, g[1].perCell}, cellB = {g[2].perCell, g[3].perCell};
    // The row's share of the cell coordinates.
    const double y = row.y + 0.5;
    const Double2 dyA = Double2{y, y} - Double2{g[0].cy, g[1].cy}, dyB = Double2{y, y} - Double2{g[2].cy, g[3].cy};
    const Double2 dySinA = dyA * sinA, dySinB = dyB * sinB, dyCosA = dyA * cosA, dyCosB = dyB * cosB;
    const Float4 low = Float4{-g[0].softness, -g[1].softness, -g[2].softness, -g[3].softness};
    const Float4 high = Float4{g[0].softness, g[1].softness, g[2].softness, g[3].softness};
    const Float4 span = high - low, fade = {g[0].fade, g[1].fade, g[2].fade, g[3].fade};
    const Float4 zero = {0, 0, 0, 0}, one = {1, 1, 1, 1}, two = {2, 2, 2, 2}, three = {3, 3, 3, 3};
    const Float4 half = {0.5f, 0.5f, 0.5f, 0.5f},
                 steps = {DotRanks::kSteps, DotRanks::kSteps, DotRanks::kSteps, DotRanks::kSteps};
    const Int4 lastStep = {DotRanks::kSteps - 1, DotRanks::kSteps - 1, DotRanks::kSteps - 1, DotRanks::kSteps - 1};
    const float* rank = s.ranks->rank.data();

    const float* p = row.inputs[0];
    float* o = row.output;
    for (int i = 0; i < row.count; ++i, p += 4, o += 4) {
        const float a = p[3];
        if (a == 0) {  // the plain form's colour is a value of the table times a
            o[0] = o[1] = o[2] = 0.0f * a;
            o[3] = a;
            continue;
        }
        // unpremultiply(), then the inks as the plain form clamps them.
        Float4 colour;
        std::memcpy(&colour, p, sizeof colour);
        colour = colour * (a > 0 ? 1.0f / a : 0.0f);
        Float4 encoded = lookUp3(detail::transferTables.toSRGB, colour);
        encoded = encoded < zero ? zero : (one < encoded ? one : encoded);
        Float4 ink = one - encoded;
        const float black = std::clamp(s.gcr * std::min({ink[0], ink[1], ink[2]}), 0.0f, 1.0f);
        ink = ink - s.ucr * black;
        ink = ink < zero ? zero : (one < ink ? one : ink);
        const Float4 value = {ink[0], ink[1], ink[2], black};

        const double x = row.x + i + 0.5;
        const Double2 dxA = Double2{x, x} - cxA, dxB = Double2{x, x} - cxB;
        const Double2 uA = (dxA * cosA + dySinA) * cellA, uB = (dxB * cosB + dySinB) * cellB;
        const Double2 vA = (-dxA * sinA + dyCosA) * cellA, vB = (-dxB * sinB + dyCosB) * cellB;
        const Float4 tu = joined(triangleOf(uA), triangleOf(uB)), tv = joined(triangleOf(vA), triangleOf(vB));
        const Float4 shape = half * (tu * tu + tv * tv) * steps;
        Int4 step = __builtin_convertvector(shape, Int4);
        step = step < lastStep ? step : lastStep;
        const Float4 within = shape - __builtin_convertvector(step, Float4);
        Float4 r0, r1;
        for (int k = 0; k < 4; ++k) {
            r0[k] = rank[step[k]];
            r1[k] = rank[step[k] + 1];
        }
        const Float4 pattern = r0 + within * (r1 - r0);

        Float4 t = (value - pattern - low) / span;
        t = t < zero ? zero : t;
        t = one < t ? one : t;
        const Float4 screened = t * t * (three - two * t);
        const Float4 printed = value + fade * (screened - value);
        const Float4 light = (one - printed) * (one - printed[3]);
        Float4 out = lookUp3(detail::transferTables.toLinear, light) * a;
        out[3] = a;
        std::memcpy(o, &out, sizeof out);
    }
}

}  // namespace ci::designed
