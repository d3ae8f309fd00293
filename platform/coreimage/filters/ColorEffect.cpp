// Colour effects: the colour cube, the component extremes and mask to alpha.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/Families.h"
#include "platform/foundation/Log.h"

namespace ci {

namespace {

Parameter inputImage() { return imageParameter("inputImage", "The image to change."); }

Image input(const Filter& f) { return *f.image("inputImage"); }

std::optional<Image> maximumComponent(const Filter& f) {
    return colorKernel(input(f), [](float* c) { c[0] = c[1] = c[2] = std::max({c[0], c[1], c[2]}); });
}

std::optional<Image> minimumComponent(const Filter& f) {
    return colorKernel(input(f), [](float* c) { c[0] = c[1] = c[2] = std::min({c[0], c[1], c[2]}); });
}

// White, as opaque as the input is light.
std::optional<Image> maskToAlpha(const Filter& f) {
    Image in = input(f);
    return pointKernel({in}, in.extent(), [](const PixelRow& row) {
        const float* p = row.inputs[0];
        float* o = row.output;
        for (int i = 0; i < row.count; ++i, p += 4, o += 4) o[0] = o[1] = o[2] = o[3] = luma709(p[0], p[1], p[2]);
    });
}

// --- CIColorCube -------------------------------------------------------------

// The table is indexed by straight sRGB-encoded components (red fastest) and
// holds premultiplied sRGB-encoded entries, so that a cube built from colours
// as they are measured matches the picture's colours.
//
// Each entry is one vector of four floats, so a corner is one load and the
// trilinear mix works on all four components at once, in the same order of
// operations as component by component. Where each component's cell and
// place in it come from is worked out once per byte: opaque pixels read from
// a bitmap take them from there, others compute them (the same values).
using Float4 = float __attribute__((vector_size(16)));

struct Cube {
    // Where a component falls along one side of the table: the offset of its
    // cell's lower entry, the offset on to the upper one (none on the last),
    // and the place between them.
    struct Axis {
        std::ptrdiff_t lower, upper;
        float place;
    };

    int dimension = 0;
    std::vector<Float4> entries;        // dimension^3
    std::array<Axis, 256> byteAxes[3];  // per component, for each decoded byte

    Axis axis(int component, float straight) const {
        const int last = dimension - 1;
        const std::ptrdiff_t stride = component == 0   ? 1
                                      : component == 1 ? dimension
                                                       : std::ptrdiff_t(dimension) * dimension;
        const float v = std::clamp(fastLinearToSRGB(straight), 0.0f, 1.0f) * static_cast<float>(last);
        const int lo = std::min(static_cast<int>(v), last);
        return {lo * stride, lo < last ? stride : 0, v - static_cast<float>(lo)};
    }

    void prepare() {
        for (int c = 0; c < 3; ++c)
            for (int b = 0; b < 256; ++b)
                byteAxes[c][static_cast<std::size_t>(b)] = axis(c, byteToLinear(static_cast<std::uint8_t>(b)));
    }

    Float4 mix(const Axis& r, const Axis& g, const Axis& b) const {
        const std::ptrdiff_t dr = r.upper, dg = g.upper, db = b.upper;
        const Float4* at = &entries[static_cast<std::size_t>(r.lower + g.lower + b.lower)];
        const Float4 p0 = {r.place, r.place, r.place, r.place}, p1 = {g.place, g.place, g.place, g.place},
                     p2 = {b.place, b.place, b.place, b.place};
        const Float4 c00 = at[0] + p0 * (at[dr] - at[0]);
        const Float4 c10 = at[dg] + p0 * (at[dg + dr] - at[dg]);
        const Float4 c01 = at[db] + p0 * (at[db + dr] - at[db]);
        const Float4 c11 = at[db + dg] + p0 * (at[db + dg + dr] - at[db + dg]);
        const Float4 c0 = c00 + p1 * (c10 - c00), c1 = c01 + p1 * (c11 - c01);
        return c0 + p2 * (c1 - c0);
    }

    Float4 lookUp(const float* straight) const {
        return mix(axis(0, straight[0]), axis(1, straight[1]), axis(2, straight[2]));
    }
};

std::optional<Image> colorCube(const Filter& f) {
    int dimension = static_cast<int>(f.number("inputCubeDimension"));
    Data data = f.data("inputCubeData");
    const std::size_t expected = static_cast<std::size_t>(dimension) * dimension * dimension * 4 * sizeof(float);
    if (data.empty()) return input(f);  // no table: nothing to change
    if (data.size() != expected) {
        fnd::log("CIColorCube: cube data of " + std::to_string(data.size()) + " bytes does not fit dimension " +
                 std::to_string(dimension));
        return std::nullopt;
    }
    auto cube = std::make_shared<Cube>();
    cube->dimension = dimension;
    cube->entries.resize(expected / sizeof(Float4));
    std::memcpy(cube->entries.data(), data.bytes().data(), expected);
    cube->prepare();

    Image in = input(f);
    return pointKernel({in}, in.extent(), [cube](const PixelRow& row) {
        const float* p = row.inputs[0];
        float* o = row.output;
        for (int i = 0; i < row.count; ++i, p += 4, o += 4) {
            if (p[3] == 0) {  // transparent stays transparent, whatever the table holds at black
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            Float4 e;
            float a;
            const int r = p[3] == 1 ? decodedByte(p[0]) : -1, g = r >= 0 ? decodedByte(p[1]) : -1,
                      b = g >= 0 ? decodedByte(p[2]) : -1;
            if (b >= 0) {
                e = cube->mix(cube->byteAxes[0][static_cast<std::size_t>(r)],
                              cube->byteAxes[1][static_cast<std::size_t>(g)],
                              cube->byteAxes[2][static_cast<std::size_t>(b)]);
                a = e[3];
            } else {
                float c[4];
                unpremultiply(p, c);
                e = cube->lookUp(c);
                a = e[3] * c[3];
            }
            if (e[3] == 1 && a == 1) {  // an opaque entry for an opaque pixel: nothing to divide
                o[0] = fastSRGBToLinear(e[0]);
                o[1] = fastSRGBToLinear(e[1]);
                o[2] = fastSRGBToLinear(e[2]);
                o[3] = 1;
                continue;
            }
            const float k = e[3] > 0 ? 1.0f / e[3] : 0.0f;
            o[0] = fastSRGBToLinear(e[0] * k) * a;
            o[1] = fastSRGBToLinear(e[1] * k) * a;
            o[2] = fastSRGBToLinear(e[2] * k) * a;
            o[3] = a;
        }
    });
}

}  // namespace

void declareColorEffectFilters(FilterList& list) {
    list.push_back({"CIColorCube",
                    "Looks each colour up in a 3D table, trilinearly.",
                    {inputImage(),
                     numberParameter("inputCubeDimension", 2, {.minimum = 2, .maximum = 128},
                                     "Entries along each side of the table."),
                     dataParameter("inputCubeData",
                                   "dimension^3 entries of four floats (premultiplied RGBA), red index fastest.")},
                    ExtentRule::Input,
                    colorCube});
    list.push_back({"CIMaximumComponent",
                    "Grey of the largest of red, green and blue.",
                    {inputImage()},
                    ExtentRule::Input,
                    maximumComponent});
    list.push_back({"CIMinimumComponent",
                    "Grey of the smallest of red, green and blue.",
                    {inputImage()},
                    ExtentRule::Input,
                    minimumComponent});
    list.push_back({"CIMaskToAlpha",
                    "White whose alpha is the input's luma: light stays, dark turns transparent.",
                    {inputImage()},
                    ExtentRule::Input,
                    maskToAlpha});
}

}  // namespace ci
