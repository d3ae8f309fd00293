#include "platform/image/PixelBuffers.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#include "platform/image/Workers.h"

namespace img {

namespace {

constexpr std::size_t kPage = 4096, kSlice = std::size_t{1} << 22;

}  // namespace

void makePresent(void* memory, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
    const auto at = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t first = (at + kPage - 1) & ~(kPage - 1), end = (at + size) & ~(kPage - 1);
    if (first >= end) return;
    // Memory the heap had back is present already (at least at both ends):
    // the workers are not woken for it.
    auto present = [](std::uintptr_t page) {
        unsigned char in = 0;
        return mincore(reinterpret_cast<void*>(page), kPage, &in) == 0 && (in & 1);
    };
    if (present(first) && present(end - kPage)) return;
    inParallel(static_cast<int>((end - first + kSlice - 1) / kSlice), [&](int slice, int) {
        const std::uintptr_t from = first + static_cast<std::uintptr_t>(slice) * kSlice;
        const std::uintptr_t length = std::min<std::uintptr_t>(kSlice, end - from);
        // So is a slice of it; asking again would walk its pages for nothing.
        if (present(from) && present(from + length - kPage)) return;
        madvise(reinterpret_cast<void*>(from), length, MADV_POPULATE_WRITE);
    });
#else
    (void)memory;
    (void)size;
#endif
}

PixelBytes unclearedBytes(std::size_t size) {
    PixelBytes bytes(size);
    if (size >= kSlice) makePresent(bytes.data(), size);
    return bytes;
}

PixelBytes clearedBytes(std::size_t size) {
    PixelBytes bytes(size);
    if (size < kSlice) {
        if (size > 0) std::memset(bytes.data(), 0, size);  // an empty vector may hold no pointer
        return bytes;
    }
    // The workers clear it, a slice each, which faults the pages in too.
    inParallel(static_cast<int>((size + kSlice - 1) / kSlice), [&](int slice, int) {
        const std::size_t from = static_cast<std::size_t>(slice) * kSlice;
        std::memset(bytes.data() + from, 0, std::min(kSlice, size - from));
    });
    return bytes;
}

}  // namespace img
