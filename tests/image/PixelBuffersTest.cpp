// Large pixel buffers are cleared when asked for so, reused once let go, and
// kept only while they fit what is asked for.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/image/Image.h"
#include "platform/image/PixelBuffers.h"

namespace {

constexpr std::size_t kLarge = std::size_t{12} << 20;

bool allZero(const std::vector<std::uint8_t>& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

TEST(PixelBuffers, ABufferLetGoIsReusedAndClearedWhenAskedTo) {
    for (const std::size_t size : {kLarge, kLarge + 1001}) {  // whole pages and ragged ends
        std::vector<std::uint8_t> first = img::clearedBytes(size);
        ASSERT_EQ(first.size(), size);
        EXPECT_TRUE(allZero(first));
        std::fill(first.begin(), first.end(), 0x5a);
        const std::uint8_t* at = first.data();
        img::recycleBytes(std::move(first));
        std::vector<std::uint8_t> again = img::clearedBytes(size);
        EXPECT_EQ(again.data(), at) << "the buffer let go is taken again";
        ASSERT_EQ(again.size(), size);
        EXPECT_TRUE(allZero(again));
        // Bytes to overwrite come as they were left.
        again[size / 2] = 7;
        img::recycleBytes(std::move(again));
        std::vector<std::uint8_t> overwritten = img::bytesToOverwrite(size - 4096);
        EXPECT_EQ(overwritten.data(), at);
        EXPECT_EQ(overwritten.size(), size - 4096);
        EXPECT_EQ(overwritten[size / 2], 7);
    }
}

TEST(PixelBuffers, OnlyLargeBuffersOfAboutTheSizeAskedForAreTaken) {
    std::vector<std::uint8_t> large = img::bytesToOverwrite(kLarge);
    const std::uint8_t* at = large.data();
    img::recycleBytes(std::move(large));
    // Half the size would waste half the buffer, and more than it holds cannot fit.
    EXPECT_NE(img::bytesToOverwrite(kLarge / 2).data(), at);
    EXPECT_NE(img::bytesToOverwrite(kLarge * 2).data(), at);
    // A buffer grown past its former size clears what it grew by.
    std::vector<std::uint8_t> grown = img::bytesToOverwrite(kLarge * 7 / 8);
    EXPECT_EQ(grown.data(), at);
    std::fill(grown.begin(), grown.end(), 1);
    img::recycleBytes(std::move(grown));
    std::vector<std::uint8_t> regrown = img::bytesToOverwrite(kLarge);
    EXPECT_EQ(regrown.data(), at);
    EXPECT_EQ(regrown[kLarge * 7 / 8 - 1], 1);
    EXPECT_EQ(regrown[kLarge * 7 / 8], 0);
    EXPECT_EQ(regrown[kLarge - 1], 0);
    // Small buffers are let go.
    std::vector<std::uint8_t> small(4096, 3);
    const std::uint8_t* smallAt = small.data();
    img::recycleBytes(std::move(small));
    EXPECT_NE(img::clearedBytes(4096).data(), smallAt);
}

TEST(PixelBuffers, ABitmapLetGoGivesItsPixelsForTheNextPicture) {
    const int width = 2048, height = 1536;
    std::vector<std::uint8_t> rgba = img::bytesToOverwrite(static_cast<std::size_t>(width) * height * 4);
    const std::uint8_t* at = rgba.data();
    {
        img::Image picture = img::Image::fromRGBA(width, height, std::move(rgba));
        img::Image copy = picture;
        picture = img::Image();
        EXPECT_NE(img::bytesToOverwrite(static_cast<std::size_t>(width) * height * 4).data(), at)
            << "still held by the copy";
    }
    EXPECT_EQ(img::bytesToOverwrite(static_cast<std::size_t>(width) * height * 4).data(), at);
}
