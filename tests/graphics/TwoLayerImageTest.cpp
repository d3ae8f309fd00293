#include <gtest/gtest.h>

#include "platform/graphics/CanvasCompositor.h"
#include "platform/graphics/TwoLayerImage.h"

namespace {

// Noise in every channel; a quarter of the pixels opaque, some transparent.
img::Image noise(int w, int h, std::uint32_t seed, double scale = 1.0, img::Orientation o = img::Orientation::Up) {
    img::PixelBytes rgba(static_cast<std::size_t>(w) * h * 4, 0);
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        const std::uint8_t v = std::uint8_t(seed >> 24);
        rgba[i] = i % 4 != 3 ? v : (seed >> 30) == 0 ? 255 : (seed >> 30) == 1 ? 0 : v;
    }
    return img::Image::fromRGBA(w, h, std::move(rgba), scale, o);
}

}  // namespace

// The one pass must give the bytes of cairo's own canvas, drawn layer by
// layer, for every alpha (cairo's 8-bit opacity rounds its own way near 0 and
// 1) and over rows shared out in several bands.
TEST(TwoLayerImage, GivesTheBytesOfTheCanvasDrawnLayerByLayer) {
    const int w = 523, h = 261;
    const img::Image under = noise(w, h, 7), over = noise(w, h, 11);
    for (double alpha : {0.5, 1.0, 0.0, 0.3, 0.998, 0.0015, 0.204}) {
        auto plain = cg::Context::create({double(w), double(h)});
        auto canvas = cg::CanvasCompositor::create({double(w), double(h)});
        ASSERT_TRUE(plain && canvas);
        plain->drawImage(under, cg::Rect(0, 0, w, h), cg::BlendMode::normal, 1.0);
        plain->drawImage(over, cg::Rect(0, 0, w, h), cg::BlendMode::normal, alpha);
        canvas->drawImage(under, cg::Rect(0, 0, w, h), cg::BlendMode::normal, 1.0);
        canvas->drawImage(over, cg::Rect(0, 0, w, h), cg::BlendMode::normal, alpha);
        const auto made = cg::twoLayerImage(img::Image(under), over, alpha);
        ASSERT_TRUE(made) << alpha;
        EXPECT_EQ(made->pixelWidth(), w);
        EXPECT_EQ(made->pixelHeight(), h);
        EXPECT_EQ(made->bitmap()->rgba, plain->makeImage().bitmap()->rgba) << alpha;
        EXPECT_EQ(made->bitmap()->rgba, canvas->makeImage().bitmap()->rgba) << alpha;
    }
}

// Pictures a canvas would stretch, turn or place otherwise are left to it.
TEST(TwoLayerImage, RefusesPicturesNotDrawnPixelForPixel) {
    const img::Image plain = noise(8, 6, 1);
    EXPECT_FALSE(cg::twoLayerImage(img::Image(plain), noise(8, 7, 2), 0.5));
    EXPECT_FALSE(cg::twoLayerImage(img::Image(plain), noise(8, 6, 2, 2.0), 0.5));
    EXPECT_FALSE(cg::twoLayerImage(noise(8, 6, 2, 1.0, img::Orientation::Down), plain, 0.5));
    EXPECT_FALSE(cg::twoLayerImage(img::Image(plain), img::Image(), 0.5));
    EXPECT_TRUE(cg::twoLayerImage(noise(8, 6, 3), noise(8, 6, 2), 0.5));
}

// A picture held nowhere else takes the result in its own pixels; one held
// elsewhere keeps them.
TEST(TwoLayerImage, WritesOverPixelsOnlyWhenNothingElseHoldsThem) {
    const img::Image over = noise(300, 300, 5), shared = noise(300, 300, 6);
    const img::PixelBytes before = shared.bitmap()->rgba;
    img::Image copy = shared;
    const auto fromShared = cg::twoLayerImage(std::move(copy), over, 0.5);
    ASSERT_TRUE(fromShared);
    EXPECT_EQ(shared.bitmap()->rgba, before);
    img::Image alone = noise(300, 300, 6);
    const std::uint8_t* pixels = alone.bitmap()->rgba.data();
    const auto fromAlone = cg::twoLayerImage(std::move(alone), over, 0.5);
    ASSERT_TRUE(fromAlone);
    EXPECT_EQ(fromAlone->bitmap()->rgba.data(), pixels);
    EXPECT_EQ(fromAlone->bitmap()->rgba, fromShared->bitmap()->rgba);
    img::Image refused = noise(300, 300, 6, 2.0);
    EXPECT_FALSE(cg::twoLayerImage(std::move(refused), over, 0.5));
    EXPECT_TRUE(refused.hasBitmap());
}
