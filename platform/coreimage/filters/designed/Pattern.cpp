#include "platform/coreimage/filters/designed/Pattern.h"

namespace ci::designed {

// A shape value's rank is the share of the cell's samples below it. Counted
// rather than sorted: a sample v is below step k (k / kSteps) exactly when k
// is above v * kSteps (a product by a power of two, exact), so each sample
// counts from step floor(v * kSteps) + 1 on.
DotRanks::DotRanks() {
    constexpr int kSamples = 512;
    std::array<int, kSteps + 2> from{};
    for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i) {
            const float v = dotShape((i + 0.5f) / kSamples, (j + 0.5f) / kSamples) * kSteps;
            ++from[static_cast<std::size_t>(std::clamp(static_cast<int>(v) + 1, 0, kSteps + 1))];
        }
    int below = 0;
    for (int k = 0; k <= kSteps; ++k) {
        below += from[static_cast<std::size_t>(k)];
        rank[static_cast<std::size_t>(k)] = static_cast<float>(below) / static_cast<float>(kSamples * kSamples);
    }
}

const DotRanks& dotRanks() {
    static const DotRanks ranks;
    return ranks;
}

}  // namespace ci::designed
