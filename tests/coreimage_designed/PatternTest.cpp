// The dot screen's ranks against their definition: each step's share of a
// cell's samples (512 a side, at their centres) whose shape lies below it,
// found here by sorting the samples and searching.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/coreimage/filters/designed/Pattern.h"

namespace {

TEST(DotRanks, AreTheSharesOfSortedSamplesBelowEachStep) {
    using ci::designed::DotRanks;
    constexpr int kSamples = 512;
    std::vector<float> values;
    for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i)
            values.push_back(ci::designed::dotShape((i + 0.5f) / kSamples, (j + 0.5f) / kSamples));
    std::sort(values.begin(), values.end());
    const DotRanks& ranks = ci::designed::dotRanks();
    for (int k = 0; k <= DotRanks::kSteps; ++k) {
        const float step = static_cast<float>(k) / DotRanks::kSteps;
        const auto below = std::lower_bound(values.begin(), values.end(), step) - values.begin();
        const float expected = static_cast<float>(below) / static_cast<float>(values.size());
        const float rank = ranks.rank[static_cast<std::size_t>(k)];
        std::uint32_t a, b;
        std::memcpy(&a, &expected, sizeof a);
        std::memcpy(&b, &rank, sizeof b);
        ASSERT_EQ(a, b) << "step " << k << ": " << expected << " against " << rank;
    }
    // Tone-true ends: nothing below the first step, every sample below the last.
    EXPECT_EQ(ranks.rank.front(), 0.0f);
    EXPECT_EQ(ranks.rank.back(), 1.0f);
}

}  // namespace
