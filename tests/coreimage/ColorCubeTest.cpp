// The colour cube's row forms against a straightforward trilinear lookup
// written component by component over the table as given: the same bits on
// grain, thin lines, clear and translucent pixels, colours at and past 0 and
// 1, every byte on each axis and runs of clear pixels, for tables of several
// sizes and rows of odd lengths.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/coreimage/filters/ColorCube.h"
#include "tests/coreimage/Fixtures.h"

using namespace citest;
using ci::colorcube::Cube;
using ci::colorcube::CubeRowForm;

namespace {

struct Reference {
    int dimension;
    const std::vector<float>& table;

    float entry(int r, int g, int b, int component) const {
        return table[static_cast<std::size_t>(4 * (r + dimension * (g + dimension * b)) + component)];
    }

    // The pixel's straight colour, its cell and the place in it along each side, then the mix.
    void pixel(const float* p, float* o) const {
        const float a = p[3];
        if (a == 0) {
            o[0] = o[1] = o[2] = o[3] = 0;
            return;
        }
        const float k = a > 0 ? 1.0f / a : 0.0f;
        const int last = dimension - 1;
        int lo[3], hi[3];
        float place[3];
        for (int c = 0; c < 3; ++c) {
            const float v = std::clamp(ci::fastLinearToSRGB(p[c] * k), 0.0f, 1.0f) * static_cast<float>(last);
            lo[c] = std::min(static_cast<int>(v), last);
            hi[c] = std::min(lo[c] + 1, last);
            place[c] = v - static_cast<float>(lo[c]);
        }
        float e[4];
        for (int j = 0; j < 4; ++j) {
            auto along = [&](int g, int b) {
                const float low = entry(lo[0], g, b, j);
                return low + place[0] * (entry(hi[0], g, b, j) - low);
            };
            const float c00 = along(lo[1], lo[2]), c10 = along(hi[1], lo[2]);
            const float c01 = along(lo[1], hi[2]), c11 = along(hi[1], hi[2]);
            const float c0 = c00 + place[1] * (c10 - c00), c1 = c01 + place[1] * (c11 - c01);
            e[j] = c0 + place[2] * (c1 - c0);
        }
        const float shown = e[3] * a;
        const float ke = e[3] > 0 ? 1.0f / e[3] : 0.0f;
        for (int j = 0; j < 3; ++j) o[j] = ci::fastSRGBToLinear(e[j] * ke) * shown;
        o[3] = shown;
    }
};

// Entries of every kind: a hue key's (colours kept or made clear), translucent
// ones, clear ones with colour, and some past 0 and 1.
std::vector<float> tableOf(int dimension, std::uint32_t seed) {
    std::vector<float> t;
    const float top = static_cast<float>(dimension - 1);
    std::uint32_t h = seed;
    for (int b = 0; b < dimension; ++b)
        for (int g = 0; g < dimension; ++g)
            for (int r = 0; r < dimension; ++r) {
                h = h * 1664525u + 1013904223u;
                const int kind = static_cast<int>(h >> 28);
                const float noise = static_cast<float>(h >> 8 & 0xffff) / 65535.0f;
                float a = kind < 9 ? 1.0f : kind < 12 ? 0.0f : kind < 15 ? noise : 1.25f;
                const float lift = kind == 11 ? 0.3f : 0.0f;  // colour in a clear entry
                t.insert(t.end(), {g / top * a + lift, b / top * a, (r / top - 0.1f * noise) * a * 1.2f, a});
            }
    return t;
}

// Opaque pixels of every byte on each axis in turn, then colours exactly at
// 0 and 1 and just past them, opaque and translucent, and a clear pixel with colour.
std::vector<float> edgePixels() {
    std::vector<float> px;
    for (int axis = 0; axis < 3; ++axis)
        for (int v = 0; v < 256; ++v) {
            float c[3] = {ci::byteToLinear(static_cast<std::uint8_t>(255 - v)), ci::byteToLinear(90),
                          ci::byteToLinear(static_cast<std::uint8_t>(v / 2))};
            c[axis] = ci::byteToLinear(static_cast<std::uint8_t>(v));
            px.insert(px.end(), {c[0], c[1], c[2], 1.0f});
        }
    for (float a : {1.0f, 0.5f, 200.0f / 255.0f})
        for (float v : {0.0f, 1.0f, -0.0f, -1e-6f, 1.000001f, 3.0f, -2.0f})
            px.insert(px.end(), {v * a, (1 - v) * a, v * a, a});
    px.insert(px.end(), {0.4f, 0.2f, 0.1f, 0.0f});
    return px;
}

void expectFormsMatchTheReference(const std::vector<float>& in, int count, const std::string& what) {
    for (int dimension : {2, 3, 17, 64}) {
        const std::vector<float> table = tableOf(dimension, static_cast<std::uint32_t>(dimension) * 7919u);
        const Cube cube(dimension, table.data());
        const Reference reference{dimension, table};
        std::vector<float> expected(in.size());
        for (std::size_t i = 0; i < in.size(); i += 4) reference.pixel(&in[i], &expected[i]);
        for (const CubeRowForm& form : ci::colorcube::cubeRowForms()) {
            std::vector<float> out(in.size() + 4, 7);
            // Rows of the given length, the last one what is left.
            for (int first = 0; first < static_cast<int>(in.size() / 4); first += count)
                form.row(cube, &in[static_cast<std::size_t>(first) * 4], &out[static_cast<std::size_t>(first) * 4],
                         std::min(count, static_cast<int>(in.size() / 4) - first));
            for (std::size_t i = 0; i < in.size(); ++i)
                ASSERT_EQ(bits(out[i]), bits(expected[i]))
                    << form.name << ", " << what << ", side " << dimension << ", rows of " << count << ", pixel "
                    << i / 4 << " component " << i % 4 << ": " << out[i] << " against " << expected[i];
            EXPECT_EQ(bits(out[in.size()]), bits(7.0f)) << form.name << " wrote past the row";
        }
    }
}

TEST(ColorCube, EveryRowFormGivesTheTrilinearLookUpBitForBit) {
    std::vector<float> detailed;
    for (int y = 0; y < 4; ++y) {
        const std::vector<float> row = detailedPixels(151, y, 3 * y);
        detailed.insert(detailed.end(), row.begin(), row.end());
    }
    // Runs of transparent pixels, some with colour left in them, as about a turned picture.
    std::vector<float> runs = detailedPixels(200, 1);
    for (int i = 0; i < 200; ++i)
        if (i < 40 || (i >= 100 && i < 133) || i == 170) runs[static_cast<std::size_t>(4 * i + 3)] = 0;
    const std::vector<float> edges = edgePixels();
    for (int count : {1, 7, 16, 17, 45, 151, 300})
        for (const auto& [what, in] : {std::pair<std::string, const std::vector<float>&>{"detailed", detailed},
                                       {"edges", edges},
                                       {"clear runs", runs}})
            expectFormsMatchTheReference(in, count, what);
}

}  // namespace
