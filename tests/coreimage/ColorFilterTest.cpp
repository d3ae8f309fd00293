// Point filters: colour controls, exposure, gamma, tone curves, matrix, cube,
// white point, component extremes; all on linear light.

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/coreimage/ColorMath.h"
#include "platform/coreimage/Kernel.h"
#include "tests/coreimage/Fixtures.h"

using namespace citest;

namespace {

struct Rgb {
    double r, g, b;
};

img::Pixel encoded(Rgb linear) {
    return {static_cast<std::uint8_t>(linearToByte(linear.r)), static_cast<std::uint8_t>(linearToByte(linear.g)),
            static_cast<std::uint8_t>(linearToByte(linear.b)), 255};
}

Rgb decoded(img::Pixel p) { return {byteToLinear(p.r), byteToLinear(p.g), byteToLinear(p.b)}; }

img::Pixel onePixel(ci::Filter f, img::Pixel in) {
    f.setValue("inputImage", ciImage(filled(1, 1, in)));
    return apply(f).pixel(0, 0);
}

}  // namespace

TEST(ColorFilters, IdentitySettingsReturnTheInput) {
    // Every byte and some colours, opaque and translucent, through sRGB decoding and encoding again.
    std::vector<img::Pixel> pixels;
    for (int v = 0; v < 256; ++v)
        pixels.push_back(
            {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v / 2), 255});
    for (int a : {1, 17, 128, 254}) pixels.push_back({200, 100, 50, static_cast<std::uint8_t>(a)});
    auto image = imageOf(static_cast<int>(pixels.size()), 1, pixels);
    for (const char* name : {"CIColorControls", "CIExposureAdjust", "CIGammaAdjust", "CIColorMatrix",
                             "CITemperatureAndTint", "CIColorCube"}) {
        auto f = ci::Filter::named(name, {{"inputImage", ciImage(image)}});
        img::Image out = apply(f);
        ASSERT_EQ(out.pixelWidth(), image.pixelWidth()) << name;
        for (int x = 0; x < image.pixelWidth(); ++x) {
            // Translucent colours keep their alpha exactly; their colour is only as fine as alpha allows.
            int tolerance = pixels[static_cast<std::size_t>(x)].a < 32 ? 12 : 1;
            EXPECT_TRUE(pixelNear(out.pixel(x, 0), pixels[static_cast<std::size_t>(x)], tolerance))
                << name << " at " << x;
            EXPECT_EQ(out.pixel(x, 0).a, pixels[static_cast<std::size_t>(x)].a) << name;
        }
    }
}

TEST(ColorFilters, ColorControlsSaturateThenBrightenThenContrast) {
    struct Case {
        double saturation, brightness, contrast;
        Rgb in;
    };
    const Case cases[] = {
        {0, 0, 1, {0.8, 0.1, 0.05}},                                          // to luma
        {1.8, 0, 1, {0.4, 0.3, 0.2}},                                         // more saturated
        {1, 0.5, 1, {0.1, 0.2, 0.3}},                                         // brightness adds
        {1, 0, 1.4, {0.2, 0.5, 0.7}},                                         // contrast about 0.5
        {1.8, 0.5, 1.4, {0.1, 0.15, 0.05}}, {0.3, 0.2, -2, {0.5, 0.4, 0.3}},  // negative contrast inverts about 0.5
    };
    for (const auto& c : cases) {
        img::Pixel in = encoded(c.in);
        Rgb v = decoded(in);
        double luma = 0.2126 * v.r + 0.7152 * v.g + 0.0722 * v.b;
        auto adjust = [&](double x) {
            return ((luma + c.saturation * (x - luma)) + c.brightness - 0.5) * c.contrast + 0.5;
        };
        img::Pixel expected = encoded({adjust(v.r), adjust(v.g), adjust(v.b)});
        auto f = ci::Filter::named(
            "CIColorControls",
            {{"inputSaturation", c.saturation}, {"inputBrightness", c.brightness}, {"inputContrast", c.contrast}});
        EXPECT_TRUE(pixelNear(onePixel(f, in), expected)) << c.saturation << " " << c.brightness << " " << c.contrast;
    }
}

TEST(ColorFilters, ExposureGammaAndToneCurves) {
    img::Pixel in = encoded({0.2, 0.1, 0.05});
    Rgb v = decoded(in);
    EXPECT_TRUE(pixelNear(onePixel(ci::Filter::named("CIExposureAdjust", {{"inputEV", 1.0f}}), in),
                          encoded({v.r * 2, v.g * 2, v.b * 2})));
    EXPECT_TRUE(pixelNear(onePixel(ci::Filter::named("CIGammaAdjust", {{"inputPower", 0.5}}), in),
                          encoded({std::sqrt(v.r), std::sqrt(v.g), std::sqrt(v.b)})));
    // The tone curve encodes the working values: rendered, they are encoded twice.
    EXPECT_TRUE(pixelNear(onePixel(ci::Filter::named("CILinearToSRGBToneCurve"), in),
                          encoded({toEncoded(v.r), toEncoded(v.g), toEncoded(v.b)})));
    EXPECT_TRUE(pixelNear(onePixel(ci::Filter::named("CISRGBToneCurveToLinear"), in),
                          encoded({toLinear(v.r), toLinear(v.g), toLinear(v.b)})));
}

TEST(ColorFilters, ColorMatrixTable) {
    struct Case {
        std::array<ci::Vector, 5> vectors;  // R, G, B, A, bias
        Rgb in, expected;                   // as functions of the input below
    };
    img::Pixel in = encoded({0.2, 0.3, 0.4});
    Rgb v = decoded(in);
    const Case cases[] = {
        // Red becomes green plus blue.
        {{ci::Vector(0, 1, 1, 0), ci::Vector(0, 1, 0, 0), ci::Vector(0, 0, 1, 0), ci::Vector(0, 0, 0, 1),
          ci::Vector(0, 0, 0, 0)},
         v,
         {v.g + v.b, v.g, v.b}},
        // Keep red only.
        {{ci::Vector(1, 0, 0, 0), ci::Vector(0, 0, 0, 0), ci::Vector(0, 0, 0, 0), ci::Vector(0, 0, 0, 1),
          ci::Vector(0, 0, 0, 0)},
         v,
         {v.r, 0, 0}},
        // Gains and a lift of a tenth.
        {{ci::Vector(0.5, 0, 0, 0), ci::Vector(0, 1.2, 0, 0), ci::Vector(0, 0, 0.8, 0), ci::Vector(0, 0, 0, 1),
          ci::Vector(0.05, 0.12, 0.08, 0)},
         v,
         {0.5 * v.r + 0.05, 1.2 * v.g + 0.12, 0.8 * v.b + 0.08}},
    };
    for (const auto& c : cases) {
        auto f = ci::Filter::named("CIColorMatrix", {{"inputRVector", c.vectors[0]},
                                                     {"inputGVector", c.vectors[1]},
                                                     {"inputBVector", c.vectors[2]},
                                                     {"inputAVector", c.vectors[3]},
                                                     {"inputBiasVector", c.vectors[4]}});
        EXPECT_TRUE(pixelNear(onePixel(f, in), encoded(c.expected)));
    }
}

TEST(ColorFilters, ComponentExtremesAndMaskToAlpha) {
    img::Pixel in = encoded({0.6, 0.2, 0.4});
    EXPECT_TRUE(pixelNear(onePixel(ci::Filter::named("CIMaximumComponent"), in), encoded({0.6, 0.6, 0.6})));
    EXPECT_TRUE(pixelNear(onePixel(ci::Filter::named("CIMinimumComponent"), in), encoded({0.2, 0.2, 0.2})));
    img::Pixel mask = onePixel(ci::Filter::named("CIMaskToAlpha"), grey(255));
    EXPECT_TRUE(pixelNear(mask, {255, 255, 255, 255}, 0));
    EXPECT_EQ(onePixel(ci::Filter::named("CIMaskToAlpha"), grey(0)).a, 0);
}

namespace {

// An entry list of dimension d, red fastest, from a function of the sRGB-encoded index colour.
template <class F>
ci::Data cubeOf(int d, F entry) {
    std::vector<float> floats;
    for (int b = 0; b < d; ++b)
        for (int g = 0; g < d; ++g)
            for (int r = 0; r < d; ++r) {
                std::array<float, 4> e = entry(r / float(d - 1), g / float(d - 1), b / float(d - 1));
                floats.insert(floats.end(), e.begin(), e.end());
            }
    return ci::Data::fromFloats(floats);
}

// The hue of the HSB model as a fraction of a turn.
double hueOf(double r, double g, double b) {
    double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    if (d == 0) return 0;
    double h = mx == r ? (g - b) / d : mx == g ? 2 + (b - r) / d : 4 + (r - g) / d;
    if (h < 0) h += 6;
    return h / 6;
}

}  // namespace

TEST(ColorMath, DecodedBytesAreFoundAgainAndNothingElse) {
    for (int b = 0; b < 256; ++b) {
        const float v = ci::byteToLinear(static_cast<std::uint8_t>(b));
        EXPECT_EQ(ci::decodedByte(v), b);
        if (b < 255) {
            EXPECT_EQ(ci::decodedByte((v + ci::byteToLinear(static_cast<std::uint8_t>(b + 1))) / 2), -1) << b;
        }
    }
    for (float v : {-0.0001f, 1.0001f, std::nanf(""), 0.5f}) EXPECT_EQ(ci::decodedByte(v), -1) << v;
}

// The curve kernels' run of opaque decoded pixels, eight at a time, gives
// what each pixel gives through the curve on its own: runs broken by a
// translucent pixel, a value between bytes, one out of range or NaN, and a
// row that ends inside an eight.
TEST(ColorMath, TabledByteEightsTakeOnlyOpaqueDecodedRuns) {
    std::array<float, 256> table;
    auto curve = [](float v) { return std::copysign(std::pow(std::fabs(v), 0.6f), v); };
    for (int b = 0; b < 256; ++b)
        table[static_cast<std::size_t>(b)] = curve(ci::byteToLinear(static_cast<std::uint8_t>(b)));
    auto change = [&](float* c) {
        for (int i = 0; i < 3; ++i) {
            const int b = c[3] == 1 ? ci::decodedByte(c[i]) : -1;
            c[i] = b >= 0 ? table[static_cast<std::size_t>(b)] : curve(c[i]);
        }
    };
    constexpr int kCount = 203;
    std::vector<float> in(kCount * 4);
    std::uint32_t h = 12345;
    for (int i = 0; i < kCount; ++i) {
        for (int c = 0; c < 3; ++c) {
            h = h * 1664525u + 1013904223u;
            in[static_cast<std::size_t>(i * 4 + c)] = ci::byteToLinear(static_cast<std::uint8_t>(h >> 24));
        }
        in[static_cast<std::size_t>(i * 4 + 3)] = 1;
    }
    const std::pair<int, float> breaks[] = {{37, 0.5f}, {61, -0.0001f}, {90, 1.0001f}, {120, std::nanf("")}};
    for (const auto& [at, v] : breaks) in[static_cast<std::size_t>(at * 4 + at % 3)] = v;
    // Translucent, clear, and translucent with an alpha that is a decoded byte, each in an eight of its own.
    in[150 * 4 + 3] = 0.5f;
    in[170 * 4 + 3] = 0;
    in[185 * 4 + 3] = ci::byteToLinear(200);
    in[192 * 4] = -0.0f;
    std::vector<float> expected(in.size()), tabled(in.size(), 7);
    ci::colorPixels(in.data(), expected.data(), kCount, change);
    int taken = 0;
    for (int done = 0; done < kCount;) {
        const int run =
            ci::detail::tabledByteEights(table, in.data() + 4 * done, tabled.data() + 4 * done, kCount - done);
        taken += run;
        done += run;
        const int next = std::min(kCount - done, 8);
        ci::colorPixels(in.data() + 4 * done, tabled.data() + 4 * done, next, change);
        done += next;
    }
    for (std::size_t i = 0; i < in.size(); ++i) {
        std::uint32_t a, b;
        std::memcpy(&a, &expected[i], 4);
        std::memcpy(&b, &tabled[i], 4);
        ASSERT_EQ(a, b) << "float " << i;
    }
    if (__builtin_cpu_supports("avx2")) {
        EXPECT_GT(taken, kCount / 2);
    }
}

TEST(ColorFilters, ColorCubeLooksUpEncodedColoursTrilinearly) {
    img::Pixel in{200, 60, 30, 255};
    // Swapping red and blue in a 2-entry cube is exact at every colour (the table is linear in the index).
    auto swap = cubeOf(2, [](float r, float g, float b) { return std::array<float, 4>{b, g, r, 1}; });
    auto f = ci::Filter::named("CIColorCube", {{"inputCubeDimension", 2}, {"inputCubeData", swap}});
    EXPECT_TRUE(pixelNear(onePixel(f, in), {30, 60, 200, 255}));
    // Every byte of each component, opaque (looked up per byte) and translucent (computed).
    std::vector<img::Pixel> row;
    for (int v = 0; v < 256; ++v) {
        const auto b = static_cast<std::uint8_t>(v);
        row.push_back({b, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v / 2), 255});
        row.push_back({b, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v / 2), 200});
    }
    f.setValue("inputImage", ciImage(imageOf(static_cast<int>(row.size()), 1, row)));
    img::Image swapped = apply(f);
    for (int i = 0; i < static_cast<int>(row.size()); ++i) {
        const img::Pixel p = row[static_cast<std::size_t>(i)];
        EXPECT_TRUE(pixelNear(swapped.pixel(i, 0), {p.b, p.g, p.r, p.a})) << i;
    }

    // A hue key: colours with a hue in [-0.04, 0.04] become transparent, others stay.
    auto key = cubeOf(64, [](float r, float g, float b) {
        float a = hueOf(r, g, b) <= 0.04 ? 0.0f : 1.0f;
        return std::array<float, 4>{r * a, g * a, b * a, a};
    });
    auto keyer = ci::Filter::named("CIColorCube", {{"inputCubeDimension", 64}, {"inputCubeData", key}});
    EXPECT_EQ(onePixel(keyer, {255, 0, 0, 255}).a, 0);
    EXPECT_TRUE(pixelNear(onePixel(keyer, {0, 255, 0, 255}), {0, 255, 0, 255}));
    EXPECT_TRUE(pixelNear(onePixel(keyer, {40, 80, 200, 255}), {40, 80, 200, 255}));

    // Data that does not fit the dimension gives no image.
    fnd::LogCapture log;
    auto wrong = ci::Filter::named(
        "CIColorCube", {{"inputImage", ciImage(filled(1, 1, in))}, {"inputCubeDimension", 3}, {"inputCubeData", swap}});
    EXPECT_FALSE(wrong.outputImage());
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(ColorFilters, TemperatureAndTint) {
    img::Pixel in{180, 140, 90, 255};
    // The same neutral and target leave the picture as it is, at any white.
    for (ci::Vector white : {ci::Vector(6500, 0), ci::Vector(4800, 10), ci::Vector(3000, -25)}) {
        auto f = ci::Filter::named("CITemperatureAndTint", {{"inputNeutral", white}, {"inputTargetNeutral", white}});
        EXPECT_TRUE(pixelNear(onePixel(f, in), in)) << white.x;
    }
    // A lower target temperature warms white: more red than blue.
    auto warm = ci::Filter::named("CITemperatureAndTint",
                                  {{"inputNeutral", ci::Vector(6500, 0)}, {"inputTargetNeutral", ci::Vector(4800, 0)}});
    img::Pixel white = onePixel(warm, grey(200));
    EXPECT_GT(white.r, white.b + 20);
    // A positive tint leans to magenta: less green than red and blue.
    auto tint = ci::Filter::named(
        "CITemperatureAndTint", {{"inputNeutral", ci::Vector(6500, 0)}, {"inputTargetNeutral", ci::Vector(6500, 40)}});
    img::Pixel tinted = onePixel(tint, grey(200));
    EXPECT_LT(tinted.g, tinted.r);
    EXPECT_LT(tinted.g, tinted.b);
}
