#include <gtest/gtest.h>

#include "FilmulatorFixture.h"

namespace treatments::testing {
namespace {

constexpr std::size_t kTextureBytes = 5 * 4 * 4;

TEST(TextureCache, KeepsWhatItReadAndForgetsWhatItCouldNot) {
    fnd::testing::TempFolder folder;
    TextureCache cache;
    const auto a = folder / "a.jpg";
    EXPECT_FALSE(cache.image(a));  // not there yet: not remembered either
    ASSERT_TRUE(writePicture(a, texturePicture(5, 4, 1)));
    auto first = cache.image(a);
    ASSERT_TRUE(first);
    EXPECT_TRUE(cache.contains(a));
    EXPECT_EQ(cache.bytes(), kTextureBytes);
    std::filesystem::remove(a);
    auto again = cache.image(a);  // from memory now
    ASSERT_TRUE(again);
    EXPECT_EQ(again->bitmap(), first->bitmap());

    std::ofstream(folder / "broken.jpg") << "not a picture";
    fnd::LogCapture quiet;
    EXPECT_FALSE(cache.image(folder / "broken.jpg"));
    EXPECT_FALSE(cache.contains(folder / "broken.jpg"));
}

TEST(TextureCache, DropsTheLeastRecentlyUsedBeyondItsCapacity) {
    fnd::testing::TempFolder folder;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        ASSERT_TRUE(writePicture(folder / name, texturePicture(5, 4, 2)));
    TextureCache cache(2 * kTextureBytes);
    ASSERT_TRUE(cache.image(folder / "a.jpg"));
    ASSERT_TRUE(cache.image(folder / "b.jpg"));
    ASSERT_TRUE(cache.image(folder / "a.jpg"));  // a is now the more recent
    ASSERT_TRUE(cache.image(folder / "c.jpg"));
    EXPECT_TRUE(cache.contains(folder / "a.jpg"));
    EXPECT_FALSE(cache.contains(folder / "b.jpg"));
    EXPECT_TRUE(cache.contains(folder / "c.jpg"));
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_LE(cache.bytes(), cache.capacity());

    // A picture larger than the whole cache is handed out but not kept.
    ASSERT_TRUE(writePicture(folder / "big.jpg", texturePicture(20, 20, 3)));
    EXPECT_TRUE(cache.image(folder / "big.jpg"));
    EXPECT_FALSE(cache.contains(folder / "big.jpg"));
    EXPECT_EQ(cache.count(), 2u);
}

TEST(TextureCache, KeepsATextureStretchedToEachSizeAskedFor) {
    fnd::testing::TempFolder folder;
    const auto a = folder / "a.jpg";
    ASSERT_TRUE(writePicture(a, texturePicture(5, 4, 1)));
    TextureCache cache;
    auto stretched = cache.image(a, {10, 6});
    ASSERT_TRUE(stretched);
    EXPECT_EQ(stretched->size(), (img::Size{10, 6}));
    EXPECT_TRUE(cache.contains(a));
    EXPECT_TRUE(cache.contains(a, {10, 6}));
    EXPECT_EQ(cache.bytes(), kTextureBytes + 10 * 6 * 4);
    auto again = cache.image(a, {10, 6});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->bitmap(), stretched->bitmap());

    // At its own size the texture is the decoded one, kept once.
    auto own = cache.image(a, {5, 4});
    ASSERT_TRUE(own);
    EXPECT_EQ(own->bitmap(), cache.image(a)->bitmap());
    EXPECT_EQ(cache.count(), 2u);

    // A turned texture comes upright before it is stretched.
    const auto turned = folder / "turned.png";
    auto png = img::encodePNG(texturePicture(5, 4, 2).withOrientation(img::Orientation::Right));
    ASSERT_TRUE(png);
    std::ofstream(turned, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    auto upright = cache.image(turned, {4, 5});
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->orientation(), img::Orientation::Up);
    EXPECT_TRUE(samePixels(*upright, texturePicture(5, 4, 2).withOrientation(img::Orientation::Right).upright()));
}

}  // namespace
}  // namespace treatments::testing
