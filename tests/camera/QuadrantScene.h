#pragma once
// The still the rig and capture tests shoot: four coloured quadrants, so a
// turned or cropped picture shows which way it went.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/image/Image.h"

namespace av::testing {

// Red top left, green top right, blue bottom left, white bottom right.
inline img::Image quadrantScene(int side) {
    img::PixelBytes rgba;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool right = x >= side / 2, bottom = y >= side / 2;
            const img::Pixel p = !bottom ? (right ? img::Pixel{0, 255, 0, 255} : img::Pixel{255, 0, 0, 255})
                                         : (right ? img::Pixel{255, 255, 255, 255} : img::Pixel{0, 0, 255, 255});
            rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
        }
    return img::Image::fromRGBA(side, side, std::move(rgba));
}

}  // namespace av::testing
