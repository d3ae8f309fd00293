#pragma once
// Rows of colour kernels: pixel by pixel as colorKernel runs them, and the
// same values with a pixel's components in vector lanes. The kernels with
// both forms are declared here so that the two can be held to each other.

#include <array>
#include <cstring>

#include "platform/coreimage/Kernel.h"

namespace ci::colorrows {

using Float4 = float __attribute__((vector_size(16)));

inline Float4 splat(float v) { return Float4{v, v, v, v}; }

// colorRow with `change(Float4& rgba)` on the straight colour in lanes
// 0 to 2; lane 3 comes in as the alpha and goes out as the alpha, whatever
// the change leaves there.
template <class Change>
void laneRow(const PixelRow& row, const Change& change) {
    const float* in = row.inputs[0];
    float* out = row.output;
    for (int i = 0; i < row.count; ++i, in += 4, out += 4) {
        Float4 c;
        std::memcpy(&c, in, sizeof c);
        const float a = in[3];
        if (a == 1) {  // opaque, as photographs are: premultiplied is straight
            change(c);
            c[3] = a;
            std::memcpy(out, &c, sizeof c);
            continue;
        }
        c = c * (a > 0 ? 1.0f / a : 0.0f);
        c[3] = a;
        change(c);
        c = c * a;
        c[3] = a;
        std::memcpy(out, &c, sizeof c);
    }
}

// Each component the dot product of the straight colour (with its alpha)
// and a row of m, plus bias; the result premultiplied by its own alpha.
struct Matrix {
    float m[4][4] = {};
    float bias[4] = {};
};
void matrixRowPlain(const Matrix& matrix, const PixelRow& row);
void matrixRow(const Matrix& matrix, const PixelRow& row);

struct ColorControls {
    float saturation = 1, brightness = 0, contrast = 1;
};
void colorControlsPlain(const ColorControls& controls, const PixelRow& row);
void colorControls(const ColorControls& controls, const PixelRow& row);

// Each component of the straight colour raised to `power`, its sign kept;
// the decoded bytes of opaque pixels read from `table`, their powers made once.
struct Gamma {
    explicit Gamma(float power);
    float power;
    std::array<float, 256> table;
};
void gammaRowPlain(const Gamma& gamma, const PixelRow& row);
void gammaRow(const Gamma& gamma, const PixelRow& row);

}  // namespace ci::colorrows
