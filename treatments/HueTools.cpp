#include "treatments/HueTools.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/coreimage/Context.h"
#include "platform/graphics/RowBands.h"
#include "platform/image/PixelBuffers.h"

namespace treatments {

namespace {

constexpr int kHueBuckets = 360;
constexpr int kCubeSide = 64;

// Byte components as the colour object holds them: c / 255, looked up so the
// per-pixel loops do no division for them.
const std::array<double, 256>& unitComponents() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) t[i] = i / 255.0;
        return t;
    }();
    return table;
}

// A straight-alpha component as a premultiplied bitmap context stores it.
inline std::uint8_t premultiplied(std::uint8_t c, std::uint8_t a) {
    return static_cast<std::uint8_t>((c * a + 127) / 255);
}

inline double hueOfPixel(const std::uint8_t* p, const std::array<double, 256>& unit) {
    const std::uint8_t a = p[3];
    return hueOf(unit[premultiplied(p[0], a)], unit[premultiplied(p[1], a)], unit[premultiplied(p[2], a)]);
}

}  // namespace

double hueOf(double r, double g, double b) {
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    const double d = high - low;
    if (!(d > 0)) return 0.0;
    double h;
    if (high == r) {
        h = (g - b) / d;
        if (h < 0) h += 6;
    } else if (high == g) {
        h = 2 + (b - r) / d;
    } else {
        h = 4 + (r - g) / d;
    }
    h /= 6;
    return h >= 1 ? h - 1 : h;
}

cg::Color colorWithHue(double hue, double saturation, double brightness, double alpha) {
    const double h = (hue - std::floor(hue)) * 6;
    const int sector = std::min(static_cast<int>(h), 5);
    const double f = h - sector;
    const double v = brightness, p = v * (1 - saturation), q = v * (1 - saturation * f),
                 t = v * (1 - saturation * (1 - f));
    switch (sector) {
    case 0: return cg::Color::rgba(v, t, p, alpha);
    case 1: return cg::Color::rgba(q, v, p, alpha);
    case 2: return cg::Color::rgba(p, v, t, alpha);
    case 3: return cg::Color::rgba(p, q, v, alpha);
    case 4: return cg::Color::rgba(t, p, v, alpha);
    default: return cg::Color::rgba(v, p, q, alpha);
    }
}

std::vector<double> dominantHues(const img::Image& image, int n) {
    if (!image.hasBitmap() || n <= 0) return {};
    const img::Bitmap& bitmap = *image.bitmap();
    const auto& unit = unitComponents();
    std::array<std::size_t, kHueBuckets> counts{};
    const std::uint8_t* p = bitmap.rgba.data();
    const std::size_t pixels = static_cast<std::size_t>(bitmap.width) * bitmap.height;
    for (std::size_t i = 0; i < pixels; ++i, p += 4) {
        const int bucket = static_cast<int>(hueOfPixel(p, unit) * kHueBuckets);
        ++counts[static_cast<std::size_t>(std::clamp(bucket, 0, kHueBuckets - 1))];
    }
    std::vector<int> buckets;
    for (int b = 0; b < kHueBuckets; ++b)
        if (counts[b] > 0) buckets.push_back(b);
    // Stable over ascending buckets: equal counts keep the lower bucket first.
    std::stable_sort(buckets.begin(), buckets.end(), [&](int x, int y) { return counts[x] > counts[y]; });
    buckets.resize(std::min(buckets.size(), static_cast<std::size_t>(n)));
    std::vector<double> hues;
    hues.reserve(buckets.size());
    for (int b : buckets) hues.push_back(b / static_cast<double>(kHueBuckets));
    return hues;
}

ci::Filter makeHueKeyColorCube(double lo, double hi) {
    // The hue of every entry, the same for every key: worked out once.
    static const std::vector<double> hues = [] {
        std::vector<double> t;
        t.reserve(static_cast<std::size_t>(kCubeSide) * kCubeSide * kCubeSide);
        constexpr double top = kCubeSide - 1;
        for (int b = 0; b < kCubeSide; ++b)
            for (int g = 0; g < kCubeSide; ++g)
                for (int r = 0; r < kCubeSide; ++r) t.push_back(hueOf(r / top, g / top, b / top));
        return t;
    }();
    std::vector<float> table;
    table.reserve(hues.size() * 4);
    constexpr double top = kCubeSide - 1;
    std::size_t entry = 0;
    for (int b = 0; b < kCubeSide; ++b)
        for (int g = 0; g < kCubeSide; ++g)
            for (int r = 0; r < kCubeSide; ++r) {
                const double hue = hues[entry++];
                const double a = (lo <= hue && hue <= hi) ? 0.0 : 1.0;
                table.push_back(static_cast<float>(r / top * a));
                table.push_back(static_cast<float>(g / top * a));
                table.push_back(static_cast<float>(b / top * a));
                table.push_back(static_cast<float>(a));
            }
    return ci::Filter::named("CIColorCube",
                             {{"inputCubeDimension", kCubeSide}, {"inputCubeData", ci::Data::fromFloats(table)}});
}

std::optional<img::Image> hueMaskAfterBlur(const img::Image& image, double targetHue, double tolerance, double radius) {
    auto source = ci::Image::fromImage(image);
    if (!source) return std::nullopt;
    auto blurred =
        ci::Filter::named("CIGaussianBlur", {{"inputImage", *source}, {"inputRadius", radius}}).outputImage();
    if (!blurred) return std::nullopt;
    // The blur's spread past the edges is cut off: the mask keeps the picture's pixel size.
    auto rendered = ci::Context().render(*blurred, source->extent());
    if (!rendered || !rendered->hasBitmap()) return std::nullopt;

    const img::Bitmap& in = *rendered->bitmap();
    img::Bitmap out{in.width, in.height, img::clearedBytes(in.rgba.size())};
    const auto& unit = unitComponents();
    // Each pixel on its own: the rows are shared out over the workers.
    cg::inRowBands(0, in.height, in.width, [&](int first, int end) {
        const std::size_t from = static_cast<std::size_t>(first) * in.width * 4;
        const std::uint8_t* p = in.rgba.data() + from;
        std::uint8_t* q = out.rgba.data() + from;
        const std::size_t pixels = static_cast<std::size_t>(end - first) * in.width;
        for (std::size_t i = 0; i < pixels; ++i, p += 4, q += 4) {
            if (!(std::abs(hueOfPixel(p, unit) - targetHue) <= tolerance)) continue;
            // Kept pixels are the premultiplied colour made opaque.
            const std::uint8_t a = p[3];
            q[0] = premultiplied(p[0], a);
            q[1] = premultiplied(p[1], a);
            q[2] = premultiplied(p[2], a);
            q[3] = 255;
        }
    });
    return img::Image(std::make_shared<img::Bitmap>(std::move(out)), image.scale(), image.orientation());
}

}  // namespace treatments
