// Colour kernels in vector lanes against their plain pixel-by-pixel rows:
// the same bits on grain, thin lines, clear and translucent pixels and
// colours past 0 and 1.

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

}  // namespace
