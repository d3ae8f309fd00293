#pragma once
// Room for large pictures' pixels. Memory the process has not touched costs
// a page fault a page on first use, most of the cost of a fresh large
// buffer, and a vector clears it on the thread that makes it: for a large
// buffer the workers fault its pages in first, a slice each, so that the
// clearing only writes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace img {

// `size` zero bytes.
std::vector<std::uint8_t> clearedBytes(std::size_t size);

}  // namespace img
