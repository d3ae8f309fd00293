/*
 * Checks that converted cairo surfaces are shared while they are useful and released afterwards.
 * The cache is one store for the whole process, so each test empties it before counting references
 * or comparing pixels. Sharing is judged by surface pointers, release by cairo's reference counts,
 * and content by comparing words with a direct conversion or with a surface made alone. The last
 * test repeats the content check from several threads while one of them keeps clearing the cache.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/graphics/CairoImageCache.h"
#include "platform/graphics/Context.h"

namespace {

img::Image picture(img::Orientation orientation = img::Orientation::Up) {
    img::PixelBytes rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 10, 20, 30, 0, 1, 2, 3, 255, 4, 5, 6, 255};
    return img::Image::fromRGBA(3, 2, std::move(rgba), 1.0, orientation);
}

// Expects an image surface of 32-bit pixels. The stride counts bytes, so it is applied before the
// cast, and only w words are taken from each row, which leaves any padding out of comparisons.
std::vector<std::uint32_t> pixels(cairo_surface_t* s) {
    std::vector<std::uint32_t> out;
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                                 y * cairo_image_surface_get_stride(s));
        out.insert(out.end(), row, row + w);
    }
    return out;
}

TEST(CairoImageCache, OneSurfacePerBitmapAndOrientationWithTheConversionsPixels) {
    cg::clearCachedSurfaces();
    const img::Image image = picture(img::Orientation::Right);
    cg::Surface stored = cg::cachedSurface(image, false), again = cg::cachedSurface(image, false);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored.get(), again.get()) << "drawn twice, converted once";
    EXPECT_EQ(pixels(stored.get()), pixels(cg::surfaceFromBitmap(*image.bitmap()).get()));
    cg::Surface shown = cg::cachedSurface(image, true);
    EXPECT_NE(shown.get(), stored.get());
    EXPECT_EQ(pixels(shown.get()), pixels(cg::surfaceFromImage(image, true).get()));
    EXPECT_EQ(cairo_image_surface_get_width(shown.get()), 2) << "turned a quarter";
    // One halving of the turned 2 by 3 picture gives 1 by 1: the odd side rounds down.
    cg::Surface half = cg::cachedSurface(image, true, 1);
    EXPECT_EQ(cairo_image_surface_get_width(half.get()), 1);
    EXPECT_EQ(cairo_image_surface_get_height(half.get()), 1);
    EXPECT_FALSE(cg::cachedSurface(img::Image(), false));
}

TEST(CairoImageCache, ABitmapNobodyHoldsIsLetGo) {
    cg::clearCachedSurfaces();
    cg::Surface kept;
    {
        const img::Image image = picture();
        kept = cg::cachedSurface(image, false);
    }
    // The temporary picture has a bitmap of its own, so this lookup cannot match the entry left by
    // the first one.
    cg::cachedSurface(picture(), false);  // a lookup sweeps the dead entry
    EXPECT_EQ(cairo_surface_get_reference_count(kept.get()), 1u) << "only our own reference is left";
}

}  // namespace

namespace {

TEST(CairoImageCache, ACanvasLetsGoOfThePicturesItDrewWhenItIsDone) {
    cg::clearCachedSurfaces();
    const img::Image image = picture();
    cg::Surface ours;
    {
        auto canvas = cg::Context::create({3, 2});
        ASSERT_TRUE(canvas);
        canvas->drawImage(image, cg::Rect(0, 0, 3, 2));
        ours = cg::cachedSurface(image, false);
        // One reference is ours and the other is the cache's.
        EXPECT_EQ(cairo_surface_get_reference_count(ours.get()), 2u) << "the cache holds it while the canvas lives";
    }
    EXPECT_EQ(cairo_surface_get_reference_count(ours.get()), 1u) << "the picture lives on, its surface does not";
}

}  // namespace

namespace {

// Surfaces are made outside the cache's lock, so threads asking at once, with
// the cache emptied under them, must still each get the pixels of one made alone.
TEST(CairoImageCache, SurfacesAskedForAtOnceHaveThePixelsOfOnesMadeAlone) {
    std::vector<img::Image> images;
    std::uint32_t seed = 7;
    for (int i = 0; i < 3; ++i) {
        img::PixelBytes rgba(9 * 7 * 4);
        for (std::uint8_t& b : rgba) b = std::uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
        images.push_back(img::Image::fromRGBA(9, 7, std::move(rgba), 1.0, img::Orientation::Right));
    }
    constexpr int kHalvings = 3;
    std::vector<std::vector<std::uint32_t>> alone;  // [image * 2 * kHalvings + turned * kHalvings + halvings]
    for (const img::Image& image : images)
        for (bool turned : {false, true})
            for (int h = 0; h < kHalvings; ++h) {
                // Emptied before each request, so no expected surface can be reused or derived
                // from an earlier one.
                cg::clearCachedSurfaces();
                alone.push_back(pixels(cg::cachedSurface(image, turned, h).get()));
            }
    cg::clearCachedSurfaces();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 300; ++k) {
                // 7 shares no factor with the 18 entries, so any 18 consecutive rounds of a thread
                // visit each entry once; t * 5 starts the threads at different ones.
                const int pick = (k * 7 + t * 5) % int(alone.size());
                if (t == 0 && k % 10 == 0) cg::clearCachedSurfaces();
                // Undoes the index of alone: pick 11 gives image 1, turned 1 and 2 halvings, since
                // 1 * 6 + 1 * 3 + 2 = 11.
                const int i = pick / (2 * kHalvings), turned = pick / kHalvings % 2, h = pick % kHalvings;
                cg::Surface s = cg::cachedSurface(images[std::size_t(i)], turned != 0, h);
                if (!s || pixels(s.get()) != alone[std::size_t(pick)]) ++wrong;
            }
        });
    // The threads use this function's locals by reference, so they must finish before wrong is
    // read and the locals go away.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
    cg::clearCachedSurfaces();
}

}  // namespace
