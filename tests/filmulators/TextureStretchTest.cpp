#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "capture/ImageHelpers.h"
#include "treatments/TextureStretch.h"

namespace treatments::testing {
namespace {

// Noise crossed by one-pixel lines: every sample weight shows.
img::Image detailedTexture(int w, int h, unsigned seed, std::uint8_t alpha = 255) {
    img::PixelBytes rgba(static_cast<std::size_t>(w) * h * 4, 0);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            const std::uint32_t r = random();
            p[0] = static_cast<std::uint8_t>(r), p[1] = static_cast<std::uint8_t>(r >> 8);
            p[2] = static_cast<std::uint8_t>(r >> 16), p[3] = alpha;
            if (x % 7 == 0 || y % 5 == 0) p[0] = p[1] = p[2] = (x + y) % 2 ? 255 : 0;
        }
    return img::Image::fromRGBA(w, h, std::move(rgba));
}

TEST(TextureStretch, GivesTheCanvasBytesForEveryGrowingSize) {
    struct Case {
        int w, h, toW, toH;
    };
    const Case cases[] = {
        {200, 150, 403, 302},     {200, 150, 302, 403},     {200, 150, 200, 333}, {97, 61, 1000, 61},
        {2000, 1500, 4032, 3024}, {2000, 1500, 3024, 4032}, {31, 17, 4096, 999},  {64, 48, 3000, 2250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " -> " << c.toW << "x" << c.toH);
        const img::Image texture = detailedTexture(c.w, c.h, static_cast<unsigned>(c.toW));
        const std::optional<img::Image> ours = stretchedInBands(texture, c.toW, c.toH);
        const std::optional<img::Image> canvas = capture::resizedImage(texture, c.toW, c.toH);
        ASSERT_TRUE(ours && canvas);
        ASSERT_EQ(ours->pixelWidth(), canvas->pixelWidth());
        ASSERT_EQ(ours->pixelHeight(), canvas->pixelHeight());
        EXPECT_TRUE(ours->bitmap()->rgba == canvas->bitmap()->rgba);
    }
}

TEST(TextureStretch, LeavesToTheCanvasWhatItCannotMatch) {
    const img::Image texture = detailedTexture(40, 30, 1);
    EXPECT_FALSE(stretchedInBands(texture, 39, 60));                          // one side shrinks
    EXPECT_FALSE(stretchedInBands(texture, 40, 30));                          // nothing to stretch
    EXPECT_FALSE(stretchedInBands(detailedTexture(40, 30, 1, 200), 80, 60));  // not opaque
    EXPECT_FALSE(stretchedInBands(texture.withOrientation(img::Orientation::Right), 80, 60));
    EXPECT_FALSE(stretchedInBands(img::Image(), 80, 60));
}

}  // namespace
}  // namespace treatments::testing
