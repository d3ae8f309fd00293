#include "SamplePicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sheet {

namespace {

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Deterministic grain in -0.5...0.5.
double grain(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xffff) / 65535.0 - 0.5;
}

template <class Shade>
img::Image paint(int width, int height, Shade shade) {
    img::PixelBytes rgba(static_cast<std::size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgb c = shade(static_cast<double>(x) / width, static_cast<double>(y) / height, x, y);
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(std::lround(std::clamp(c.r, 0.0, 1.0) * 255));
            p[1] = static_cast<std::uint8_t>(std::lround(std::clamp(c.g, 0.0, 1.0) * 255));
            p[2] = static_cast<std::uint8_t>(std::lround(std::clamp(c.b, 0.0, 1.0) * 255));
            p[3] = 255;
        }
    return img::Image::fromRGBA(width, height, std::move(rgba));
}

}  // namespace

img::Image samplePicture(int width, int height) {
    const double aspect = static_cast<double>(width) / height;
    return paint(width, height, [aspect](double u, double v, int x, int y) {
        // Sky with a low sun and its halo.
        Rgb c = mix({0.22, 0.42, 0.78}, {0.95, 0.86, 0.72}, std::pow(v / 0.55, 1.6));
        double sun = std::hypot((u - 0.78) * aspect, v - 0.3);
        c = mix(c, {1, 0.97, 0.88}, std::exp(-sun * sun / 0.004));
        if (sun < 0.045) c = {1, 1, 0.96};
        // Far hills, near hill, field with furrows.
        double far = 0.5 + 0.05 * std::sin(u * 9 + 1) + 0.025 * std::sin(u * 23);
        double near = 0.62 + 0.06 * std::sin(u * 5 + 2.5);
        if (v > far) c = mix({0.32, 0.4, 0.46}, {0.25, 0.33, 0.3}, (v - far) * 6);
        if (v > near) {
            double furrow = 0.5 + 0.5 * std::sin((u * 60 + (v - near) * 40) * (1 + (v - near) * 3));
            c = mix({0.28, 0.45, 0.14}, {0.12, 0.24, 0.05}, std::clamp((v - near) * 2.5, 0.0, 1.0));
            c = mix(c, {0.45, 0.5, 0.2}, 0.25 * furrow);
        }
        // A red barn with a dark door.
        if (u > 0.08 && u < 0.24 && v > 0.5 && v < 0.68)
            c = (u > 0.14 && u < 0.18 && v > 0.58) ? Rgb{0.1, 0.05, 0.04} : Rgb{0.62, 0.14, 0.1};
        if (u > 0.06 && u < 0.26 && v > 0.44 && v <= 0.5 && std::fabs(u - 0.16) < (v - 0.44) * 1.7)
            c = {0.35, 0.3, 0.3};
        // A face: skin with shading, two eyes, a mouth.
        double fx = (u - 0.5) * aspect / 0.11, fy = (v - 0.55) / 0.16;
        double face = fx * fx + fy * fy;
        if (face < 1) {
            c = mix({0.93, 0.74, 0.62}, {0.66, 0.44, 0.34}, std::clamp(0.6 * face + 0.35 * fx, 0.0, 1.0));
            for (double ex : {-0.38, 0.38})
                if (std::hypot(fx - ex, fy + 0.2) < 0.12) c = {0.12, 0.08, 0.06};
            if (std::fabs(fy - 0.42) < 0.05 && std::fabs(fx) < 0.35) c = {0.6, 0.2, 0.22};
        }
        // Colour chips and a grey wedge along the bottom.
        if (v > 0.86) {
            int chip = static_cast<int>(u * 12);
            if (v < 0.93) {
                static const Rgb chips[12] = {{0.85, 0.1, 0.1},  {0.95, 0.5, 0.1}, {0.95, 0.85, 0.15},
                                              {0.5, 0.8, 0.2},   {0.1, 0.6, 0.25}, {0.1, 0.7, 0.7},
                                              {0.15, 0.45, 0.9}, {0.3, 0.2, 0.75}, {0.6, 0.2, 0.7},
                                              {0.9, 0.3, 0.6},   {0.55, 0.4, 0.3}, {0.6, 0.62, 0.55}};
                c = chips[chip];
            } else {
                double g = chip / 11.0;
                c = {g, g, g};
            }
        }
        // A grainy patch, for the detail filters.
        if (u > 0.3 && u < 0.4 && v > 0.7 && v < 0.84) {
            double n = 0.12 * grain(x, y);
            c = {0.5 + n, 0.5 + n, 0.52 + n};
        }
        return c;
    });
}

img::Image backdropPicture(int width, int height) {
    return paint(width, height, [](double u, double v, int, int) {
        return Rgb{0.5 + 0.45 * std::sin(u * 6.283), 0.5 + 0.45 * std::sin(v * 6.283 + 2),
                   0.5 + 0.45 * std::cos((u + v) * 4)};
    });
}

img::Image maskPicture(int width, int height) {
    img::Image grey = paint(width, height, [](double u, double v, int, int) {
        double d = std::clamp(1.6 * std::hypot(u - 0.5, v - 0.5), 0.0, 1.0);
        double w = 1 - d * d;
        return Rgb{w, w, w};
    });
    // Masks choose by their alpha as well: the grey becomes the opacity.
    img::PixelBytes rgba = grey.bitmap()->rgba;
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i + 3] = rgba[i];
    return img::Image::fromRGBA(width, height, std::move(rgba));
}

}  // namespace sheet
