#pragma once
// Pictures and pixel readers for the designed filters' tests, on top of the
// layer's own fixtures.

#include <cstdint>
#include <functional>
#include <vector>

#include <vips/vips.h>

#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/RenderPass.h"
#include "tests/coreimage/Fixtures.h"
#include "tests/image/ImageFixtures.h"

namespace citest {

// Pixels from a function of (x, y), rows top to bottom.
inline img::Image picture(int width, int height, const std::function<img::Pixel(int, int)>& at) {
    std::vector<img::Pixel> px;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) px.push_back(at(x, y));
    return imageOf(width, height, px);
}

// Gradients, edges and grain: something every filter changes.
inline img::Image textured(int width, int height) {
    return picture(width, height, [=](int x, int y) {
        std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
        h = (h ^ (h >> 13)) * 1274126177u;
        int grain = static_cast<int>((h >> 24) % 31) - 15;
        auto byte = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
        bool block = (x / 24 + y / 16) % 3 == 0;
        return img::Pixel{byte(x * 255 / width + grain), byte(block ? 230 : y * 255 / height), byte(120 + grain * 3),
                          255};
    });
}

// The linear premultiplied floats of the image over rect, rows top to bottom.
inline std::vector<float> floatPixels(const ci::Image& image, const cg::Rect& rect) {
    img::ensureVips();
    ci::RenderPass pass;
    vips::VImage px = ci::pixelsOf(image, ci::PixelRect::enclosing(rect), pass);
    std::size_t size = 0;
    void* bytes = px.write_to_memory(&size);
    std::vector<float> out(size / sizeof(float));
    std::memcpy(out.data(), bytes, out.size() * sizeof(float));
    g_free(bytes);
    return out;
}

using Concurrency = imgtest::Concurrency;

inline double lumaOf(img::Pixel p) {
    return 0.2126 * byteToLinear(p.r) + 0.7152 * byteToLinear(p.g) + 0.0722 * byteToLinear(p.b);
}

}  // namespace citest
