#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "InsaturatorFixture.h"
#include "platform/coreimage/Context.h"
#include "treatments/HueTools.h"

namespace treatments::testing {
namespace {

// A picture of one row: each pixel given as straight-alpha RGBA bytes.
img::Image row(std::initializer_list<img::Pixel> pixels, double scale = 1.0,
               img::Orientation orientation = img::Orientation::Up) {
    img::PixelBytes rgba;
    for (const img::Pixel& p : pixels) rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
    return img::Image::fromRGBA(static_cast<int>(pixels.size()), 1, std::move(rgba), scale, orientation);
}

TEST(HueTools, HueOfTheHexconeColours) {
    struct Case {
        const char* what;
        double r, g, b, hue;
    };
    const std::vector<Case> cases = {
        {"red", 1, 0, 0, 0.0},           {"yellow", 1, 1, 0, 1.0 / 6},
        {"green", 0, 1, 0, 1.0 / 3},     {"cyan", 0, 1, 1, 0.5},
        {"blue", 0, 0, 1, 2.0 / 3},      {"magenta", 1, 0, 1, 5.0 / 6},
        {"orange", 1, 0.5, 0, 1.0 / 12}, {"red toward blue wraps below 1", 1, 0, 0.5, 5.5 / 6},
        {"grey", 0.5, 0.5, 0.5, 0.0},    {"black", 0, 0, 0, 0.0},
        {"white", 1, 1, 1, 0.0},
    };
    for (const Case& c : cases) {
        const double hue = hueOf(c.r, c.g, c.b);
        EXPECT_NEAR(hue, c.hue, 1e-12) << c.what;
        EXPECT_TRUE(hue >= 0 && hue < 1) << c.what;
    }
}

TEST(HueTools, ColourOfAHueAtFullSaturationAndBrightness) {
    for (double hue : {0.0, 1.0 / 6, 1.0 / 3, 0.5, 2.0 / 3, 5.0 / 6, 0.9}) {
        const cg::Color c = colorWithHue(hue, 1, 1);
        EXPECT_NEAR(hueOf(c), hue, 1e-9) << hue;
        EXPECT_DOUBLE_EQ(std::max({c.r, c.g, c.b}), 1.0) << hue;
        EXPECT_DOUBLE_EQ(std::min({c.r, c.g, c.b}), 0.0) << hue;
        EXPECT_DOUBLE_EQ(c.a, 1.0) << hue;
    }
}

TEST(HueTools, DominantHuesCountWholeDegreesMostFrequentFirst) {
    const img::Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, orange{255, 128, 0, 255};
    const img::Image picture = row({blue, red, green, red, blue, orange, red, green});
    // red 3; green and blue 2 each, the lower bucket first; orange's hue
    // (128/255)/6 is 30.1 degrees, counted in bucket 30.
    EXPECT_EQ(dominantHues(picture, 10), (std::vector<double>{0.0, 120 / 360.0, 240 / 360.0, 30 / 360.0}));
    EXPECT_EQ(dominantHues(picture, 2), (std::vector<double>{0.0, 120 / 360.0}));
    EXPECT_TRUE(dominantHues(picture, 0).empty());
    EXPECT_TRUE(dominantHues(img::Image(), 5).empty());
}

TEST(HueTools, DominantHuesTiesGoToTheLowerBucketWhateverThePixelOrder) {
    const img::Pixel green{0, 255, 0, 255}, blue{0, 0, 255, 255}, yellow{255, 255, 0, 255};
    for (const img::Image& picture :
         {row({blue, green, yellow}), row({yellow, blue, green}), row({green, yellow, blue})})
        EXPECT_EQ(dominantHues(picture, 3), (std::vector<double>{60 / 360.0, 120 / 360.0, 240 / 360.0}));
}

TEST(HueTools, DominantHuesReadPremultipliedStoredPixels) {
    // A fully transparent orange reads as black (bucket 0); a half-transparent
    // blue keeps its hue; a grey picture has the single hue 0.
    const img::Image picture =
        row({{255, 128, 0, 0}, {0, 0, 255, 128}, {0, 0, 255, 128}, {255, 128, 0, 0}, {255, 128, 0, 0}});
    EXPECT_EQ(dominantHues(picture, 5), (std::vector<double>{0.0, 240 / 360.0}));
    EXPECT_EQ(dominantHues(img::Image::filled(3, 2, {90, 90, 90, 255}), 4), std::vector<double>{0.0});
    // The stored bitmap is read whatever the orientation says.
    EXPECT_EQ(dominantHues(row({{0, 255, 0, 255}}, 2.0, img::Orientation::Left), 1), std::vector<double>{120 / 360.0});
}

// The cube's entry for red, green and blue indexes 0 ... 63.
struct CubeEntry {
    float r, g, b, a;
};
CubeEntry entryOf(const ci::Data& data, int r, int g, int b) {
    CubeEntry e;
    std::memcpy(&e, data.bytes().data() + (static_cast<std::size_t>(r) + 64 * (g + 64 * b)) * 16, sizeof e);
    return e;
}

TEST(HueTools, HueKeyCubeLayout) {
    ci::Filter cube = makeHueKeyColorCube(-0.04, 0.04);
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube.name(), "CIColorCube");
    ASSERT_TRUE(cube.value("inputCubeDimension").number());
    EXPECT_EQ(*cube.value("inputCubeDimension").number(), (ci::Number{64, ci::NumberType::Int}));
    ASSERT_TRUE(cube.value("inputCubeData").data());
    const ci::Data data = *cube.value("inputCubeData").data();
    ASSERT_EQ(data.size(), 4194304u);

    struct Case {
        const char* what;
        int r, g, b;
        bool keyed;
    };
    // Red varies fastest and blue slowest; greys (hue 0) lie in the range.
    const std::vector<Case> cases = {
        {"black", 0, 0, 0, true},
        {"grey", 40, 40, 40, true},
        {"pure red", 63, 0, 0, true},
        {"red of hue 0.0397", 63, 15, 0, true},
        {"red of hue 0.0423", 63, 16, 0, false},
        {"red of hue 0.98 (no wrap-around)", 63, 0, 8, false},
        {"green", 0, 63, 0, false},
        {"a mixed colour", 10, 20, 30, false},
    };
    for (const Case& c : cases) {
        const CubeEntry e = entryOf(data, c.r, c.g, c.b);
        const float a = c.keyed ? 0.0f : 1.0f;
        EXPECT_FLOAT_EQ(e.r, static_cast<float>(c.r / 63.0 * a)) << c.what;
        EXPECT_FLOAT_EQ(e.g, static_cast<float>(c.g / 63.0 * a)) << c.what;
        EXPECT_FLOAT_EQ(e.b, static_cast<float>(c.b / 63.0 * a)) << c.what;
        EXPECT_EQ(e.a, a) << c.what;
    }
    // Outside the range, pure red maps to itself.
    const CubeEntry red = entryOf(*makeHueKeyColorCube(0.5, 0.7).value("inputCubeData").data(), 63, 0, 0);
    EXPECT_EQ(red.r, 1.0f);
    EXPECT_EQ(red.a, 1.0f);
}

TEST(HueTools, HueKeyCubeHoldsEveryEntryOfThePlainFormula) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double lo, hi;
    };
    const std::vector<Case> cases = {
        {"a narrow red range", -0.04, 0.04}, {"greens", 0.3, 0.36}, {"nothing (lo above hi)", 0.6, 0.5},
        {"the greys alone", 0.0, 0.0},       {"every hue", -1, 2},  {"no range (NaN)", nan, 0.5},
    };
    for (const Case& c : cases) {
        // Each entry worked out on its own: the colour of its indexes, or
        // transparent black for a hue in the range, in single precision.
        std::vector<float> expected;
        for (int b = 0; b < 64; ++b)
            for (int g = 0; g < 64; ++g)
                for (int r = 0; r < 64; ++r) {
                    const double hue = hueOf(r / 63.0, g / 63.0, b / 63.0);
                    const double a = (c.lo <= hue && hue <= c.hi) ? 0.0 : 1.0;
                    expected.insert(expected.end(), {static_cast<float>(r / 63.0 * a), static_cast<float>(g / 63.0 * a),
                                                     static_cast<float>(b / 63.0 * a), static_cast<float>(a)});
                }
        const ci::Data data = *makeHueKeyColorCube(c.lo, c.hi).value("inputCubeData").data();
        ASSERT_EQ(data.size(), expected.size() * sizeof(float)) << c.what;
        EXPECT_EQ(std::memcmp(data.bytes().data(), expected.data(), data.size()), 0) << c.what;
    }
}

TEST(HueTools, HueKeyCubeMakesTheRangeTransparentInAPicture) {
    // Colours on the cube's lattice (or between entries of one side of the
    // range), so that its interpolation mixes no keyed with unkeyed entries.
    const img::Image picture = row({{255, 0, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}, {255, 0, 200, 255}});
    ci::Filter cube = makeHueKeyColorCube(-0.04, 0.04);
    cube.setValue("inputImage", *ci::Image::fromImage(picture));
    auto output = cube.outputImage();
    ASSERT_TRUE(output);
    auto keyed = ci::Context().render(*output);
    ASSERT_TRUE(keyed && keyed->hasBitmap());
    ASSERT_EQ(keyed->pixelWidth(), 4);
    EXPECT_EQ(keyed->pixel(0, 0).a, 0) << "red";
    EXPECT_EQ(keyed->pixel(1, 0).a, 255) << "blue";
    EXPECT_EQ(keyed->pixel(2, 0).a, 0) << "white, a grey";
    EXPECT_EQ(keyed->pixel(3, 0).a, 255) << "red toward magenta, no wrap-around";
}

TEST(HueTools, HueMaskKeepsPixelsWithinThePlainHueDifference) {
    const img::Pixel red{255, 0, 0, 255}, yellow{255, 255, 0, 255}, reddish{255, 0, 15, 255};
    // Hue 0.99 lies 0.97 from 0.02 when nothing wraps around, so it is cleared.
    const img::Image picture = row({red, reddish, yellow});
    auto mask = hueMaskAfterBlur(picture, 0.02, 0.05, 0);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->pixel(0, 0), (img::Pixel{255, 0, 0, 255}));
    EXPECT_EQ(mask->pixel(1, 0), (img::Pixel{0, 0, 0, 0}));
    EXPECT_EQ(mask->pixel(2, 0), (img::Pixel{0, 0, 0, 0}));
    // A pixel exactly at the tolerance stays.
    const double yellowHue = hueOf(1, 1, 0);
    auto edge = hueMaskAfterBlur(picture, 0.0, yellowHue, 0);
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->pixel(2, 0), (img::Pixel{255, 255, 0, 255}));
    EXPECT_EQ(edge->pixel(1, 0).a, 0);
}

TEST(HueTools, HueMaskHoldsTheBlurredColourAtThePicturesSizeScaleAndOrientation) {
    // Red on the left half, blue on the right: the blur mixes them at the seam.
    img::PixelBytes rgba;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            rgba.insert(rgba.end(), {std::uint8_t(x < 4 ? 255 : 0), 0, std::uint8_t(x < 4 ? 0 : 255), 255});
    const img::Image picture = img::Image::fromRGBA(8, 6, std::move(rgba), 2.0, img::Orientation::Right);
    auto mask = hueMaskAfterBlur(picture, 2.0 / 3, 0.2, 3);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->pixelWidth(), 8);
    EXPECT_EQ(mask->pixelHeight(), 6);
    EXPECT_EQ(mask->scale(), 2.0);
    EXPECT_EQ(mask->orientation(), img::Orientation::Right);
    // Near the seam the kept blue carries red from the blur; far left nothing is blue.
    const img::Pixel seam = mask->pixel(4, 3);
    EXPECT_EQ(seam.a, 255);
    EXPECT_GT(seam.r, 0);
    EXPECT_EQ(mask->pixel(0, 3).a, 0);
    EXPECT_FALSE(hueMaskAfterBlur(img::Image(), 0, 1, 1));
}

}  // namespace
}  // namespace treatments::testing

TEST(HueTools, HueMaskRowsOfEveryFormKeepTheSamePixels) {
    // Noise with greys, ties between the largest components, translucent and
    // clear pixels, every component value once.
    std::mt19937 random(7);
    std::vector<std::uint8_t> in;
    for (int i = 0; i < 4000; ++i) {
        auto byte = [&] { return static_cast<std::uint8_t>(random()); };
        std::uint8_t r = byte(), g = byte(), b = byte(), a = byte();
        switch (i % 8) {
        case 0: g = b = r; break;  // grey
        case 1: g = r; break;      // red and green tie
        case 2: b = g; break;      // green and blue tie
        case 3: a = 255; break;    // opaque
        case 4: a = 0; break;      // clear
        case 5: r = static_cast<std::uint8_t>(i / 8 % 256), g = 0, b = 1; break;
        default: break;
        }
        in.insert(in.end(), {r, g, b, a});
    }
    const std::size_t pixels = in.size() / 4;
    const auto& forms = treatments::detail::hueMaskRows();
    ASSERT_FALSE(forms.empty());
    for (const auto& [target, tolerance] : std::vector<std::pair<double, double>>{
             {0.0, 0.05}, {0.02, 0.09}, {1.0 / 3, 0.1}, {2.0 / 3, 0.035}, {0.99, 0.2}, {0.5, 0.0}, {0.0, 0.0}}) {
        std::vector<std::uint8_t> expected(in.size(), 0);
        forms.front().run(in.data(), expected.data(), pixels, target, tolerance);
        for (const auto& form : forms) {
            // Odd lengths leave a remainder after the whole groups.
            for (const std::size_t count : {pixels, pixels - 3, std::size_t{5}}) {
                std::vector<std::uint8_t> out(in.size(), 0);
                form.run(in.data(), out.data(), count, target, tolerance);
                const std::vector<std::uint8_t> want(expected.begin(), expected.begin() + 4 * count);
                EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin()))
                    << form.name << " target " << target << " tolerance " << tolerance << " count " << count;
            }
        }
    }
}

TEST(HueTools, HueMaskRowsOfEveryFormPremultiplyEveryComponentAndAlpha) {
    // Every component value under every alpha, each in turn the largest,
    // kept whatever its hue: the mask writes the premultiplied colour.
    std::vector<std::uint8_t> in;
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) {
            const auto v = static_cast<std::uint8_t>(c), w = static_cast<std::uint8_t>(255 - c);
            const auto alpha = static_cast<std::uint8_t>(a);
            switch (c % 3) {
            case 0: in.insert(in.end(), {v, w, static_cast<std::uint8_t>(c / 2), alpha}); break;
            case 1: in.insert(in.end(), {w, v, static_cast<std::uint8_t>(c / 3), alpha}); break;
            default: in.insert(in.end(), {static_cast<std::uint8_t>(c / 4), w, v, alpha}); break;
            }
        }
    const std::size_t pixels = in.size() / 4;
    std::vector<std::uint8_t> expected(in.size());
    for (std::size_t i = 0; i < in.size(); i += 4)
        for (int k = 0; k < 4; ++k)
            expected[i + k] = k == 3 ? 255 : static_cast<std::uint8_t>((in[i + k] * in[i + 3] + 127) / 255);
    for (const auto& form : treatments::detail::hueMaskRows()) {
        std::vector<std::uint8_t> out(in.size(), 0);
        form.run(in.data(), out.data(), pixels, 0.5, 1.0);
        EXPECT_TRUE(out == expected) << form.name;
    }
}
