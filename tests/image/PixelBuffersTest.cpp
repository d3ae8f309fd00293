// Large pixel buffers come cleared whatever their size and place, with their
// pages faulted in on the workers or not.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/image/PixelBuffers.h"

TEST(PixelBuffers, BuffersOfEverySizeComeCleared) {
    constexpr std::size_t kSlice = std::size_t{1} << 22;
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{4095}, kSlice - 1, kSlice, 3 * kSlice + 1001}) {
        // Memory given back written over may be had again.
        { const img::PixelBytes used(size, 0x5a); }
        const img::PixelBytes bytes = img::clearedBytes(size);
        ASSERT_EQ(bytes.size(), size);
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; })) << size;
    }
}
