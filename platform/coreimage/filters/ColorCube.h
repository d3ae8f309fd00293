#pragma once
// The colour cube's table and its row kernel: each pixel's straight sRGB-
// encoded colour is looked up trilinearly among eight entries. The kernel has
// a pixel-by-pixel form and one for wider vector units, chosen once by what
// the processor has; every form gives the same bits.

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/image/PixelBuffers.h"

namespace ci::colorcube {

using Float4 = float __attribute__((vector_size(16)));

// The table is indexed by straight sRGB-encoded components (red fastest) and
// holds premultiplied sRGB-encoded entries, so that a cube built from colours
// as they are measured matches the picture's colours.
//
// Each entry is one vector of four floats, so a corner is one load and the
// trilinear mix works on all four components at once, in the same order of
// operations as component by component. Each row and plane of the table
// ends with a copy of its last entry: an upper corner is then always one
// entry, row or plane on, even from the last cell (where the place in the
// cell is 0 and both corners hold the same entry).
struct Cube {
    // Where a component falls along one side of the table: the offset of its
    // cell's lower entry, the offset on to the upper one (none on the last),
    // and the place between them.
    struct Axis {
        std::ptrdiff_t lower, upper;
        float place;
    };

    int dimension = 0;
    std::ptrdiff_t rowStride = 0, planeStride = 0;  // entries, with the copies
    // (dimension + 1)^3, each written once by the constructor.
    std::vector<Float4, img::UnclearedAllocator<Float4>> entries;
    std::array<Axis, 256> byteAxes[3];  // per component, for each decoded byte

    // `data`: dimension^3 entries of four floats, red index fastest.
    Cube(int dimension, const void* data);

    Axis axis(int component, float straight) const;
    Float4 mix(const Axis& r, const Axis& g, const Axis& b) const;
    Float4 lookUp(const float* straight) const;
};

// `count` pixels of four floats (linear, premultiplied) at p through the cube
// to o; transparent pixels stay transparent.
void cubeRow(const Cube& cube, const float* p, float* o, int count);

// One form of the row, for the tests that hold every form this processor
// runs to the first, the pixel-by-pixel one.
struct CubeRowForm {
    const char* name;
    void (*row)(const Cube& cube, const float* p, float* o, int count);
};
std::vector<CubeRowForm> cubeRowForms();

}  // namespace ci::colorcube
