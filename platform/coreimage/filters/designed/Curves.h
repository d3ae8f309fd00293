#pragma once
// Tone curves of the designed filters: a monotone spline through control
// points, and a table that applies a curve drawn on sRGB-encoded values to
// linear light in one lookup.

#include <algorithm>
#include <array>
#include <vector>

namespace ci::designed {

struct CurvePoint {
    double x = 0, y = 0;
};

// The monotone cubic through the points (sorted by x; points of one x are
// averaged): it never overshoots between two points, so a curve stays as
// smooth and as ordered as its points. Flat past the first and last point.
class MonotoneCurve {
public:
    explicit MonotoneCurve(std::vector<CurvePoint> points);
    double operator()(double x) const;

private:
    std::vector<double> xs_, ys_, slopes_;
};

// A function of linear light, tabulated over 0...1 and constant outside.
class ToneTable {
public:
    static constexpr int kSteps = 4096;

    // decode(curve(encode(v))): the curve works on sRGB-encoded values, as a
    // person draws it; the table maps linear light to linear light.
    template <class Curve>
    static ToneTable onEncoded(const Curve& curve);
    // The same for a curve that already works on linear light.
    template <class Curve>
    static ToneTable onLinear(const Curve& curve);

    float operator()(float v) const {
        if (!(v > 0)) return table_[0];
        if (v >= 1) return table_[kSteps];
        float x = v * kSteps;
        int i = static_cast<int>(x);
        float f = x - static_cast<float>(i);
        return table_[static_cast<std::size_t>(i)] +
               f * (table_[static_cast<std::size_t>(i) + 1] - table_[static_cast<std::size_t>(i)]);
    }

    // The table's kSteps + 2 values, for vector forms of operator().
    const float* values() const { return table_.data(); }

private:
    std::array<float, kSteps + 2> table_{};
};

// Exact transfer curves in double precision, for building tables.
double encodeSRGB(double linear);
double decodeSRGB(double encoded);

template <class Curve>
ToneTable ToneTable::onEncoded(const Curve& curve) {
    return onLinear([&curve](double v) { return decodeSRGB(curve(encodeSRGB(v))); });
}

template <class Curve>
ToneTable ToneTable::onLinear(const Curve& curve) {
    ToneTable t;
    for (int i = 0; i <= kSteps; ++i)
        t.table_[static_cast<std::size_t>(i)] = static_cast<float>(curve(double(i) / kSteps));
    t.table_[kSteps + 1] = t.table_[kSteps];
    return t;
}

// 0 below a, 1 above b, a smooth ramp between (a step at a when a >= b).
inline float smoothStep(float a, float b, float v) {
    if (!(b > a)) return v < a ? 0.0f : 1.0f;
    float t = (v - a) / (b - a);
    // Clamped without branches (the same values, NaN and -0 included): across
    // a halftone's dot edges the branches would be mispredicted pixel by pixel.
    t = std::min(std::max(t, 0.0f), 1.0f);
    return t * t * (3 - 2 * t);
}

}  // namespace ci::designed
