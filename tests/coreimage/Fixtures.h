#pragma once
// Tiny images and colour arithmetic for the image-filter tests.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/coreimage/ColorMath.h"
#include "platform/coreimage/Context.h"
#include "platform/coreimage/Filter.h"
#include "platform/foundation/Log.h"
#include "platform/image/Image.h"

namespace citest {

inline double toLinear(double encoded) {
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}
inline double toEncoded(double linear) {
    linear = std::clamp(linear, 0.0, 1.0);
    return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}
inline double byteToLinear(int byte) { return toLinear(byte / 255.0); }
inline int linearToByte(double linear) { return static_cast<int>(std::lround(toEncoded(linear) * 255)); }

// Rows top to bottom.
inline img::Image imageOf(int width, int height, const std::vector<img::Pixel>& pixels) {
    img::PixelBytes rgba;
    for (const auto& p : pixels) rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
    return img::Image::fromRGBA(width, height, std::move(rgba));
}

// Grain in every component, a thin bright line every third row, and a clear,
// a translucent and four opaque pixels in every six of a row.
inline img::Image detailedPicture(int width, int height) {
    std::vector<img::Pixel> px;
    std::uint32_t h = 987654321;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            h = h * 1664525u + 1013904223u;
            const auto noise = static_cast<std::uint8_t>(h >> 24);
            const std::uint8_t alpha = x % 6 == 0 ? 0 : x % 6 == 1 ? static_cast<std::uint8_t>(h >> 16) : 255;
            const std::uint8_t line = y % 3 == 1 ? 255 : noise;
            px.push_back({line, noise, static_cast<std::uint8_t>(h >> 8), alpha});
        }
    return imageOf(width, height, px);
}

// A kernel's input row as floats (linear, premultiplied): row `row` of a
// detailed picture of `count` pixels as decoded (opaque pixels exactly the
// decoded bytes), and in every fifth pixel colours pushed past 0 and 1, as
// an earlier filter may leave them.
inline std::vector<float> detailedPixels(int count, int row, int seed = 0) {
    const img::Image picture = detailedPicture(count + seed, row + 1);
    std::vector<float> px(static_cast<std::size_t>(count) * 4);
    for (int i = 0; i < count; ++i) {
        const img::Pixel p = picture.pixel(i + seed, row);
        float* o = &px[static_cast<std::size_t>(i) * 4];
        const float a = static_cast<float>(p.a) * (1.0f / 255.0f);
        const std::uint8_t bytes[3] = {p.r, p.g, p.b};
        for (int c = 0; c < 3; ++c) {
            float v = ci::byteToLinear(bytes[c]);
            if ((i + seed) % 5 == 2) v = v * 1.6f - 0.3f;
            o[c] = p.a == 255 ? v : v * a;
        }
        o[3] = a;
    }
    return px;
}

// The float's bits, so that -0 and +0 (and NaNs) differ.
inline std::uint32_t bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

inline img::Image filled(int width, int height, img::Pixel p) {
    return imageOf(width, height, std::vector<img::Pixel>(static_cast<std::size_t>(width * height), p));
}

inline img::Pixel grey(int v, int a = 255) {
    auto b = static_cast<std::uint8_t>(v);
    return {b, b, b, static_cast<std::uint8_t>(a)};
}

inline ci::Image ciImage(const img::Image& image) { return *ci::Image::fromImage(image); }

inline img::Image rendered(const ci::Image& image) {
    auto out = ci::Context().render(image);
    EXPECT_TRUE(out.has_value());
    return out ? *out : img::Image();
}

// The filter's output over its extent.
inline img::Image apply(ci::Filter filter) {
    auto out = filter.outputImage();
    EXPECT_TRUE(out.has_value()) << filter.name();
    return out ? rendered(*out) : img::Image();
}

inline ::testing::AssertionResult pixelNear(img::Pixel actual, img::Pixel expected, int tolerance = 1) {
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
        off(actual.a, expected.a))
        return ::testing::AssertionFailure()
               << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ", " << int(actual.a)
               << "), expected (" << int(expected.r) << ", " << int(expected.g) << ", " << int(expected.b) << ", "
               << int(expected.a) << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace citest
