// Float powers and powers of 2 in lanes against std::pow and std::exp2, and
// the vignettes' rows in lanes against their plain rows: the same bits,
// special arguments included.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/coreimage/filters/designed/Powers.h"
#include "platform/coreimage/filters/designed/Vignette.h"
#include "tests/coreimage/Fixtures.h"

namespace {

using ci::designed::PowerForm;
using citest::bits;

float ofBits(std::uint32_t b) {
    float v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

std::vector<PowerForm> formsHere() {
    std::vector<PowerForm> forms;
    for (PowerForm f : {PowerForm::Plain, PowerForm::Eight, PowerForm::Sixteen})
        if (ci::designed::powerFormRuns(f)) forms.push_back(f);
    return forms;
}

const char* nameOf(PowerForm f) {
    return f == PowerForm::Plain ? "plain" : f == PowerForm::Eight ? "eight" : "sixteen";
}

void expectLibraryBits(const std::vector<float>& x, const std::vector<float>& y, const char* what) {
    std::vector<float> library(x.size()), out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) library[i] = std::pow(x[i], y[i]);
    for (PowerForm form : formsHere()) {
        std::fill(out.begin(), out.end(), 7.0f);
        ci::designed::powers(form, x.data(), y.data(), out.data(), static_cast<int>(x.size()));
        int wrong = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (bits(library[i]) != bits(out[i]) && ++wrong <= 5)
                ADD_FAILURE() << what << ", " << nameOf(form) << ": " << std::hexfloat << x[i] << " ^ " << y[i]
                              << " is " << library[i] << ", lanes give " << out[i];
        }
        EXPECT_EQ(wrong, 0) << what << ", " << nameOf(form);
    }
}

#ifdef __GLIBC__
// The lanes follow this C library's powf; where the processor has them
// they must be found to agree, or they would never run.
TEST(Powers, TheLanesRunWhereTheProcessorHasThem) {
    __builtin_cpu_init();
    const bool eight = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    EXPECT_EQ(ci::designed::powerFormRuns(PowerForm::Eight), eight);
    EXPECT_EQ(ci::designed::powerFormRuns(PowerForm::Sixteen), eight && __builtin_cpu_supports("avx512f"));
}
#endif

// Shades in [0, 2] to the vignette's power and others: one float in every
// 1009 of that range's bit patterns, and all the floats about 1, about the
// table's steps and about the smallest normal (subnormals, which go the slow
// way, in the same groups of lanes as normals).
TEST(Powers, BasesUpToTwoGiveTheLibrarysBits) {
    std::vector<std::uint32_t> patterns;
    for (std::uint32_t b = 0; b <= 0x40000000u; b += 1009) patterns.push_back(b);
    for (std::uint32_t centre : {0x3f800000u, 0x3f330000u, 0x3f3b0000u, 0x3f7f0000u, 0x3fb30000u, 0x00800000u})
        for (std::uint32_t b = centre - 3000; b <= centre + 3000; ++b) patterns.push_back(b);
    for (float y : {2.2f, 1 / 2.2f, -2.2f, 0.77f, 3.0f, 40.0f}) {
        std::vector<float> x(patterns.size()), ys(patterns.size(), y);
        for (std::size_t i = 0; i < x.size(); ++i) x[i] = ofBits(patterns[i]);
        expectLibraryBits(x, ys, "bases up to 2");
    }
}

// Any base to any power, among them negatives, zeros, subnormals, the
// infinities and NaNs, and results past the float range's ends both ways.
TEST(Powers, AnyArgumentsGiveTheLibrarysBits) {
    constexpr float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const std::array<float, 16> specials = {0.0f,   -0.0f,   1.0f, -1.0f, 2.0f, -2.0f, 0.5f, 1e-45f,
                                            1e-40f, 3.4e38f, inf,  -inf,  nan,  -nan,  3.0f, -3.0f};
    std::vector<float> x, y;
    for (float a : specials)
        for (float b : specials) x.push_back(a), y.push_back(b);
    std::uint32_t h = 2463534242u;
    auto next = [&h] {
        h ^= h << 13, h ^= h >> 17, h ^= h << 5;
        return h;
    };
    for (int i = 0; i < 1500000; ++i) {
        const std::uint32_t r = next();
        // Bases: all patterns; powers: all patterns, or small ones as a filter's, or integers.
        x.push_back(ofBits(next()));
        const int kind = static_cast<int>(r % 4);
        y.push_back(kind == 0   ? ofBits(next())
                    : kind == 1 ? static_cast<float>(static_cast<int>(next() % 41) - 20)
                                : ofBits(0x3c000000u + next() % 0x08000000u) * (r & 16 ? -1.0f : 1.0f));
        if (i % 9 == 0) x.back() = std::fabs(x.back());
    }
    expectLibraryBits(x, y, "any arguments");
}

// 2^x for one float in every 1021 bit patterns of the whole range (both
// signs, past the ends of the float range, the infinities and NaNs) and for
// every float of [-1, 1] a step of 997 apart.
TEST(Powers, TwoToAnyFloatGivesTheLibrarysBits) {
    std::vector<float> x;
    for (std::uint64_t b = 0; b < (std::uint64_t{1} << 32); b += 1021)
        x.push_back(ofBits(static_cast<std::uint32_t>(b)));
    for (std::uint32_t b = 0; b <= 0x3f800000u; b += 997) x.push_back(ofBits(b)), x.push_back(-ofBits(b));
    std::vector<float> out(x.size());
    for (PowerForm form : formsHere()) {
        std::fill(out.begin(), out.end(), 7.0f);
        ci::designed::exp2s(form, x.data(), out.data(), static_cast<int>(x.size()));
        int wrong = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const float library = std::exp2(x[i]);
            if (bits(library) != bits(out[i]) && ++wrong <= 5)
                ADD_FAILURE() << nameOf(form) << ": 2^" << std::hexfloat << x[i] << " is " << library << ", lanes give "
                              << out[i];
        }
        EXPECT_EQ(wrong, 0) << nameOf(form);
    }
}

// --- The vignette's rows ------------------------------------------------------

// Circles whose rows cross the clear middle, the ramp and the shaded
// outside: shading to black and past it, partly, brightening, a hard edge,
// a ramp reaching past the centre, another power.
TEST(VignetteEffectRows, VectorRowsEqualThePlainRowBitForBit) {
    struct Case {
        double cx, cy;
        float inner, outer, intensity, exponent;
    };
    const Case cases[] = {
        {150, 40, 60, 180, 1, 2.2f},         {0.5, 17.25, 75, 225, 0.6f, 2.2f}, {-20, 10, 30, 90, 2.5f, 2.2f},
        {33.3, -7, 40, 160, -0.8f, 2.2f},    {100, 30, 120, 120, 1, 2.2f},      {60, 0, -50, 250, 0.9f, 2.2f},
        {1e5, -3e4, 1e5, 1.2e5, 0.3f, 2.2f}, {150, 40, 60, 180, 0.75f, 0.45f},  {10, 10, 0, 0, -200, 2.2f},
    };
    constexpr int kCount = 523;
    for (const Case& c : cases) {
        ci::designed::VignetteCircle circle;
        circle.cx = c.cx, circle.cy = c.cy, circle.inner = c.inner, circle.outer = c.outer;
        circle.intensity = c.intensity, circle.exponent = c.exponent;
        for (int y : {-301, -90, -1, 0, 17, 40, 150}) {
            const std::vector<float> in = citest::detailedPixels(kCount, (y + 400) % 97, y & 3);
            const std::array<const float*, 1> inputs = {in.data()};
            const int x = y % 2 ? -260 : -101;
            std::vector<float> plain(in.size(), 7);
            ci::designed::vignetteEffectRowPlain(circle, {inputs, plain.data(), kCount, x, y});
            for (PowerForm form : formsHere()) {
                std::vector<float> lanes(in.size(), 7);
                ci::designed::vignetteEffectRow(circle, {inputs, lanes.data(), kCount, x, y}, form);
                for (std::size_t i = 0; i < in.size(); ++i)
                    ASSERT_EQ(bits(plain[i]), bits(lanes[i]))
                        << nameOf(form) << ", circle about " << c.cx << ", " << c.cy << " from " << c.inner << " to "
                        << c.outer << ", row " << y << " pixel " << i / 4 << " band " << i % 4 << ": " << plain[i]
                        << " against " << lanes[i];
            }
        }
    }
}

// CIVignette's rows in every form against the gain worked pixel by pixel
// from its formula: centres inside and outside the row, darkening and
// brightening, losses that reach the clamp at +-40 stops, rows whose length
// is no whole number of groups.
TEST(VignetteRows, EveryFormGivesTheFormulasBits) {
    struct Case {
        double cx, cy, scale;
        float loss;
    };
    const Case cases[] = {
        {150, 40, 1 / 190.0, -1.5f}, {0.5, 17.25, 1 / 2520.0, 1.5f}, {-20, 10, 1 / 33.3, -6},
        {333.3, -7, 1 / 50.0, 4.5f}, {60, 0, 1 / 9.0, -1.5f},        {1e5, -3e4, 1e-4, 0.75f},
        {10, 10, 1 / 3.0, -200},     {10, 10, 1 / 3.0, 200},         {77, 5, 1 / 190.0, -0.0f},
    };
    constexpr int kCount = 523;
    for (const Case& c : cases) {
        const ci::designed::VignetteShade shade{c.cx, c.cy, c.scale, c.loss};
        for (int y : {-301, -1, 0, 17, 40, 150}) {
            const std::vector<float> in = citest::detailedPixels(kCount, (y + 400) % 97, y & 3);
            const std::array<const float*, 1> inputs = {in.data()};
            const int x = y % 2 ? -260 : -101;
            std::vector<float> expected(in.size());
            for (int i = 0; i < kCount; ++i) {
                const double dx = (x + i + 0.5 - c.cx) * c.scale, dy = (y + 0.5 - c.cy) * c.scale;
                const double q = dx * dx + dy * dy;
                const float stops = static_cast<float>(c.loss * q * std::sqrt(std::sqrt(q)));
                const float k = std::exp2(std::min(40.0f, std::max(-40.0f, stops)));
                for (int b = 0; b < 4; ++b) expected[4 * i + b] = b == 3 ? in[4 * i + 3] : in[4 * i + b] * k;
            }
            for (PowerForm form : formsHere()) {
                std::vector<float> out(in.size(), 7);
                ci::designed::vignetteRow(shade, {inputs, out.data(), kCount, x, y}, form);
                for (std::size_t i = 0; i < in.size(); ++i)
                    ASSERT_EQ(bits(expected[i]), bits(out[i]))
                        << nameOf(form) << ", centre " << c.cx << ", " << c.cy << " loss " << c.loss << ", row " << y
                        << " pixel " << i / 4 << " band " << i % 4 << ": " << expected[i] << " against " << out[i];
            }
        }
    }
}

}  // namespace
