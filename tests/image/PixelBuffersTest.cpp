// Large pixel buffers come cleared whatever their size and place, with their
// pages faulted in on the workers or not; faulting pages in keeps every byte.

#include <gtest/gtest.h>
#include <sys/mman.h>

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

TEST(PixelBuffers, MakingMemoryPresentKeepsItsBytesAndFaultsInTheRest) {
    constexpr std::size_t kPage = 4096, kSlice = std::size_t{1} << 22, kSize = 3 * kSlice + 5 * kPage;
    void* mapped = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* bytes = static_cast<std::uint8_t*>(mapped);
    bool kernelFaultsIn = false;  // where the kernel has no request for it, nothing is faulted in
#ifdef MADV_POPULATE_WRITE
    if (void* page = mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        page != MAP_FAILED) {
        kernelFaultsIn = madvise(page, kPage, MADV_POPULATE_WRITE) == 0;
        munmap(page, kPage);
    }
#endif
    // Written: a page inside the second slice, then (second round) both ends too.
    const std::vector<std::size_t> written[] = {{kSlice + 7 * kPage}, {0, kSlice + 7 * kPage, kSize - kPage}};
    for (const std::vector<std::size_t>& pages : written) {
        for (std::size_t page : pages) std::fill_n(bytes + page, kPage, std::uint8_t{0x5a});
        img::makePresent(bytes + 100, kSize - 200);  // not on page bounds
        std::vector<unsigned char> resident(kSize / kPage);
        ASSERT_EQ(mincore(mapped, kSize, resident.data()), 0);
        if (kernelFaultsIn && pages.size() == 1) {  // fresh at both ends: every whole page in the range is faulted in
            for (std::size_t page = 1; page + 1 < resident.size(); ++page) ASSERT_TRUE(resident[page] & 1) << page;
        }
        auto isWritten = [&](std::size_t at) {
            return std::any_of(pages.begin(), pages.end(), [&](std::size_t p) { return at >= p && at < p + kPage; });
        };
        for (std::size_t at = 0; at < kSize; at += 997) ASSERT_EQ(bytes[at], isWritten(at) ? 0x5a : 0) << at;
    }
    munmap(mapped, kSize);
}
