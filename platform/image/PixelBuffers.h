#pragma once
// Room for large pictures' pixels. A fresh large buffer costs a page fault a
// page on first use and is cleared on the thread that makes it; a run of
// steps would pay that, and giving each result's pages back to the kernel,
// once a step. So fresh buffers have their pages faulted in on the workers,
// and the buffers of large bitmaps let go are kept (two at most) for the
// next picture of about their size.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace img {

// `size` zero bytes.
std::vector<std::uint8_t> clearedBytes(std::size_t size);

// `size` bytes of any value, for a caller that writes every one of them.
std::vector<std::uint8_t> bytesToOverwrite(std::size_t size);

// Keeps a large buffer for the next call above, or lets it go.
void recycleBytes(std::vector<std::uint8_t>&& bytes);

}  // namespace img
