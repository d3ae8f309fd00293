// Colour kernels in vector lanes against their plain pixel-by-pixel rows:
// the same bits on grain, thin lines, clear and translucent pixels and
// colours past 0 and 1.

#include <cmath>
#include <vector>

#include "platform/coreimage/filters/ColorRows.h"
#include "tests/coreimage/Fixtures.h"

using namespace citest;

namespace {

template <class Plain, class Lanes>
void expectSameRows(const char* what, Plain plain, Lanes lanes) {
    constexpr int kCount = 223;
    for (int y = 0; y < 6; ++y) {
        const std::vector<float> in = detailedPixels(kCount, y, y);
        const float* inputs[] = {in.data()};
        std::vector<float> a(in.size(), 7), b(in.size(), 7);
        plain({inputs, a.data(), kCount, 0, y});
        lanes({inputs, b.data(), kCount, 0, y});
        for (std::size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ(bits(a[i]), bits(b[i]))
                << what << " row " << y << " float " << i << ": " << a[i] << " against " << b[i];
    }
}

TEST(ColorRows, ColorControlsInVectorLanesEqualThePlainRowBitForBit) {
    const ci::colorrows::ColorControls cases[] = {
        {1, 0, 1}, {0, 0.15f, 0.9f}, {0.4f * 0.5f + 0.1f, 0.1f, 1.2f}, {1.3f, -0.04f, 0.45f}, {2, 0.7f, 4}};
    for (const auto& c : cases)
        expectSameRows(
            "colour controls", [&](const ci::PixelRow& row) { ci::colorrows::colorControlsPlain(c, row); },
            [&](const ci::PixelRow& row) { ci::colorrows::colorControls(c, row); });
}

// Matrices that keep, mix and swap the channels, feed alpha into colour,
// make alpha from colour and add a bias.
TEST(ColorRows, TheMatrixInVectorLanesEqualsThePlainRowBitForBit) {
    const ci::colorrows::Matrix cases[] = {
        {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, {0, 0, 0, 0}},
        {{{0.1f, 0, 1, 0.1f}, {0, 1, 0, 0}, {0.1f, 0.1f, 0.1f, 1}, {0, 0, 0, 1}}, {0, 0, 0, 0}},
        {{{0.393f, 0.769f, 0.189f, 0}, {0.349f, 0.686f, 0.168f, 0}, {0.272f, 0.534f, 0.131f, 0}, {0, 0, 0, 1}},
         {0.02f, -0.01f, 0.3f, 0}},
        {{{0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0.3f, 0.6f, 0.1f, 0}}, {0, 0, 0, 0.05f}},
        {{{-1, 0, 0, 0}, {0, 2.5f, 0, 0.2f}, {0, 0, 1, -0.4f}, {0, 0, 0, 0.5f}}, {1, 0, 0, 0.25f}},
    };
    for (const auto& m : cases)
        expectSameRows(
            "matrix", [&](const ci::PixelRow& row) { ci::colorrows::matrixRowPlain(m, row); },
            [&](const ci::PixelRow& row) { ci::colorrows::matrixRow(m, row); });
}

}  // namespace

// Powers below, at and above 1 (and the picture's NaN and infinite components
// past the fixture's), as a run of opaque decoded pixels and as single ones.
TEST(ColorRows, GammaRowsRaisedTogetherEqualThePlainRowBitForBit) {
    // Opaque decoded pixels, then the rest of the row broken up.
    constexpr int kCount = 97;
    std::vector<float> opaque(kCount * 4);
    for (int i = 0; i < kCount; ++i) {
        for (int c = 0; c < 3; ++c)
            opaque[static_cast<std::size_t>(i * 4 + c)] =
                ci::byteToLinear(static_cast<std::uint8_t>((i * 37 + c * 91) % 256));
        opaque[static_cast<std::size_t>(i * 4 + 3)] = 1;
    }
    opaque[50 * 4] = 0.3f;
    opaque[60 * 4 + 1] = std::nanf("");
    opaque[70 * 4 + 2] = -INFINITY;
    opaque[80 * 4 + 3] = 0.5f;
    for (float power : {0.6f, 1.0f, 1.5f, 2.2f, 0.25f}) {
        const ci::colorrows::Gamma gamma(power);
        expectSameRows(
            "gamma", [&](const ci::PixelRow& row) { ci::colorrows::gammaRowPlain(gamma, row); },
            [&](const ci::PixelRow& row) { ci::colorrows::gammaRow(gamma, row); });
        const float* inputs[] = {opaque.data()};
        std::vector<float> a(opaque.size(), 7), b(opaque.size(), 7);
        ci::colorrows::gammaRowPlain(gamma, {inputs, a.data(), kCount, 0, 0});
        ci::colorrows::gammaRow(gamma, {inputs, b.data(), kCount, 0, 0});
        for (std::size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ(bits(a[i]), bits(b[i]))
                << "power " << power << " float " << i << ": " << a[i] << " against " << b[i];
    }
}
