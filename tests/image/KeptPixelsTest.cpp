// Large pictures hand their pixel memory on: the buffer of one let go is
// given to the next maker of about that size, never while it is still held,
// and never to a much smaller picture; a large picture that none fits lets
// the kept ones go; small pictures keep nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/image/KeptPixels.h"
#include "platform/image/SchedulingPolicy.h"

namespace {

constexpr int kWidth = 2048;
constexpr int kHeight = static_cast<int>(img::policy::kPixelsOfKeptBuffers / kWidth);
constexpr std::size_t kBytes = static_cast<std::size_t>(kWidth) * kHeight * 4;

// Takes whatever is kept, so that each test starts with nothing.
void forgetKept() {
    for (int i = 0; i < img::policy::kKeptPixelBuffers + 1; ++i) (void)img::pixelsToOverwrite(kBytes);
}

img::Image largeImage(std::uint8_t value) {
    return img::imageKeepingPixels(kWidth, kHeight, std::vector<std::uint8_t>(kBytes, value));
}

}  // namespace

TEST(KeptPixels, ABufferLetGoGoesToTheNextPictureOfAboutItsSize) {
    forgetKept();
    img::Image held = largeImage(7);
    const std::uint8_t* pixels = held.bitmap()->rgba.data();
    EXPECT_EQ(held.pixel(kWidth - 1, kHeight - 1), (img::Pixel{7, 7, 7, 7}));
    // Still held: a fresh buffer, cleared.
    std::vector<std::uint8_t> fresh = img::pixelsToOverwrite(kBytes);
    EXPECT_NE(fresh.data(), pixels);
    EXPECT_EQ(fresh.size(), kBytes);
    EXPECT_EQ(fresh[kBytes / 2], 0);
    fresh = {};

    held = img::Image();
    // Much smaller pictures do not take it, and it is still there after.
    std::vector<std::uint8_t> small = img::pixelsToOverwrite(kBytes / 2);
    EXPECT_NE(small.data(), pixels);
    EXPECT_EQ(small.size(), kBytes / 2);
    // A picture a little smaller does, its old bytes left as they were.
    std::vector<std::uint8_t> reused = img::pixelsToOverwrite(kBytes - 4 * kWidth);
    EXPECT_EQ(reused.data(), pixels);
    EXPECT_EQ(reused.size(), kBytes - 4 * kWidth);
    EXPECT_EQ(reused[0], 7);
    // It was handed on once.
    EXPECT_NE(img::pixelsToOverwrite(kBytes).data(), pixels);
}

TEST(KeptPixels, OnlyTheNewestLargeBuffersAreKept) {
    forgetKept();
    std::vector<img::Image> images;
    std::vector<const std::uint8_t*> pixels;
    for (int i = 0; i <= img::policy::kKeptPixelBuffers; ++i) {
        images.push_back(largeImage(static_cast<std::uint8_t>(i + 1)));
        pixels.push_back(images.back().bitmap()->rgba.data());
    }
    // A small picture's buffer is never kept.
    img::Image tiny = img::imageKeepingPixels(2, 1, {1, 2, 3, 4, 5, 6, 7, 8}, 2.0);
    ASSERT_TRUE(tiny.hasBitmap());
    EXPECT_EQ(tiny.pixel(1, 0), (img::Pixel{5, 6, 7, 8}));
    EXPECT_EQ(tiny.scale(), 2.0);
    EXPECT_EQ(tiny.size(), (img::Size{1, 0.5}));
    tiny = img::Image();
    images.clear();  // let go of in order: the first is the oldest

    // The kept ones are the newest, with their old bytes; the next one is fresh.
    std::vector<std::vector<std::uint8_t>> taken;
    for (int i = 0; i < img::policy::kKeptPixelBuffers; ++i) taken.push_back(img::pixelsToOverwrite(kBytes));
    for (const auto& buffer : taken) {
        const auto at = std::find(pixels.begin() + 1, pixels.end(), buffer.data());
        ASSERT_NE(at, pixels.end());
        EXPECT_EQ(buffer[0], at - pixels.begin() + 1);
    }
    EXPECT_EQ(img::pixelsToOverwrite(kBytes)[0], 0) << "nothing more was kept";
}

TEST(KeptPixels, ALargePictureThatNoKeptBufferFitsLetsThemGo) {
    forgetKept();
    (void)largeImage(9);  // let go of at once: kept
    const std::vector<std::uint8_t> larger = img::pixelsToOverwrite(2 * kBytes);
    EXPECT_EQ(larger.size(), 2 * kBytes);
    EXPECT_EQ(larger[0], 0);
    // The buffer of nines went when the larger picture was made.
    EXPECT_EQ(img::pixelsToOverwrite(kBytes)[0], 0);
}

TEST(KeptPixels, PixelsThatDoNotMatchTheSizeMakeNoImage) {
    fnd::LogCapture log;
    EXPECT_FALSE(img::imageKeepingPixels(3, 3, std::vector<std::uint8_t>(3 * 3 * 4 - 1)).hasBitmap());
    EXPECT_FALSE(img::imageKeepingPixels(0, 3, {}).hasBitmap());
    EXPECT_EQ(log.lines().size(), 2u);
}
