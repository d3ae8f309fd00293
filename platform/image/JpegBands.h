#pragma once
// A baseline JPEG encoded in bands of rows side by side, and joined into the
// very bytes of the picture encoded at once. With the encoder's fixed Huffman
// tables and no restart markers, the scan of the whole is the scans of its
// MCU rows one after another; only each block's DC difference reaches back
// to the block before. So every band but the first is coded from one MCU row
// above its own: past that row its DC differences are the whole's, and that
// row's bits are dropped. Where a band's bits end (before the padding) is
// where the next band's first row, the same row coded again, ends: its bits
// past the first MCU's DC differences end the band. The last band's end is
// found the same way from its last row coded alone. The joined scan is
// shifted to its bit position and stuffed again; the header is the first
// band's with the whole's height.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/image/Image.h"

namespace img::detail {

// Memory taken from the system and handed straight back when freed: a band's
// bytes live only until they are joined, and on the heaps of the threads that
// made them they would stay with the process.
template <class T>
struct MappedAllocator {
    using value_type = T;
    MappedAllocator() = default;
    template <class U>
    MappedAllocator(const MappedAllocator<U>&) {}
    T* allocate(std::size_t n);
    void deallocate(T* p, std::size_t n);
    template <class U>
    bool operator==(const MappedAllocator<U>&) const {
        return true;
    }
};
extern template struct MappedAllocator<std::uint8_t>;
using BandBytes = std::vector<std::uint8_t, MappedAllocator<std::uint8_t>>;

// The JPEG of rows [first, end) coded on their own, exactly as the whole
// picture is coded (the same settings and metadata), or nothing.
using JpegRowsEncoder = std::function<std::optional<BandBytes>(int first, int end)>;

// Calls task(0) ... task(count - 1), each once, side by side, and returns when all are done.
using SideBySide = std::function<void(int count, const std::function<void(int)>& task)>;

// The JPEG of `height` rows of `mcuHeight` rows an MCU row (8, or 16 with
// vertically halved chroma), encoded in up to `bands` bands. Nothing when a
// band fails to encode or comes out in a form this does not join (another
// MCU height, restart markers, a scan that is not one interleaved baseline
// scan): the caller then encodes the whole at once.
std::optional<std::vector<std::uint8_t>> encodeJpegInBands(int height, int mcuHeight, int bands,
                                                           const JpegRowsEncoder& encodeRows,
                                                           const SideBySide& sideBySide);

// encodeJPEG(image, quality) in up to `bands` bands on the image workers
// (one band: at once); the same bytes for any number of bands.
std::optional<std::vector<std::uint8_t>> encodeJPEGInBands(const Image& image, double quality, int bands);

}  // namespace img::detail
