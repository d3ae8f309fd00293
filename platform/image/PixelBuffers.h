#pragma once
// Room for large pictures' pixels. Memory the process has not touched costs
// a page fault a page on first use, most of the cost of a fresh large
// buffer: for a large buffer the workers fault its pages in first, a slice
// each. And a bitmap's bytes are not cleared when sized: whatever makes a
// picture writes every byte of it, and clearing a 12-megapixel bitmap first
// would be serial work on the calling thread for nothing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace img {

// The standard allocator, save that an element made without a value is
// default-initialised (left as it is) instead of value-initialised (zero).
template <class T>
class UnclearedAllocator : public std::allocator<T> {
public:
    using value_type = T;
    template <class U>
    struct rebind {
        using other = UnclearedAllocator<U>;
    };

    UnclearedAllocator() = default;
    template <class U>
    UnclearedAllocator(const UnclearedAllocator<U>&) noexcept {}

    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// A bitmap's bytes: PixelBytes(n) holds n bytes of no set value, PixelBytes(n, 0) n zeros.
using PixelBytes = std::vector<std::uint8_t, UnclearedAllocator<std::uint8_t>>;

// `size` bytes of no set value, for pixels that will all be written.
PixelBytes unclearedBytes(std::size_t size);
// `size` zero bytes.
PixelBytes clearedBytes(std::size_t size);

// The pages of [memory, memory + size) made present and writable on the
// workers, a slice each, where they are not already (a fresh page comes from
// the kernel cleared; present ones keep their bytes): memory that is read
// before it is written would otherwise fault each page twice, the second
// time flushing every core's address cache. Nothing is done where the kernel
// has no such request.
void makePresent(void* memory, std::size_t size);

}  // namespace img
