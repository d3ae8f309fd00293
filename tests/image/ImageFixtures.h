#pragma once
// Tiny images for the image-layer tests.

#include <cstdint>
#include <vector>

#include <vips/vips.h>

#include "platform/image/Image.h"

namespace imgtest {

// libvips' worker count, and so the image workers', for one scope.
class Concurrency {
public:
    explicit Concurrency(int workers) : saved_(vips_concurrency_get()) { vips_concurrency_set(workers); }
    ~Concurrency() { vips_concurrency_set(saved_); }
    Concurrency(const Concurrency&) = delete;
    Concurrency& operator=(const Concurrency&) = delete;

private:
    int saved_;
};

// 3 x 2 pixels, each of its own colour: labels 0 1 2 / 3 4 5 (red = 40 * label).
inline img::Pixel labelPixel(int label) {
    return {std::uint8_t(40 * label), std::uint8_t(255 - 40 * label), std::uint8_t(label % 2 ? 230 : 20), 255};
}

inline img::Image labelledImage(img::Orientation o = img::Orientation::Up, double scale = 1.0) {
    img::PixelBytes rgba;
    for (int label = 0; label < 6; ++label) {
        img::Pixel p = labelPixel(label);
        rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
    }
    return img::Image::fromRGBA(3, 2, std::move(rgba), scale, o);
}

// The label nearest to a pixel's colour (robust to coding error).
inline int labelOf(img::Pixel p) { return (p.r + 20) / 40; }

// The labels of an image's stored bitmap, row by row.
inline std::vector<std::vector<int>> labels(const img::Image& image) {
    std::vector<std::vector<int>> rows(image.pixelHeight(), std::vector<int>(image.pixelWidth()));
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) rows[y][x] = labelOf(image.pixel(x, y));
    return rows;
}

using Grid = std::vector<std::vector<int>>;

// How the 3 x 2 labelled bitmap looks once each orientation is applied.
struct OrientedLabels {
    img::Orientation orientation;
    Grid displayed;
};
inline const std::vector<OrientedLabels>& orientedLabels() {
    using O = img::Orientation;
    static const std::vector<OrientedLabels> table = {
        {O::Up, {{0, 1, 2}, {3, 4, 5}}},
        {O::UpMirrored, {{2, 1, 0}, {5, 4, 3}}},
        {O::Down, {{5, 4, 3}, {2, 1, 0}}},
        {O::DownMirrored, {{3, 4, 5}, {0, 1, 2}}},
        {O::LeftMirrored, {{0, 3}, {1, 4}, {2, 5}}},
        {O::Right, {{3, 0}, {4, 1}, {5, 2}}},
        {O::RightMirrored, {{5, 2}, {4, 1}, {3, 0}}},
        {O::Left, {{2, 5}, {1, 4}, {0, 3}}},
    };
    return table;
}

}  // namespace imgtest
