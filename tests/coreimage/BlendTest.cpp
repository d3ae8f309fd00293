// Blend and compositing filters against the W3C formulas, on linear light.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/coreimage/filters/BlendRows.h"
#include "tests/coreimage/Fixtures.h"

using namespace citest;

namespace {

using BlendFunction = std::function<double(double cb, double cs)>;

double softLight(double cb, double cs) {
    if (cs <= 0.5) return cb - (1 - 2 * cs) * cb * (1 - cb);
    double d = cb <= 0.25 ? ((16 * cb - 12) * cb + 4) * cb : std::sqrt(cb);
    return cb + (2 * cs - 1) * (d - cb);
}
double hardLight(double cb, double cs) { return cs <= 0.5 ? cb * 2 * cs : cb + (2 * cs - 1) - cb * (2 * cs - 1); }

struct ModeCase {
    const char* name;
    BlendFunction blend;
};

const ModeCase kModes[] = {
    {"CIMultiplyBlendMode", [](double b, double s) { return b * s; }},
    {"CIScreenBlendMode", [](double b, double s) { return b + s - b * s; }},
    {"CIOverlayBlendMode", [](double b, double s) { return hardLight(s, b); }},
    {"CISoftLightBlendMode", softLight},
    {"CIHardLightBlendMode", hardLight},
    {"CIColorDodgeBlendMode", [](double b, double s) { return b == 0   ? 0
                                                              : s >= 1 ? 1
                                                                       : std::min(1.0, b / (1 - s)); }},
    {"CIColorBurnBlendMode",
     [](double b, double s) { return b >= 1   ? 1
                                     : s <= 0 ? 0
                                              : 1 - std::min(1.0, (1 - b) / s); }},
    {"CIDarkenBlendMode", [](double b, double s) { return std::min(b, s); }},
    {"CILightenBlendMode", [](double b, double s) { return std::max(b, s); }},
    {"CIDifferenceBlendMode", [](double b, double s) { return std::fabs(b - s); }},
    {"CIExclusionBlendMode", [](double b, double s) { return b + s - 2 * b * s; }},
    {"CILinearBurnBlendMode", [](double b, double s) { return b + s - 1; }},
    {"CILinearDodgeBlendMode", [](double b, double s) { return b + s; }},
    {"CISubtractBlendMode", [](double b, double s) { return b - s; }},
    {"CIPinLightBlendMode", [](double b, double s) { return s <= 0.5 ? std::min(b, 2 * s) : std::max(b, 2 * s - 1); }},
};

// Linear source and backdrop values: darks, mid-tones, lights, and both orders of each pair.
const std::pair<double, double> kPairs[] = {{0.2, 0.8}, {0.8, 0.2}, {0.05, 0.5}, {0.5, 0.05},
                                            {0.3, 0.3}, {0.9, 0.6}, {0.0, 0.7},  {1.0, 0.4}};

img::Pixel opaqueLinear(double v) { return grey(linearToByte(v)); }

img::Pixel blendOf(const char* mode, img::Pixel source, img::Pixel backdrop) {
    auto f = ci::Filter::named(mode);
    f.setValue("inputImage", ciImage(filled(1, 1, source)));
    f.setValue("inputBackgroundImage", ciImage(filled(1, 1, backdrop)));
    return apply(f).pixel(0, 0);
}

}  // namespace

TEST(BlendModes, FollowTheFormulasOnOpaquePixels) {
    for (const auto& mode : kModes) {
        for (auto [source, backdrop] : kPairs) {
            // Inputs go in as bytes: compute the reference from the bytes' own values.
            double s = byteToLinear(linearToByte(source)), b = byteToLinear(linearToByte(backdrop));
            img::Pixel expected = grey(linearToByte(mode.blend(b, s)));
            EXPECT_TRUE(pixelNear(blendOf(mode.name, opaqueLinear(source), opaqueLinear(backdrop)), expected))
                << mode.name << " source " << source << " backdrop " << backdrop;
        }
    }
}

// Opaque colour pictures are blended three components at a time: each
// component still follows its own formula, on grain crossed by lines of black
// and white, where neighbouring pixels fall on different sides of each
// formula's branches.
TEST(BlendModes, FollowTheFormulasComponentByComponentOnOpaqueGrain) {
    constexpr int kWidth = 19, kHeight = 4;
    std::vector<img::Pixel> source, backdrop;
    std::uint32_t h = 2024;
    auto next = [&h] {
        h = h * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(h >> 24);
    };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            img::Pixel s{next(), next(), next(), 255}, b{next(), next(), next(), 255};
            if (x % 7 == 3) s = {0, 255, 0, 255};
            if (y == 2) b = {255, 0, 255, 255};
            source.push_back(s);
            backdrop.push_back(b);
        }
    for (const auto& mode : kModes) {
        auto f = ci::Filter::named(mode.name);
        f.setValue("inputImage", ciImage(imageOf(kWidth, kHeight, source)));
        f.setValue("inputBackgroundImage", ciImage(imageOf(kWidth, kHeight, backdrop)));
        const img::Image out = apply(f);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const img::Pixel s = source[static_cast<std::size_t>(y * kWidth + x)];
                const img::Pixel b = backdrop[static_cast<std::size_t>(y * kWidth + x)];
                auto expected = [&](std::uint8_t cs, std::uint8_t cb) {
                    return static_cast<std::uint8_t>(linearToByte(mode.blend(byteToLinear(cb), byteToLinear(cs))));
                };
                const img::Pixel want{expected(s.r, b.r), expected(s.g, b.g), expected(s.b, b.b), 255};
                EXPECT_TRUE(pixelNear(out.pixel(x, y), want)) << mode.name << " at " << x << ", " << y;
            }
    }
}

// The modes' rows in vector lanes give the plain rows' bits, on
// grain and lines over grain, with clear, translucent and opaque pixels of
// either image over each other and colours past 0 and 1 (with the backdrop
// unshifted, runs of opaque pixels lie on opaque ones, as in photographs).
TEST(BlendModes, VectorRowsEqualThePlainRowsBitForBit) {
    constexpr int kCount = 211;
    auto same = [&](auto mode, int y, const std::vector<float>& source, const std::vector<float>& backdrop) {
        const float* inputs[] = {source.data(), backdrop.data()};
        std::vector<float> plain(source.size(), 7), vector(source.size(), 7);
        ci::blendrows::plainRow(mode, {inputs, plain.data(), kCount, 0, y});
        ci::blendrows::vectorRow(mode, {inputs, vector.data(), kCount, 0, y});
        for (std::size_t i = 0; i < plain.size(); ++i)
            ASSERT_EQ(bits(plain[i]), bits(vector[i])) << "mode " << static_cast<int>(mode) << " row " << y << " float "
                                                       << i << ": " << plain[i] << " against " << vector[i];
    };
    for (int y = 0; y < 12; ++y) {
        const std::vector<float> source = detailedPixels(kCount, y),
                                 backdrop = detailedPixels(kCount, y + 1, y < 6 ? 3 : 0);
        for (ci::blendrows::Separable mode : ci::blendrows::kSeparableModes) same(mode, y, source, backdrop);
        // Opaque runs with greys, ties between components, and colours past 0 and 1 among them.
        std::vector<float> flatSource = source, flatBackdrop = backdrop;
        for (std::size_t i = 0; i < flatSource.size(); i += 4) {
            flatSource[i + 3] = flatBackdrop[i + 3] = 1;
            if (i % 20 == 4) flatSource[i + 1] = flatSource[i];
            if (i % 28 == 8) flatBackdrop[i + 2] = flatBackdrop[i + 1] = flatBackdrop[i];
            if (i % 36 == 12) flatSource[i] = 1.5f, flatBackdrop[i + 1] = -0.25f;
        }
        for (ci::blendrows::Separable mode : ci::blendrows::kSeparableModes) same(mode, y, flatSource, flatBackdrop);
        for (ci::blendrows::NonSeparable mode : ci::blendrows::kNonSeparableModes) {
            same(mode, y, source, backdrop);
            same(mode, y, flatSource, flatBackdrop);
        }
    }
}

TEST(BlendModes, OperandOrderMatters) {
    img::Pixel dark = opaqueLinear(0.2), light = opaqueLinear(0.8);
    EXPECT_NE(blendOf("CISoftLightBlendMode", dark, light), blendOf("CISoftLightBlendMode", light, dark));
    EXPECT_NE(blendOf("CISubtractBlendMode", dark, light), blendOf("CISubtractBlendMode", light, dark));
    // Subtract is backdrop minus source.
    EXPECT_TRUE(pixelNear(blendOf("CISubtractBlendMode", dark, light), opaqueLinear(0.6)));
}

TEST(BlendModes, CompositeTranslucentSourcesOverTheBackdrop) {
    // Half-covered source: co = cs (1 - ab) + cb (1 - as) + as ab B, with an opaque backdrop.
    img::Pixel source = grey(linearToByte(0.8), 128), backdrop = opaqueLinear(0.4);
    double as = 128 / 255.0, cs = byteToLinear(source.r), cb = byteToLinear(backdrop.r);
    double multiplied = cb * (1 - as) + as * cb * cs;
    EXPECT_TRUE(pixelNear(blendOf("CIMultiplyBlendMode", source, backdrop), grey(linearToByte(multiplied))));
    // Over a transparent backdrop the source stays as it is.
    EXPECT_TRUE(pixelNear(blendOf("CIMultiplyBlendMode", source, {0, 0, 0, 0}), source));
}

TEST(BlendModes, WithoutABackdropGiveTheSource) {
    auto source = filled(2, 2, {200, 40, 10, 255});
    auto f = ci::Filter::named("CIColorDodgeBlendMode", {{"inputImage", ciImage(source)}});
    auto out = apply(f);
    ASSERT_EQ(out.pixelWidth(), 2);
    EXPECT_TRUE(pixelNear(out.pixel(1, 1), {200, 40, 10, 255}, 0));
}

TEST(BlendModes, NonSeparableModesMoveHueAndLuminosity) {
    img::Pixel red{255, 0, 0, 255}, grey50 = opaqueLinear(0.5);
    // Luminosity of a grey over red: red's hue, the grey's luminosity (0.3 R).
    img::Pixel lum = blendOf("CILuminosityBlendMode", grey50, red);
    EXPECT_GT(lum.r, lum.g);
    EXPECT_EQ(lum.g, lum.b);
    // Colour of red over a grey: the grey's luminosity carries red's hue and saturation.
    img::Pixel color = blendOf("CIColorBlendMode", red, grey50);
    EXPECT_GT(color.r, color.g);
    double l = 0.3 * byteToLinear(color.r) + 0.59 * byteToLinear(color.g) + 0.11 * byteToLinear(color.b);
    EXPECT_NEAR(l, 0.5, 0.01);
    // Saturation of a grey source removes the backdrop's saturation.
    img::Pixel desaturated = blendOf("CISaturationBlendMode", grey50, red);
    EXPECT_EQ(desaturated.r, desaturated.g);
    // Hue of green over red: green's hue at red's saturation and luminosity.
    img::Pixel hue = blendOf("CIHueBlendMode", {0, 255, 0, 255}, red);
    EXPECT_GT(hue.g, hue.r);
    EXPECT_GT(hue.g, hue.b);
}

TEST(Compositing, CombineComponentsAndKeepTheirExtents) {
    img::Pixel a = opaqueLinear(0.3), b = opaqueLinear(0.5);
    EXPECT_TRUE(pixelNear(blendOf("CIAdditionCompositing", a, b), opaqueLinear(0.8)));
    EXPECT_TRUE(
        pixelNear(blendOf("CIMultiplyCompositing", a, b), grey(linearToByte(byteToLinear(a.r) * byteToLinear(b.r)))));
    EXPECT_TRUE(pixelNear(blendOf("CIMinimumCompositing", a, b), a));

    // Source atop keeps the backdrop's extent and shows the source only where the backdrop is.
    auto atop = ci::Filter::named("CISourceAtopCompositing", {{"inputImage", ciImage(filled(4, 4, a))},
                                                              {"inputBackgroundImage", ciImage(filled(2, 2, b))}});
    auto out = atop.outputImage();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->extent(), cg::Rect(0, 0, 2, 2));
    EXPECT_TRUE(pixelNear(rendered(*out).pixel(0, 0), a));
}

TEST(Compositing, AlphaMaskChoosesBetweenTheImages) {
    img::Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    auto mask = imageOf(2, 1, {{0, 0, 0, 255}, {0, 0, 0, 0}});
    auto f = ci::Filter::named("CIBlendWithAlphaMask", {{"inputImage", ciImage(filled(2, 1, red))},
                                                        {"inputBackgroundImage", ciImage(filled(2, 1, blue))},
                                                        {"inputMaskImage", ciImage(mask)}});
    auto out = apply(f);
    EXPECT_TRUE(pixelNear(out.pixel(0, 0), red, 0));
    EXPECT_TRUE(pixelNear(out.pixel(1, 0), blue, 0));
    // No mask, no output.
    EXPECT_FALSE(ci::Filter::named("CIBlendWithAlphaMask", {{"inputImage", ciImage(filled(2, 1, red))}}).outputImage());
}
