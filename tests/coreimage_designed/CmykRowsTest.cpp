// The four-colour screen's vector rows against its plain pixel-by-pixel rows:
// the same bits on grain, thin lines, translucent and clear pixels, for
// screens fine and coarse, turned and soft.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/coreimage/filters/designed/Halftone.h"

namespace {

// Premultiplied linear pixels: grain everywhere, a one-pixel line every 7
// columns, colours past 1 and below 0, alpha from clear (-0 too) to opaque.
std::vector<float> fixture(int count, int row) {
    std::vector<float> px(static_cast<std::size_t>(count) * 4);
    // The row number is the seed, so a row gives the same pixels on each call; negative rows wrap
    // to unsigned.
    std::uint32_t h = 2166136261u ^ static_cast<std::uint32_t>(row);
    // The top 24 bits over 2^24 fit a float exactly, so draws lie in [0, 1) without rounding up to
    // 1.
    auto next = [&h] {
        h = (h ^ (h >> 15)) * 2246822519u;
        h ^= h >> 13;
        h = h * 3266489917u + 1;
        return static_cast<float>(h >> 8) / 16777216.0f;
    };
    for (int i = 0; i < count; ++i) {
        float* p = &px[static_cast<std::size_t>(i) * 4];
        const int kind = i % 11;
        // Of every 11 pixels, two are clear, three have a drawn alpha and six are opaque.
        const float a = kind == 0 ? 0.0f : kind == 1 ? -0.0f : kind < 5 ? next() : 1.0f;
        for (int c = 0; c < 3; ++c) p[c] = next() * 1.1f - 0.05f;
        if (i % 7 == 3) p[0] = p[1] = p[2] = (row % 2) ? 1.0f : 0.0f;
        // Multiplying comes after the line is drawn, so lines are premultiplied too; an alpha of
        // -0 turns positive colours into -0 and negative ones into +0.
        for (int c = 0; c < 3; ++c) p[c] *= a;
        p[3] = a;
    }
    return px;
}

struct Screen {
    double width, angle, sharpness, gcr, ucr, cx, cy;
};

TEST(CmykRows, VectorRowsEqualThePlainRowsBitForBit) {
    const Screen screens[] = {
        {6, 0, 0.7, 1, 0.5, 150, 150},          {1.5, 0.3, 0.7, 1, 0.5, 0, 0},
        {50, -2.1, 0, 0.4, 0.9, -33.25, 1e4},   {3.3, M_PI / 4, 1, 1, 0, 7.5, -2.5},
        {0.7, 1.0, 0.2, 0, 1, 1e6, -1e6},       {12, 3.0, 0.95, 1.5, 2, 0.5, 0.5},
    };
    // 523 is 65 * 8 + 3, so groups of 4, 8 or 16 pixels leave a remainder at the row's end.
    constexpr int kCount = 523;
    for (const Screen& s : screens) {
        ci::Filter f = ci::Filter::named("CICMYKHalftone");
        f.setValue("inputWidth", s.width);
        f.setValue("inputAngle", s.angle);
        f.setValue("inputSharpness", s.sharpness);
        f.setValue("inputGCR", s.gcr);
        f.setValue("inputUCR", s.ucr);
        f.setValue("inputCenter", ci::Vector(s.cx, s.cy));
        const ci::designed::CmykScreens screen = ci::designed::cmykScreens(f);
        for (int y : {-301, -1, 0, 17, 2999}) {
            const std::vector<float> in = fixture(kCount, y);
            // Both outputs start at 7, so a float that only one form leaves unwritten shows as a
            // difference.
            std::vector<float> plain(in.size(), 7), vector(in.size(), 7);
            const std::array<const float*, 1> inputs = {in.data()};
            // Odd rows, negative ones included, run from -260 to 262 and so cross column 0; row 0
            // starts at 40.
            const int x = y % 2 ? -260 : 40;
            ci::designed::cmykRowPlain(screen, {inputs, plain.data(), kCount, x, y});
            ci::designed::cmykRow(screen, {inputs, vector.data(), kCount, x, y});
            for (std::size_t i = 0; i < in.size(); ++i) {
                // Compared as integers because float equality would accept -0 for +0 and reject
                // identical NaNs.
                std::uint32_t a, b;
                std::memcpy(&a, &plain[i], 4);
                std::memcpy(&b, &vector[i], 4);
                ASSERT_EQ(a, b) << "width " << s.width << " angle " << s.angle << " row " << y << " pixel " << i / 4
                                << " band " << i % 4 << ": " << plain[i] << " against " << vector[i];
            }
        }
    }
}

}  // namespace
