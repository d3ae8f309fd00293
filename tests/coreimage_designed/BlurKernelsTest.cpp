// The blurs' rows in vector lanes against their plain pixel-by-pixel forms:
// the same bits on grain, thin lines, translucent and clear pixels, over
// the picture and past its edges.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/coreimage/filters/designed/BlurredField.h"
#include "platform/coreimage/filters/designed/Glow.h"
#include "platform/coreimage/filters/designed/PixelBuffer.h"
#include "platform/coreimage/filters/designed/ZoomBlur.h"
#include "tests/coreimage/Fixtures.h"

namespace {

constexpr int kWidth = 41, kHeight = 29;

// The detailed rows one under another, as floats in memory over `rect`.
std::shared_ptr<const ci::designed::PixelBuffer> detailedPicture(const ci::PixelRect& rect) {
    img::ensureVips();
    std::vector<float> px;
    for (int y = 0; y < rect.height; ++y) {
        const std::vector<float> row = citest::detailedPixels(rect.width, y, 3);
        px.insert(px.end(), row.begin(), row.end());
    }
    const vips::VImage image = vips::VImage::new_from_memory(px.data(), px.size() * sizeof(float), rect.width,
                                                             rect.height, 4, VIPS_FORMAT_FLOAT);
    return std::make_shared<const ci::designed::PixelBuffer>(image, rect);
}

// Passes that shrink a little and much, that grow (their taps fall past the
// picture), of two taps, about a centre inside the picture, on its edge and
// far outside it; output regions the whole picture and inside it.
TEST(ZoomPassRows, VectorRowsEqualThePlainRowsBitForBit) {
    struct Case {
        double cx, cy, factor;
        int taps;
    };
    const Case cases[] = {{10.5, 17.25, 0.97, 4}, {3, 20, 0.6, 4},      {14, 9, 1.08, 4}, {0, 5, 0.9, 2},
                          {-40, 80, 0.8, 4},      {30.7, 33, 0.999, 2}, {-7, 34, 0.5, 4}};
    const ci::PixelRect rect{-7, 5, kWidth, kHeight};
    const auto picture = detailedPicture(rect);
    const ci::PixelRect inner{rect.x + 3, rect.y + 2, rect.width - 5, rect.height - 4};
    for (const Case& c : cases)
        for (const ci::PixelRect& region : {rect, inner}) {
            const ci::designed::ZoomPass pass(picture, region, c.cx, c.cy, c.factor, c.taps);
            for (int y = region.y; y < region.maxY(); ++y)
                for (int x : {region.x, region.x + 1, region.x + 6}) {
                    const int count = region.maxX() - x;
                    std::vector<float> plain(static_cast<std::size_t>(count) * 4, 7), vector(plain), streamed(plain);
                    pass.rowPlain({{}, plain.data(), count, x, y});
                    pass.row({{}, vector.data(), count, x, y});
                    // Streamed stores start on a line: the row as it falls, and one pixel on.
                    const std::size_t shift = static_cast<std::size_t>(y % 2) * 4;
                    streamed.resize(plain.size() + 4);
                    pass.row({{}, streamed.data() + shift, count, x, y}, true);
                    for (std::size_t i = 0; i < plain.size(); ++i) {
                        ASSERT_EQ(citest::bits(plain[i]), citest::bits(vector[i]))
                            << "centre " << c.cx << ", " << c.cy << " factor " << c.factor << " taps " << c.taps
                            << " row " << y << " from " << x << " float " << i << ": " << plain[i] << " against "
                            << vector[i];
                        ASSERT_EQ(citest::bits(plain[i]), citest::bits(streamed[i + shift]))
                            << "streamed, centre " << c.cx << ", " << c.cy << " row " << y << " float " << i;
                    }
                }
        }
}

// Blooms and glooms, weak to overexposing, a negative one too; the blur
// detailed as well, darker and brighter than the picture by turns.
TEST(GlowRows, VectorRowsEqualThePlainRowsBitForBit) {
    const ci::designed::Glow glows[] = {{false, 0.5f, 0.5f}, {false, 1.7f, 1},   {false, -0.4f, -0.4f}, {true, 10, 1},
                                        {true, 1, 1},        {true, 0.5f, 0.5f}, {true, -0.7f, -0.7f}};
    for (int count : {1, 37, 301})
        for (int y = 0; y < 4; ++y) {
            // Clear and translucent blur behind clear and opaque pixels by turns.
            const std::vector<float> in = citest::detailedPixels(count, y),
                                     blur = citest::detailedPixels(count, y, y % 2 ? 1 : 5);
            const float* inputs[] = {in.data()};
            for (const ci::designed::Glow& g : glows) {
                std::vector<float> plain(in.size(), 7), vector(plain);
                ci::designed::glowRowPlain(g, blur.data(), {inputs, plain.data(), count, 0, y});
                ci::designed::glowRow(g, blur.data(), {inputs, vector.data(), count, 0, y});
                for (std::size_t i = 0; i < plain.size(); ++i)
                    ASSERT_EQ(citest::bits(plain[i]), citest::bits(vector[i]))
                        << (g.gloom ? "gloom " : "bloom ") << g.intensity << " row " << y << " of " << count
                        << " float " << i << ": " << plain[i] << " against " << vector[i];
            }
        }
}

// The lumas the surroundings of highlight and shadow are blurred from, with
// a few pixels no picture should hold among the detailed ones: colour not a
// number, alpha -0 and below 0, colour past every step of the curve.
TEST(EncodedLumaRows, VectorRowsEqualThePlainRowsBitForBit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float odd[][4] = {{nan, 0.2f, 0.2f, 1}, {0.1f, 0.1f, 0.1f, -0.0f}, {0.3f, 0.3f, 0.3f, -0.5f},
                            {1e30f, 5, 2, 0.5f},  {-3, -1, -2, 0.25f},       {0.5f, 0.5f, 0.5f, 1e-30f}};
    for (int count : {1, 13, 301})
        for (int y = 0; y < 3; ++y) {
            std::vector<float> in = citest::detailedPixels(count, y);
            for (std::size_t k = 0; k < std::size(odd); ++k) {
                const std::size_t at = (k * 7 + static_cast<std::size_t>(y) * 3) % static_cast<std::size_t>(count);
                std::copy(odd[k], odd[k] + 4, in.begin() + static_cast<std::ptrdiff_t>(at * 4));
            }
            std::vector<float> plain(static_cast<std::size_t>(count), 7), vector(plain);
            ci::designed::encodedLumaRowPlain(in.data(), plain.data(), count);
            ci::designed::encodedLumaRow(in.data(), vector.data(), count);
            for (std::size_t i = 0; i < plain.size(); ++i)
                ASSERT_EQ(citest::bits(plain[i]), citest::bits(vector[i]))
                    << "row " << y << " of " << count << " pixel " << i << ": " << plain[i] << " against " << vector[i];
        }
}

}  // namespace
