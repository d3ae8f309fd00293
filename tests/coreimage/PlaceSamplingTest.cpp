// Sampling at computed places: the same floats as an index image of the
// places through libvips' mapim with its bilinear interpolator, at places in,
// on the edges of, just outside and far outside the input, and for the bump
// distortion's places (pinch, bulge, a bump reaching past the picture, tiny
// pictures) up to the bytes the filter renders.

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <span>
#include <vector>

#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/filters/PlaceSampling.h"
#include "tests/coreimage/Fixtures.h"

using namespace citest;
using ci::detail::PlaceRow;

namespace {

// A detailed picture's pixels as a kernel sees them (grain, thin lines, clear,
// translucent and opaque pixels, colours past 0 and 1), as a float image of
// its own that libvips takes as having no alpha, as the layer's images are.
vips::VImage detailedInput(int width, int height) {
    std::vector<float> values;
    for (int row = 0; row < height; ++row) {
        const std::vector<float> px = detailedPixels(width, row, row % 4);
        values.insert(values.end(), px.begin(), px.end());
    }
    vips::VImage copy = vips::VImage::new_memory();
    vips::VImage::new_from_memory(values.data(), values.size() * sizeof(float), width, height, 4, VIPS_FORMAT_FLOAT)
        .write(copy);
    copy.get_image()->Type = VIPS_INTERPRETATION_MULTIBAND;
    return copy;
}

std::vector<std::uint32_t> bitsOf(const vips::VImage& image) {
    std::size_t size = 0;
    void* memory = image.write_to_memory(&size);
    std::vector<std::uint32_t> values(size / sizeof(std::uint32_t));
    std::memcpy(values.data(), memory, size);
    g_free(memory);
    return values;
}

// Places read from a table, `width` to a row of the output.
PlaceRow tablePlaces(const std::vector<float>& table, int width) {
    return [&table, width](float* places, int count, int column, int row) {
        std::memcpy(places, &table[(static_cast<std::size_t>(row) * width + column) * 2],
                    static_cast<std::size_t>(count) * 2 * sizeof(float));
    };
}

// Every form of the row sampler, over the whole input at once, gives `expected`.
void expectEveryFormGives(const vips::VImage& input, const std::vector<float>& table, int rowWidth, int rows,
                          const std::vector<std::uint32_t>& expected) {
    const int width = input.width(), height = input.height();
    std::vector<float> pixels(static_cast<std::size_t>(width) * height * 4);
    std::memcpy(pixels.data(), input.data(), pixels.size() * sizeof(float));
    const ci::detail::SampledPixels whole{pixels.data(), width * 4, 0, 0, width, height, width, height};
    for (const auto& form : ci::detail::placeSamplingForms()) {
        std::vector<float> out(static_cast<std::size_t>(rowWidth) * rows * 4);
        for (int row = 0; row < rows; ++row)
            form.sample(whole, &table[static_cast<std::size_t>(row) * rowWidth * 2],
                        &out[static_cast<std::size_t>(row) * rowWidth * 4], rowWidth);
        std::vector<std::uint32_t> got(out.size());
        std::memcpy(got.data(), out.data(), out.size() * sizeof(float));
        EXPECT_EQ(got, expected) << form.name;

        // The bounds of the places taken, from the plain test of each place,
        // over runs of places long and short from many starts.
        for (int first = 0; first + 64 <= rowWidth * rows; first += 37)
            for (int count : {1, 2, 3, 4, 5, 7, 8, 9, 13, 64}) {
                ci::detail::PlaceBounds bounds, plain;
                form.bounds(whole, &table[2 * static_cast<std::size_t>(first)], count, bounds);
                for (int i = first; i < first + count; ++i) {
                    const float x = table[2 * static_cast<std::size_t>(i)],
                                y = table[2 * static_cast<std::size_t>(i) + 1];
                    if (!(x >= -1 && y >= -1 && x < width + 1 && y < height + 1)) continue;
                    plain.minX = std::min(plain.minX, x), plain.maxX = std::max(plain.maxX, x);
                    plain.minY = std::min(plain.minY, y), plain.maxY = std::max(plain.maxY, y);
                }
                ASSERT_TRUE(bounds.minX == plain.minX && bounds.maxX == plain.maxX && bounds.minY == plain.minY &&
                            bounds.maxY == plain.maxY)
                    << form.name << " from place " << first << ", " << count;
            }
    }
}

// Every x of a set of edge cases with every y of another, then random places
// over and around the input.
std::vector<float> placeTable(int width, int height, int rows, int rowWidth) {
    const float inf = std::numeric_limits<float>::infinity();
    auto edges = [&](int side) {
        const float s = static_cast<float>(side);
        return std::vector<float>{-1e9f,
                                  -inf,
                                  -3,
                                  -1.5f,
                                  std::nextafter(-1.0f, -2.0f),
                                  -1,
                                  std::nextafter(-1.0f, 0.0f),
                                  -0.75f,
                                  -0.0f,
                                  0,
                                  0.25f,
                                  1,
                                  s / 2 + 0.125f,
                                  s - 1,
                                  std::nextafter(s - 1, s),
                                  s - 0.5f,
                                  std::nextafter(s, 0.0f),
                                  s,
                                  s + 0.5f,
                                  std::nextafter(s + 1, 0.0f),
                                  s + 1,
                                  s + 2,
                                  1e9f,
                                  inf};
    };
    std::vector<float> table;
    for (float y : edges(height))
        for (float x : edges(width)) table.insert(table.end(), {x, y});
    std::mt19937 random(17);
    std::uniform_real_distribution<float> across(-3.0f, static_cast<float>(width) + 3), down(-3.0f, height + 3.0f);
    while (table.size() < static_cast<std::size_t>(rows) * rowWidth * 2) {
        float x = across(random), y = down(random);
        if (random() % 5 == 0) x = std::floor(x);  // on a column of pixel edges
        if (random() % 5 == 0) y = std::floor(y);
        table.insert(table.end(), {x, y});
    }
    table.resize(static_cast<std::size_t>(rows) * rowWidth * 2);
    return table;
}

// The bump's index as it was made for libvips: the reference for its places.
PlaceRow indexPlaces(ci::Vector centre, double radius, double scale, ci::PixelRect region, ci::PixelRect roi) {
    return [=](float* o, int count, int column, int row) {
        const double y = region.maxY() - row - 0.5;
        for (int i = 0; i < count; ++i, o += 2) {
            const double x = region.x + column + i + 0.5;
            const double dx = x - centre.x, dy = y - centre.y;
            const double d = std::sqrt(dx * dx + dy * dy);
            double k = 1;
            if (d < radius) {
                k = 1 - scale * (1 - d / radius);
                k *= k;
            }
            o[0] = static_cast<float>(centre.x + dx * k - roi.x - 0.5);
            o[1] = static_cast<float>(roi.maxY() - (centre.y + dy * k) - 0.5);
        }
    };
}

struct BumpCase {
    const char* name;
    int width, height;
    ci::Vector centre;
    double radius, scale;
};

const BumpCase kBumps[] = {
    {"bulge", 23, 17, {11.5, 8.25}, 9, 0.5},
    {"pinch", 23, 17, {10.3, 9.7}, 8.5, -0.6},
    {"strong bulge past 1", 19, 13, {9.5, 6.5}, 6, 2.5},
    {"partly outside", 21, 14, {19.25, 1.5}, 12, -0.4},
    {"the whole picture, as the recipes", 300, 200, {150, 100}, 300, -0.15},
    {"2 x 2", 2, 2, {1, 1}, 2, 0.7},
    {"1 x 3", 1, 3, {0.5, 1.2}, 3, -0.9},
};

}  // namespace

TEST(PlaceSampling, SamplesAsLibvipsMapimDoesInOnAndOutsideTheInput) {
    img::ensureVips();
    const int width = 11, height = 6, rowWidth = 61, rows = 53;
    const vips::VImage input = detailedInput(width, height);
    const std::vector<float> table = placeTable(width, height, rows, rowWidth);
    const auto expected = bitsOf(ci::detail::indexMapped(input, rowWidth, rows, tablePlaces(table, rowWidth)));
    EXPECT_EQ(bitsOf(ci::detail::sampledAt(input, rowWidth, rows, tablePlaces(table, rowWidth))), expected);

    expectEveryFormGives(input, table, rowWidth, rows, expected);
}

// Places whose four pixels all but cancel, each place with a 2 x 2 block of
// its own: what is left of the sum is a few roundings, so any other order of
// the sum, or products fused or in float, shows.
TEST(PlaceSampling, WeighsAndSumsAsLibvipsDoes) {
    img::ensureVips();
    const int count = 300, width = 3 * count, height = 2;
    std::mt19937 random(23);
    std::uniform_real_distribution<float> fraction(0.02f, 0.98f), value(-1.0f, 1.0f);
    std::vector<float> pixels(static_cast<std::size_t>(width) * height * 4, 0.0f), table;
    for (int i = 0; i < count; ++i) {
        const float x = static_cast<float>(3 * i) + fraction(random), y = fraction(random);
        table.insert(table.end(), {x, y});
        const double fx = x - 3 * i, fy = y;
        for (int c = 0; c < 4; ++c) {
            float* above = &pixels[(static_cast<std::size_t>(3 * i)) * 4 + c];
            float* below = above + static_cast<std::ptrdiff_t>(width) * 4;
            above[0] = value(random), above[4] = value(random), below[0] = value(random);
            below[4] = static_cast<float>(
                -((1 - fx) * (1 - fy) * above[0] + fx * (1 - fy) * above[4] + (1 - fx) * fy * below[0]) / (fx * fy));
        }
    }
    vips::VImage input = vips::VImage::new_memory();
    vips::VImage::new_from_memory(pixels.data(), pixels.size() * sizeof(float), width, height, 4, VIPS_FORMAT_FLOAT)
        .write(input);
    input.get_image()->Type = VIPS_INTERPRETATION_MULTIBAND;
    const auto expected = bitsOf(ci::detail::indexMapped(input, count, 1, tablePlaces(table, count)));
    EXPECT_EQ(bitsOf(ci::detail::sampledAt(input, count, 1, tablePlaces(table, count))), expected);
    expectEveryFormGives(input, table, count, 1, expected);
}

// Places libvips' mapim cannot take: a NaN (its bounds of a tile go wrong when
// one comes first) and a place just inside the far edge that the shift by the
// padding rounds onto it (it reads past its padding). They give transparent
// pixels here, as every other place outside does.
TEST(PlaceSampling, PlacesMapimCannotTakeAreTransparent) {
    img::ensureVips();
    const int side = 7;  // side + 1 a power of two: the float below it plus 1 rounds up to side + 2
    const vips::VImage input = detailedInput(side, side);
    const float nan = std::numeric_limits<float>::quiet_NaN(), edge = std::nextafter(side + 1.0f, 0.0f);
    const std::vector<float> table{nan, 3, 3, nan, nan, nan, edge, 3, 3, edge, edge, edge, 3.5f, 3.5f};
    const auto got = bitsOf(ci::detail::sampledAt(input, 7, 1, tablePlaces(table, 7)));
    for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(got[i], 0u) << "place " << i / 4;
    EXPECT_NE(got[24 + 3], 0u);  // the last place is inside, among pixels not all clear
}

TEST(PlaceSampling, AnInputLibvipsPremultipliesIsSampledAsItDoes) {
    img::ensureVips();
    const int width = 9, height = 6, rowWidth = 40, rows = 30;
    vips::VImage input = detailedInput(width, height).copy();
    input.get_image()->Type = VIPS_INTERPRETATION_sRGB;  // four bands of it: the last taken as alpha
    const std::vector<float> table = placeTable(width, height, rows, rowWidth);
    const auto expected = bitsOf(ci::detail::indexMapped(input, rowWidth, rows, tablePlaces(table, rowWidth)));
    EXPECT_EQ(bitsOf(ci::detail::sampledAt(input, rowWidth, rows, tablePlaces(table, rowWidth))), expected);
    // It does differ from the plain mix.
    EXPECT_NE(bitsOf(ci::detail::sampledAt(detailedInput(width, height), rowWidth, rows, tablePlaces(table, rowWidth))),
              expected);
}

TEST(PlaceSampling, BumpPlacesOfEveryFormAreTheIndexOnes) {
    std::mt19937 random(5);
    for (const BumpCase& c : kBumps) {
        const ci::PixelRect roi{-2, -1, c.width + 3, c.height + 2};
        const ci::detail::Bump bump{c.centre.x, c.centre.y, c.radius, c.scale, roi.x, roi.maxY()};
        for (int trial = 0; trial < 40; ++trial) {
            const int count = 1 + static_cast<int>(random() % 29);
            const int firstX = static_cast<int>(random() % 40) - 10;
            const int row = static_cast<int>(random() % 30) - 5;
            // The reference's region: one row whose top is at row + 1, left edge at firstX.
            const ci::PixelRect region{firstX, row, count, 1};
            std::vector<float> expected(static_cast<std::size_t>(count) * 2);
            indexPlaces(c.centre, c.radius, c.scale, region, roi)(expected.data(), count, 0, 0);
            for (const auto& form : ci::detail::placeSamplingForms()) {
                std::vector<float> got(expected.size());
                form.bump(bump, got.data(), count, firstX, row + 0.5);
                for (std::size_t i = 0; i < got.size(); ++i)
                    ASSERT_EQ(bits(got[i]), bits(expected[i])) << c.name << " " << form.name << " place " << i / 2;
            }
        }
    }
}

TEST(BumpDistortion, GivesTheFloatsAndBytesOfItsIndexThroughMapim) {
    img::ensureVips();
    for (const BumpCase& c : kBumps) {
        // The sampler on the bump's places, against its index through mapim.
        const vips::VImage input = detailedInput(c.width, c.height);
        const ci::PixelRect whole{0, 0, c.width, c.height};
        const ci::detail::Bump bump{c.centre.x, c.centre.y, c.radius, c.scale, 0, c.height};
        const PlaceRow places = [bump, c](float* o, int count, int column, int row) {
            ci::detail::bumpPlaces(bump, o, count, column, c.height - row - 0.5);
        };
        EXPECT_EQ(bitsOf(ci::detail::sampledAt(input, c.width, c.height, places)),
                  bitsOf(ci::detail::indexMapped(input, c.width, c.height,
                                                 indexPlaces(c.centre, c.radius, c.scale, whole, whole))))
            << c.name;

        // The filter, against a kernel that reads the whole picture and maps the index.
        const ci::Image picture = ciImage(detailedPicture(c.width, c.height));
        const ci::Image reference =
            ci::kernelImage(picture.extent(), {{picture, [whole](const ci::PixelRect&) { return whole; }}},
                            [c, whole](std::span<const vips::VImage> px, const ci::PixelRect& region) {
                                return ci::detail::indexMapped(px[0], region.width, region.height,
                                                               indexPlaces(c.centre, c.radius, c.scale, region, whole));
                            });
        const img::Image got = apply(ci::Filter::named(
            "CIBumpDistortion",
            {{"inputImage", picture}, {"inputCenter", c.centre}, {"inputRadius", c.radius}, {"inputScale", c.scale}}));
        const img::Image want = rendered(reference);
        ASSERT_EQ(got.pixelWidth(), want.pixelWidth()) << c.name;
        ASSERT_EQ(got.pixelHeight(), want.pixelHeight()) << c.name;
        for (int y = 0; y < want.pixelHeight(); ++y)
            for (int x = 0; x < want.pixelWidth(); ++x)
                ASSERT_EQ(got.pixel(x, y), want.pixel(x, y)) << c.name << " at " << x << ", " << y;
    }
}
