// The same picture data decoded on several threads at once: every thread
// gets the same answer, the same pixels or nothing, and a damaged picture
// gives exactly one line on each.

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/foundation/Log.h"
#include "platform/image/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr int kThreads = 4;
    const std::span<const std::uint8_t> bytes(data, size);
    std::vector<std::optional<img::Image>> results(kThreads);
    fnd::LogCapture log;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back([&, t] { results[t] = img::decode(bytes); });
    for (auto& t : threads) t.join();
    const auto& first = results[0];
    for (const auto& other : results) {
        FUZZ_CHECK(other.has_value() == first.has_value());
        if (!first) continue;
        FUZZ_CHECK(other->orientation() == first->orientation());
        FUZZ_CHECK(other->bitmap()->width == first->bitmap()->width);
        FUZZ_CHECK(other->bitmap()->height == first->bitmap()->height);
        FUZZ_CHECK(other->bitmap()->rgba == first->bitmap()->rgba);
    }
    FUZZ_CHECK(log.lines().size() == (first ? 0u : std::size_t(kThreads)));
    return 0;
}
