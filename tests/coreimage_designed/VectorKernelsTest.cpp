// The kernels written in vector lanes against their plain pixel-by-pixel
// forms: the same bits on grain, thin lines, translucent and clear pixels.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/coreimage/filters/designed/BlurredField.h"
#include "platform/coreimage/filters/designed/Halftone.h"
#include "platform/coreimage/filters/designed/NoiseReduction.h"
#include "platform/coreimage/filters/designed/ToneRows.h"
#include "platform/image/Image.h"

namespace {

// Premultiplied linear pixels: grain everywhere, a one-pixel line every 7
// columns, colours past 1 and below 0, alpha from clear (-0 too) to opaque.
std::vector<float> fixture(int count, int row) {
    std::vector<float> px(static_cast<std::size_t>(count) * 4);
    std::uint32_t h = 2166136261u ^ static_cast<std::uint32_t>(row);
    auto next = [&h] {
        h = (h ^ (h >> 15)) * 2246822519u;
        h ^= h >> 13;
        h = h * 3266489917u + 1;
        return static_cast<float>(h >> 8) / 16777216.0f;
    };
    for (int i = 0; i < count; ++i) {
        float* p = &px[static_cast<std::size_t>(i) * 4];
        const int kind = i % 11;
        const float a = kind == 0 ? 0.0f : kind == 1 ? -0.0f : kind < 5 ? next() : 1.0f;
        for (int c = 0; c < 3; ++c) p[c] = next() * 1.1f - 0.05f;
        if (i % 7 == 3) p[0] = p[1] = p[2] = (row % 2) ? 1.0f : 0.0f;
        for (int c = 0; c < 3; ++c) p[c] *= a;
        p[3] = a;
    }
    return px;
}

// The float's bits, so that -0 and +0 (and NaNs) differ.
std::uint32_t bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

struct Screen {
    double width, angle, sharpness, gcr, ucr, cx, cy;
};

// Screens fine and coarse, turned, soft and hard, off-centre by far.
TEST(CmykRows, VectorRowsEqualThePlainRowsBitForBit) {
    const Screen screens[] = {
        {6, 0, 0.7, 1, 0.5, 150, 150},       {1.5, 0.3, 0.7, 1, 0.5, 0, 0},    {50, -2.1, 0, 0.4, 0.9, -33.25, 1e4},
        {3.3, M_PI / 4, 1, 1, 0, 7.5, -2.5}, {0.7, 1.0, 0.2, 0, 1, 1e6, -1e6}, {12, 3.0, 0.95, 1.5, 2, 0.5, 0.5},
    };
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
            std::vector<float> plain(in.size(), 7), vector(in.size(), 7);
            const std::array<const float*, 1> inputs = {in.data()};
            const int x = y % 2 ? -260 : 40;
            ci::designed::cmykRowPlain(screen, {inputs, plain.data(), kCount, x, y});
            ci::designed::cmykRow(screen, {inputs, vector.data(), kCount, x, y});
            for (std::size_t i = 0; i < in.size(); ++i) {
                ASSERT_EQ(bits(plain[i]), bits(vector[i]))
                    << "width " << s.width << " angle " << s.angle << " row " << y << " pixel " << i / 4 << " band "
                    << i % 4 << ": " << plain[i] << " against " << vector[i];
            }
        }
    }
}

// Every form of the screens' rows this processor runs against the plain
// rows: each grey pattern and the four inks, on screens turned, fine (below
// a pixel) and huge, soft and hard, centred near and far, on every row
// length up to a few vector widths and some longer, and odd starts; nothing
// written past the row. Screens whose cells or edges the lanes leave to the plain rows (a
// vanishing width, a hard edge) are among them.
TEST(ScreenRows, EveryFormEqualsThePlainRowsBitForBit) {
    struct Case {
        double width, angle, sharpness, cx, cy;
    };
    const Case cases[] = {
        {6, 0, 0.7, 150, 150},    {2, 0.5, 0.3, -0.5, 3.25},  {0.7, 1.0, 0, 1e6, -1e6}, {0.3, -2.1, 1, 7.5, -2.5},
        {3.3, M_PI / 4, 1, 0, 0}, {1e4, 3.0, 0.95, -33, 1e4}, {1e9, -0.2, 0.5, 17, 19}, {50, M_PI, 0, 0.5, 0.5},
        {1e-16, 0.4, 0.7, 3, 4},  {4, 0.1, 2, 1, 1},          {INFINITY, 0.2, 1, 5, 5},
    };
    const std::vector<ci::designed::ScreenRowForm> forms = ci::designed::screenRowForms();
    ASSERT_STREQ(forms.front().name, "plain");
    using ci::designed::ScreenShape;
    const std::pair<const char*, ScreenShape> greys[] = {{"CILineScreen", ScreenShape::Line},
                                                         {"CIDotScreen", ScreenShape::Dot},
                                                         {"CIHatchedScreen", ScreenShape::Hatched},
                                                         {"CICircularScreen", ScreenShape::Circular}};
    constexpr int kGuard = 9;  // pixels past the row that stay as they were
    // Every length up to a few vector widths, and some past the stretches the
    // vector forms work in.
    std::vector<int> counts;
    for (int count = 0; count <= 40; ++count) counts.push_back(count);
    counts.insert(counts.end(), {63, 64, 65, 128, 203});
    for (const Case& c : cases) {
        std::vector<ci::designed::GreyScreen> screens;
        for (const auto& [name, shape] : greys) {
            ci::Filter f = ci::Filter::named(name);
            f.setValue("inputWidth", c.width);
            if (shape != ScreenShape::Circular) f.setValue("inputAngle", c.angle);
            f.setValue("inputSharpness", c.sharpness);
            f.setValue("inputCenter", ci::Vector(c.cx, c.cy));
            screens.push_back(ci::designed::greyScreen(f, shape));
        }
        ci::Filter f = ci::Filter::named("CICMYKHalftone");
        f.setValue("inputWidth", c.width);
        f.setValue("inputAngle", c.angle);
        f.setValue("inputSharpness", c.sharpness);
        f.setValue("inputGCR", c.sharpness);
        f.setValue("inputUCR", 1 - c.angle);
        f.setValue("inputCenter", ci::Vector(c.cx, c.cy));
        const ci::designed::CmykScreens inks = ci::designed::cmykScreens(f);
        for (const int count : counts)
            for (const int y : {-7, 0, 1, 2999}) {
                const std::vector<float> in = fixture(count, y + count);
                const std::array<const float*, 1> inputs = {in.data()};
                const int x = y % 2 ? -37 : 13 + 2 * count;
                // Run one screen's row in a form; screen -1 is the four inks.
                auto run = [&](const ci::designed::ScreenRowForm& form, int screen) {
                    std::vector<float> out((static_cast<std::size_t>(count) + kGuard) * 4, 7);
                    const ci::PixelRow row{inputs, out.data(), count, x, y};
                    screen < 0 ? form.cmyk(inks, row) : form.grey(screens[static_cast<std::size_t>(screen)], row);
                    return out;
                };
                for (int screen = -1; screen < 4; ++screen) {
                    const std::vector<float> plain = run(forms.front(), screen);
                    for (const auto& form : forms) {
                        const std::vector<float> other = run(form, screen);
                        for (std::size_t i = 0; i < plain.size(); ++i)
                            ASSERT_EQ(bits(plain[i]), bits(other[i]))
                                << form.name << " " << (screen < 0 ? "CICMYKHalftone" : greys[screen].first)
                                << " width " << c.width << " angle " << c.angle << " sharpness " << c.sharpness
                                << " count " << count << " at " << x << ", " << y << " float " << i << ": " << plain[i]
                                << " against " << other[i];
                    }
                }
            }
    }
}

// Tiles of one pixel to many, levels from none to a scale past the floats
// (whose range weights are then 0, not read from past the table).
TEST(NoiseReductionTiles, VectorTilesEqualThePlainTilesBitForBit) {
    constexpr int kReach = ci::designed::Bilateral::kReach;
    for (int width : {1, 4, 37}) {
        const int height = 9, inWidth = width + 2 * kReach, inHeight = height + 2 * kReach;
        // Rows of the fixture one under another, with a few floats of stride to spare.
        const std::ptrdiff_t inStride = inWidth * 4 + 8, outStride = width * 4 + 4;
        std::vector<float> in(static_cast<std::size_t>(inStride) * inHeight, 0);
        for (int y = 0; y < inHeight; ++y) {
            std::vector<float> row = fixture(inWidth, y);
            // An alpha past 1 and a NaN component, as earlier filters may leave them.
            for (int x = (y * 5) % 13; x < inWidth; x += 13) row[static_cast<std::size_t>(x) * 4 + 3] = 1.25f;
            for (int x = (y * 3) % 17; x < inWidth; x += 17)
                row[static_cast<std::size_t>(x) * 4 + x % 3] = std::nanf("");
            std::copy(row.begin(), row.end(), in.begin() + y * inStride);
        }
        struct Setting {
            float level, sharpness;
        };
        for (const Setting s :
             {Setting{0.02f, 0.4f}, Setting{0, 0.4f}, Setting{0.1f, 0}, Setting{0.004f, 2}, Setting{1e-30f, 1}}) {
            const ci::designed::Bilateral b(s.level, s.sharpness);
            std::vector<float> plain(static_cast<std::size_t>(outStride) * height, 7), vector(plain);
            ci::designed::bilateralTilePlain(b, {in.data(), inStride, plain.data(), outStride, width, height, kReach});
            ci::designed::bilateralTile(b, {in.data(), inStride, vector.data(), outStride, width, height, kReach});
            for (std::size_t i = 0; i < plain.size(); ++i)
                ASSERT_EQ(bits(plain[i]), bits(vector[i])) << "width " << width << " level " << s.level << " float "
                                                           << i << ": " << plain[i] << " against " << vector[i];
        }
    }
}

}  // namespace

// The highlight and shadow rows worked phase by phase (in lanes where the
// processor has them) give the plain rows' bits, with surroundings from black
// to white and a little past both ends, and NaN and infinite components.
TEST(HighlightShadowRows, PhasedRowsEqualThePlainRowsBitForBit) {
    const ci::designed::HighlightShadow amounts[] = {{0.4f, 0.2f}, {1.0f, -0.3f}, {0, 0.5f},
                                                     {-0.5f, 0},   {2, 1},        {0, 0}};
    constexpr int kCount = 301;
    for (int y = 0; y < 4; ++y) {
        std::vector<float> in = fixture(kCount, y);
        const std::vector<float> blurred = fixture(kCount, y + 9);
        for (int i = 9; i < kCount; i += 31) in[static_cast<std::size_t>(i) * 4 + i % 3] = std::nanf("");
        for (int i = 4; i < kCount; i += 37) in[static_cast<std::size_t>(i) * 4 + i % 3] = INFINITY;
        std::vector<float> around(kCount);
        for (int i = 0; i < kCount; ++i)
            around[static_cast<std::size_t>(i)] = blurred[static_cast<std::size_t>(i) * 4 + 1] * 1.1f - 0.05f;
        const float* inputs[] = {in.data()};
        for (const auto& a : amounts) {
            std::vector<float> plain(in.size(), 7), phased(in.size(), 7);
            ci::designed::highlightShadowRowPlain(a, around.data(), {inputs, plain.data(), kCount, 0, y});
            ci::designed::highlightShadowRow(a, around.data(), {inputs, phased.data(), kCount, 0, y});
            for (std::size_t i = 0; i < plain.size(); ++i)
                ASSERT_EQ(bits(plain[i]), bits(phased[i])) << "amounts " << a.shadows << ", " << a.dimming << " float "
                                                           << i << ": " << plain[i] << " against " << phased[i];
        }
    }
}

// The luma sharpening in lanes gives the plain row's bits, for blurs below,
// at and above each pixel's luma, with NaN and infinite components, at
// sharpnesses from none to far past the slider.
TEST(SharpenRows, VectorRowsEqualThePlainRowsBitForBit) {
    constexpr int kCount = 203;
    for (int y = 0; y < 4; ++y) {
        std::vector<float> in = fixture(kCount, y);
        for (int i = 9; i < kCount; i += 31) in[static_cast<std::size_t>(i) * 4 + i % 3] = std::nanf("");
        for (int i = 4; i < kCount; i += 37) in[static_cast<std::size_t>(i) * 4 + i % 3] = INFINITY;
        const std::vector<float> blurred = fixture(kCount, y + 5);
        std::vector<float> around(kCount);
        for (int i = 0; i < kCount; ++i)
            around[static_cast<std::size_t>(i)] = blurred[static_cast<std::size_t>(i) * 4 + 2] * 1.2f - 0.1f;
        const float* inputs[] = {in.data()};
        for (float sharpness : {0.0f, 0.4f, 1.5f, 11.0f}) {
            std::vector<float> plain(in.size(), 7), lanes(in.size(), 7);
            ci::designed::sharpenRowPlain(sharpness, around.data(), {inputs, plain.data(), kCount, 0, y});
            ci::designed::sharpenRow(sharpness, around.data(), {inputs, lanes.data(), kCount, 0, y});
            for (std::size_t i = 0; i < plain.size(); ++i)
                ASSERT_EQ(bits(plain[i]), bits(lanes[i]))
                    << "sharpness " << sharpness << " float " << i << ": " << plain[i] << " against " << lanes[i];
        }
    }
}

// The tone curve in lanes gives the plain row's bits, for a lifting, a
// crushing and an S curve, on the fixture with NaN and infinite components
// put in (below 0, NaN and at 1 or past it take the table's ends).
TEST(ToneCurveRows, VectorRowsEqualThePlainRowsBitForBit) {
    using ci::designed::CurvePoint;
    const std::vector<std::vector<CurvePoint>> curves = {
        {{0, 0.1}, {0.25, 0.4}, {0.5, 0.65}, {0.75, 0.85}, {1, 1}},
        {{0, 0}, {0.25, 0.1}, {0.5, 0.3}, {0.75, 0.6}, {1, 0.9}},
        {{0, 0}, {0.2, 0.1}, {0.5, 0.5}, {0.8, 0.95}, {1, 1}},
    };
    constexpr int kCount = 263;
    for (const auto& points : curves) {
        const auto tones = ci::designed::ToneTable::onEncoded(ci::designed::MonotoneCurve(points));
        for (int y = 0; y < 4; ++y) {
            std::vector<float> in = fixture(kCount, y);
            for (int i = 9; i < kCount; i += 17) in[static_cast<std::size_t>(i) * 4 + i % 3] = std::nanf("");
            for (int i = 4; i < kCount; i += 23) in[static_cast<std::size_t>(i) * 4 + i % 3] = INFINITY;
            const float* inputs[] = {in.data()};
            std::vector<float> plain(in.size(), 7), lanes(in.size(), 7);
            ci::designed::toneCurveRowPlain(tones, {inputs, plain.data(), kCount, 0, y});
            ci::designed::toneCurveRow(tones, {inputs, lanes.data(), kCount, 0, y});
            for (std::size_t i = 0; i < plain.size(); ++i)
                ASSERT_EQ(bits(plain[i]), bits(lanes[i]))
                    << "row " << y << " float " << i << ": " << plain[i] << " against " << lanes[i];
        }
    }
}

// The photo looks in lanes give the plain row's bits, black-and-white and
// colour, on the fixture with NaN components put in.
TEST(LookRows, VectorRowsEqualThePlainRowsBitForBit) {
    using ci::designed::CurvePoint;
    using ci::designed::MonotoneCurve;
    using ci::designed::ToneTable;
    ci::designed::LookTables mono, colour;
    mono.monochrome = true;
    mono.mix = {0.3f, 0.55f, 0.15f};
    mono.channels[0] = ToneTable::onEncoded(MonotoneCurve({{0, 0.05}, {0.5, 0.52}, {1, 0.96}}));
    colour.saturation = 0.82f;
    colour.channels[0] = ToneTable::onEncoded(MonotoneCurve({{0, 0.1}, {0.5, 0.57}, {1, 0.985}}));
    colour.channels[1] = ToneTable::onEncoded(MonotoneCurve({{0, 0.075}, {0.5, 0.525}, {1, 0.95}}));
    colour.channels[2] =
        ToneTable::onEncoded(MonotoneCurve({{0, 0.0}, {0.25, 0.17}, {0.5, 0.47}, {0.75, 0.775}, {1, 0.98}}));
    constexpr int kCount = 263;
    for (const auto* look : {&mono, &colour})
        for (int y = 0; y < 4; ++y) {
            std::vector<float> in = fixture(kCount, y);
            for (int i = 9; i < kCount; i += 17) in[static_cast<std::size_t>(i) * 4 + i % 3] = std::nanf("");
            const float* inputs[] = {in.data()};
            std::vector<float> plain(in.size(), 7), lanes(in.size(), 7);
            ci::designed::lookRowPlain(*look, {inputs, plain.data(), kCount, 0, y});
            ci::designed::lookRow(*look, {inputs, lanes.data(), kCount, 0, y});
            for (std::size_t i = 0; i < plain.size(); ++i)
                ASSERT_EQ(bits(plain[i]), bits(lanes[i]))
                    << (look->monochrome ? "mono" : "colour") << " row " << y << " float " << i << ": " << plain[i]
                    << " against " << lanes[i];
        }
}

// Toning in lanes gives the plain row's bits: black (no colour to carry),
// white and nearly white tints (luma at or past 1), a warm and a deep blue
// one, at intensities below, at and past 1.
TEST(TonedRows, VectorRowsEqualThePlainRowsBitForBit) {
    const float tints[][3] = {{0, 0, 0}, {1, 1, 1}, {1.0f, 1.0f, 0.999f}, {0.4f, 0.21f, 0.08f}, {0.02f, 0.05f, 0.6f}};
    constexpr int kCount = 251;
    for (const auto& tint : tints)
        for (const float intensity : {-0.3f, 0.5f, 1.0f, 1.7f}) {
            ci::designed::Toning toning{{tint[0], tint[1], tint[2]}, 0, intensity};
            toning.tintLuma = 0.2126f * tint[0] + 0.7152f * tint[1] + 0.0722f * tint[2];
            for (int y = 0; y < 3; ++y) {
                std::vector<float> in = fixture(kCount, y);
                for (int i = 9; i < kCount; i += 17) in[static_cast<std::size_t>(i) * 4 + i % 3] = std::nanf("");
                const float* inputs[] = {in.data()};
                std::vector<float> plain(in.size(), 7), lanes(in.size(), 7);
                ci::designed::tonedRowPlain(toning, {inputs, plain.data(), kCount, 0, y});
                ci::designed::tonedRow(toning, {inputs, lanes.data(), kCount, 0, y});
                for (std::size_t i = 0; i < plain.size(); ++i)
                    ASSERT_EQ(bits(plain[i]), bits(lanes[i]))
                        << "tint " << tint[0] << " " << tint[1] << " " << tint[2] << " intensity " << intensity
                        << " float " << i << ": " << plain[i] << " against " << lanes[i];
            }
        }
}

// Vibrance in lanes gives the plain row's bits: the fixture's grain holds
// warm colours of middling saturation (the skin hues), greys (its lines),
// colours past 0 and 1, clear and translucent pixels; the amounts range
// from taking colour out to pushing it to the gamut's edge.
TEST(VibranceRows, VectorRowsEqualThePlainRowsBitForBit) {
    constexpr int kCount = 301;
    for (int y = 0; y < 8; ++y) {
        std::vector<float> in = fixture(kCount, y);
        // Every ninth pixel a skin tone, some opaque: red over green over blue.
        for (int i = 5; i < kCount; i += 9) {
            float* p = &in[static_cast<std::size_t>(i) * 4];
            const float a = p[3];
            p[0] = (0.62f + 0.03f * static_cast<float>(y)) * a, p[1] = 0.41f * a, p[2] = (0.2f + 0.01f * (i % 7)) * a;
        }
        // And opaque colours with a component at exactly 1, whose rise stops there.
        for (int i = 7; i < kCount; i += 13) {
            float* p = &in[static_cast<std::size_t>(i) * 4];
            p[0] = i % 2 ? 1.0f : 0.3f, p[1] = i % 2 ? 0.45f : 1.0f, p[2] = 0.1f + 0.05f * static_cast<float>(y),
            p[3] = 1;
        }
        const float* inputs[] = {in.data()};
        for (const float amount : {-1.0f, -0.3f, 0.25f, 1.0f, 3.5f, 40.0f}) {
            std::vector<float> plain(in.size(), 7), lanes(in.size(), 7);
            ci::designed::vibranceRowPlain(amount, {inputs, plain.data(), kCount, 0, y});
            ci::designed::vibranceRow(amount, {inputs, lanes.data(), kCount, 0, y});
            for (std::size_t i = 0; i < plain.size(); ++i)
                ASSERT_EQ(bits(plain[i]), bits(lanes[i])) << "amount " << amount << " row " << y << " float " << i
                                                          << ": " << plain[i] << " against " << lanes[i];
        }
    }
}

// Blurred fields of one and of four bands read back with the bands known to
// the compiler give the plain read-back's bits, over the field and past its
// edges, at blurs that keep every pixel and ones that shrink the picture.
TEST(BlurredFieldRows, RowsEqualThePlainRowsBitForBit) {
    img::ensureVips();
    constexpr int kWidth = 67, kHeight = 23;
    std::vector<float> rgba;
    for (int y = 0; y < kHeight; ++y) {
        const std::vector<float> row = fixture(kWidth, y);
        rgba.insert(rgba.end(), row.begin(), row.end());
    }
    const vips::VImage colour =
        vips::VImage::new_from_memory(rgba.data(), rgba.size() * sizeof(float), kWidth, kHeight, 4, VIPS_FORMAT_FLOAT);
    const ci::PixelRect rect{-5, 3, kWidth, kHeight};
    for (const vips::VImage& pixels : {colour, colour[1], colour.extract_band(0, vips::VImage::option()->set("n", 3))})
        for (double sigma : {0.0, 1.5, 6.0, 30.0}) {
            const auto field = ci::designed::BlurredField::make(pixels, rect, sigma);
            const int bands = field->bands();
            for (int y = rect.y - 2; y < rect.maxY() + 2; y += 3)
                for (int x : {rect.x - 3, rect.x, rect.x + 7}) {
                    const int count = rect.width + 5 - (x - rect.x);
                    std::vector<float> plain(static_cast<std::size_t>(count * bands), 7), fast(plain);
                    field->sampleRowPlain(x, y, count, plain.data());
                    field->sampleRow(x, y, count, fast.data());
                    for (std::size_t i = 0; i < plain.size(); ++i)
                        ASSERT_EQ(bits(plain[i]), bits(fast[i]))
                            << bands << " bands, sigma " << sigma << " at " << x << ", " << y << " float " << i;
                }
        }
}
