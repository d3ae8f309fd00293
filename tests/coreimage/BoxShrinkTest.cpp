// Block averages: the same floats as libvips' own shrinks, for one and four
// bands, small and large factors, and regions that take many blocks of rows.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/coreimage/BoxShrink.h"
#include "platform/image/Image.h"

namespace {

// Grain over six decades, with a thin bright line every fifth row and a
// dark column every seventh: sums of such values round differently in
// float and in double, so only the same order of work gives the same bits.
vips::VImage grain(int width, int height, int bands, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> values(static_cast<std::size_t>(width) * height * bands);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int b = 0; b < bands; ++b) {
                float v = unit(random) * std::pow(10.0f, static_cast<float>(static_cast<int>(random() % 6)) - 3);
                if (y % 5 == 2) v += 3.5f;
                if (x % 7 == 0) v *= 1e-4f;
                values[(static_cast<std::size_t>(y) * width + x) * bands + b] = v;
            }
    // Written into an image of its own: the values go when this returns.
    vips::VImage copy = vips::VImage::new_memory();
    vips::VImage::new_from_memory(values.data(), values.size() * sizeof(float), width, height, bands, VIPS_FORMAT_FLOAT)
        .write(copy);
    return copy;
}

std::vector<float> floatsOf(const vips::VImage& image) {
    std::size_t size = 0;
    void* memory = image.write_to_memory(&size);
    std::vector<float> values(size / sizeof(float));
    std::memcpy(values.data(), memory, size);
    g_free(memory);
    return values;
}

TEST(BoxShrink, GivesLibvipsShrinksBitForBit) {
    img::ensureVips();
    struct Case {
        int f, blocksAcross, blocksDown, bands;
    };
    for (const Case c : {Case{2, 9, 5, 1}, Case{3, 13, 7, 4}, Case{7, 40, 3, 1}, Case{24, 171, 4, 4},
                         Case{24, 5, 130, 1}, Case{5, 1, 1, 4}}) {
        const vips::VImage in = grain(c.f * c.blocksAcross, c.f * c.blocksDown, c.bands, unsigned(c.f * 31 + c.bands));
        const auto rows = ci::detail::shrinkRows(in, c.f), columns = ci::detail::shrinkColumns(in, c.f);
        EXPECT_EQ(floatsOf(rows), floatsOf(in.shrinkv(c.f))) << c.f << " " << c.bands;
        EXPECT_EQ(floatsOf(columns), floatsOf(in.shrinkh(c.f))) << c.f << " " << c.bands;
        EXPECT_EQ(floatsOf(ci::detail::shrinkColumns(rows, c.f)), floatsOf(in.shrink(c.f, c.f)))
            << c.f << " " << c.bands;
        EXPECT_EQ(rows.height(), c.blocksDown);
        EXPECT_EQ(columns.width(), c.blocksAcross);
    }
}

TEST(BoxShrink, FactorOneIsTheImageAndSidesMustDivide) {
    img::ensureVips();
    const vips::VImage in = grain(6, 4, 1, 7);
    EXPECT_EQ(floatsOf(ci::detail::shrinkRows(in, 1)), floatsOf(in));
    EXPECT_THROW(ci::detail::shrinkRows(in, 3), vips::VError);
    EXPECT_THROW(ci::detail::shrinkColumns(in, 4), vips::VError);
}

}  // namespace
