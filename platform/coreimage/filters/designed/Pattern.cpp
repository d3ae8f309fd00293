#include "platform/coreimage/filters/designed/Pattern.h"

#include <vector>

namespace ci::designed {

DotRanks::DotRanks() {
    constexpr int kSamples = 512;
    std::vector<float> values;
    values.reserve(kSamples * kSamples);
    for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i) values.push_back(dotShape((i + 0.5f) / kSamples, (j + 0.5f) / kSamples));
    std::sort(values.begin(), values.end());
    for (int k = 0; k <= kSteps; ++k) {
        float shape = static_cast<float>(k) / kSteps;
        auto below = std::lower_bound(values.begin(), values.end(), shape) - values.begin();
        rank[static_cast<std::size_t>(k)] = static_cast<float>(below) / static_cast<float>(values.size());
    }
}

const DotRanks& dotRanks() {
    static const DotRanks ranks;
    return ranks;
}

}  // namespace ci::designed
