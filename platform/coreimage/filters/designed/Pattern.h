#pragma once
// Periodic threshold patterns of the halftone screens, in cell units. A
// pattern is tone-true when the share of a cell below a threshold t is t:
// then a screened tone covers as much of the paper as its value says.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace ci::designed {

// 0 on whole numbers, 1 halfway between; tone-true.
inline float triangle(double t) { return static_cast<float>(1 - std::fabs(1 - 2 * (t - std::floor(t)))); }

// The round dot's shape: half the squared distance from the nearest lattice
// point (in triangle units), 0 to 1.
inline float dotShape(float a, float b) { return 0.5f * (a * a + b * b); }

// Each shape value's rank among a cell's values: what makes the dot tone-true.
struct DotRanks {
    static constexpr int kSteps = 1024;
    std::array<float, kSteps + 1> rank{};
    DotRanks();
};
// Made on first use; kernels fetch it once, not for every pixel.
const DotRanks& dotRanks();

// Round dots growing from the lattice points until they join, then the
// holes at the cells' middles closing; tone-true.
inline float dotPattern(const DotRanks& ranks, double u, double v) {
    const auto& rank = ranks.rank;
    float s = dotShape(triangle(u), triangle(v)) * DotRanks::kSteps;
    int i = std::min(static_cast<int>(s), DotRanks::kSteps - 1);
    float f = s - static_cast<float>(i);
    return rank[static_cast<std::size_t>(i)] +
           f * (rank[static_cast<std::size_t>(i) + 1] - rank[static_cast<std::size_t>(i)]);
}
inline float dotPattern(double u, double v) { return dotPattern(dotRanks(), u, v); }

}  // namespace ci::designed
