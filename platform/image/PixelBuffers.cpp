#include "platform/image/PixelBuffers.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/image/Workers.h"

namespace img {

namespace {

constexpr std::size_t kPage = 4096;
// The workers' share of a buffer's pages; smaller buffers are not kept.
constexpr std::size_t kSlice = std::size_t{1} << 22;
constexpr std::size_t kKept = 2;

// Runs `work` over the whole pages of [begin, begin + size), a slice a task.
template <class Work>
void inSlices(std::uint8_t* data, std::size_t size, const Work& work) {
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1), end = (begin + size) & ~(kPage - 1);
    if (first >= end) return;
    inParallel(static_cast<int>((end - first + kSlice - 1) / kSlice), [&](int slice, int) {
        const std::uintptr_t from = first + static_cast<std::uintptr_t>(slice) * kSlice;
        work(reinterpret_cast<std::uint8_t*>(from), std::min<std::uintptr_t>(kSlice, end - from));
    });
}

class Kept {
public:
    // A kept buffer of `size` bytes, if one holds that many without wasting
    // more than a quarter of itself.
    std::optional<std::vector<std::uint8_t>> take(std::size_t size) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto best = buffers_.end();
        for (auto b = buffers_.begin(); b != buffers_.end(); ++b)
            if (b->capacity() >= size && b->capacity() - size <= b->capacity() / 4 &&
                (best == buffers_.end() || b->capacity() < best->capacity()))
                best = b;
        if (best == buffers_.end()) return std::nullopt;
        std::vector<std::uint8_t> taken = std::move(*best);
        buffers_.erase(best);
        return taken;
    }
    // Keeps `bytes` in place of a smaller one when full; what is not kept is
    // let go after the lock.
    void keep(std::vector<std::uint8_t>& bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (buffers_.size() < kKept) {
            buffers_.push_back(std::move(bytes));
            return;
        }
        auto smallest = std::min_element(buffers_.begin(), buffers_.end(),
                                         [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
        if (smallest->capacity() < bytes.capacity()) std::swap(*smallest, bytes);
    }

private:
    std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> buffers_;
};

Kept& kept() {
    static Kept* buffers = new Kept;  // for the program's life
    return *buffers;
}

// A kept buffer of `size` bytes: those past its former size are cleared,
// the rest keep what they held.
std::optional<std::vector<std::uint8_t>> keptBytes(std::size_t size) {
    if (size < kSlice) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> bytes = kept().take(size);
    if (bytes) bytes->resize(size);
    return bytes;
}

std::vector<std::uint8_t> freshBytes(std::size_t size) {
    std::vector<std::uint8_t> bytes;
#ifdef MADV_POPULATE_WRITE
    // Nothing changes where the kernel has no such request: the clearing
    // faults the pages in as before.
    if (size >= kSlice) {
        bytes.reserve(size);
        inSlices(bytes.data(), size,
                 [](std::uint8_t* from, std::size_t count) { madvise(from, count, MADV_POPULATE_WRITE); });
    }
#endif
    bytes.resize(size);
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> clearedBytes(std::size_t size) {
    std::optional<std::vector<std::uint8_t>> bytes = keptBytes(size);
    if (!bytes) return freshBytes(size);
    // Whole pages on the workers, the ragged ends here.
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes->data());
    const std::size_t head = std::min(size, ((begin + kPage - 1) & ~(kPage - 1)) - begin);
    const std::size_t tail = (size - head) % kPage;
    std::memset(bytes->data(), 0, head);
    std::memset(bytes->data() + size - tail, 0, tail);
    inSlices(bytes->data(), size, [](std::uint8_t* from, std::size_t count) { std::memset(from, 0, count); });
    return std::move(*bytes);
}

std::vector<std::uint8_t> bytesToOverwrite(std::size_t size) {
    std::optional<std::vector<std::uint8_t>> bytes = keptBytes(size);
    return bytes ? std::move(*bytes) : freshBytes(size);
}

void recycleBytes(std::vector<std::uint8_t>&& bytes) {
    if (bytes.capacity() < kSlice) return;
    std::vector<std::uint8_t> held = std::move(bytes);
    kept().keep(held);
}

}  // namespace img
