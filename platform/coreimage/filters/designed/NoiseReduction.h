#pragma once
// The detail filters' pixels: the noise reduction's tiles (a 5 x 5
// bilateral filter on encoded luma) and the luma sharpening's rows.

#include <array>

#include "platform/coreimage/Kernel.h"

namespace ci::designed {

struct Bilateral {
    static constexpr int kReach = 2;
    static constexpr int kSide = 2 * kReach + 1;
    static constexpr int kRangeSteps = 1024;
    static constexpr float kRangeLimit = 16;  // e^-16: the rest weighs nothing

    float rangeScale = 0, sharpness = 0;
    std::array<float, kSide * kSide> spatial{};
    // e^(-limit i / steps) for i = 0 ... steps, then a 0 for what lies past the limit.
    const std::array<float, kRangeSteps + 2>* range = nullptr;

    Bilateral(float noiseLevel, float sharpness);
    // Past the limit, and for the NaN of a level so small that its scale is
    // infinite, nothing.
    float rangeWeight(float t) const {
        return t < kRangeLimit ? (*range)[static_cast<std::size_t>(t * (kRangeSteps / kRangeLimit))] : 0.0f;
    }
};

// One tile, pixel by pixel.
void bilateralTilePlain(const Bilateral& b, const PixelTile& t);
// The same values, eight or four neighbouring pixels in vector lanes.
void bilateralTile(const Bilateral& b, const PixelTile& t);

// An unsharp mask's row: each pixel's encoded luma moved away from
// around[i] (its blur) by sharpness times the difference.
void sharpenRowPlain(float sharpness, const float* around, const PixelRow& row);
// The same values, eight pixels in vector lanes where the processor has them.
void sharpenRow(float sharpness, const float* around, const PixelRow& row);

}  // namespace ci::designed
