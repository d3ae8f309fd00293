#include "platform/image/PixelBuffers.h"

#include <sys/mman.h>

#include <algorithm>

#include "platform/image/Workers.h"

namespace img {

std::vector<std::uint8_t> clearedBytes(std::size_t size) {
    std::vector<std::uint8_t> bytes;
#ifdef MADV_POPULATE_WRITE
    // Nothing changes where the kernel has no such request: the clearing
    // faults the pages in as before.
    constexpr std::uintptr_t kPage = 4096, kSlice = std::uintptr_t{1} << 22;
    if (size >= kSlice) {
        bytes.reserve(size);
        const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
        const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1), end = (begin + size) & ~(kPage - 1);
        if (first < end)
            inParallel(static_cast<int>((end - first + kSlice - 1) / kSlice), [&](int slice, int) {
                const std::uintptr_t from = first + static_cast<std::uintptr_t>(slice) * kSlice;
                madvise(reinterpret_cast<void*>(from), std::min(kSlice, end - from), MADV_POPULATE_WRITE);
            });
    }
#endif
    bytes.resize(size);
    return bytes;
}

}  // namespace img
