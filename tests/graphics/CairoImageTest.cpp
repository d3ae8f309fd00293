#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/CairoImage.h"
#include "platform/graphics/PixelMath.h"
#include "tests/image/ImageFixtures.h"

using img::Image;

namespace {
std::uint32_t surfacePixel(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    return reinterpret_cast<std::uint32_t*>(row)[x];
}
}  // namespace

TEST(CairoImage, StraightAlphaSurvivesPremultiplyingWithinRounding) {
    // Every colour level at a few alphas: back within what 8-bit premultiplied can hold.
    for (int a : {1, 2, 17, 128, 254, 255}) {
        for (int c = 0; c < 256; ++c) {
            std::uint8_t in[4] = {std::uint8_t(c), std::uint8_t(255 - c), 7, std::uint8_t(a)}, out[4];
            std::uint32_t argb;
            cg::premultiplyRow(in, &argb, 1);
            EXPECT_EQ(argb >> 24, std::uint32_t(a));
            EXPECT_EQ((argb >> 16) & 0xff, std::uint32_t(std::lround(c * a / 255.0)));
            cg::unpremultiplyRow(&argb, out, 1);
            EXPECT_NEAR(out[0], c, 255.0 / a / 2 + 0.5) << "alpha " << a;
            EXPECT_EQ(out[3], a);
            if (a == 255) {
                EXPECT_EQ(out[0], c);
            }
        }
    }
    std::uint32_t transparent = 0;
    std::uint8_t out[4] = {9, 9, 9, 9};
    cg::unpremultiplyRow(&transparent, out, 1);
    EXPECT_EQ((img::Pixel{out[0], out[1], out[2], out[3]}), (img::Pixel{0, 0, 0, 0}));
}

// Rows of noise with runs of opaque pixels that start and end anywhere, of
// lengths that are not whole blocks: each pixel converts as it does alone,
// and as the double-precision formulas say.
TEST(CairoImage, RowsConvertEveryPixelAsAlone) {
    std::mt19937 noise(3);
    for (std::size_t length : {1u, 3u, 4u, 5u, 8u, 17u, 64u, 333u, 40u}) {
        std::vector<std::uint8_t> rgba(length * 4);
        for (std::size_t i = 0; i < length; ++i) {
            for (int c = 0; c < 3; ++c) rgba[4 * i + c] = std::uint8_t(noise());
            // Mostly opaque, as photographs are; the last row all opaque but for its last pixel.
            const unsigned pick = length == 40 ? (i == 39 ? 7 : 0) : noise() % 8;
            rgba[4 * i + 3] = pick < 5 ? 255 : pick == 5 ? 0 : std::uint8_t(noise());
        }
        std::vector<std::uint32_t> row(length), alone(length);
        cg::premultiplyRow(rgba.data(), row.data(), length);
        std::vector<std::uint8_t> back(length * 4), backAlone(length * 4);
        cg::unpremultiplyRow(row.data(), back.data(), length);
        for (std::size_t i = 0; i < length; ++i) {
            cg::premultiplyRow(&rgba[4 * i], &alone[i], 1);
            cg::unpremultiplyRow(&row[i], &backAlone[4 * i], 1);
            const double a = rgba[4 * i + 3];
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t premultiplied = (row[i] >> (16 - 8 * c)) & 0xff;
                EXPECT_EQ(premultiplied, std::uint32_t(std::lround(rgba[4 * i + c] * a / 255.0)));
                const double straight = a == 0 ? 0 : std::min(255.0, std::floor(premultiplied * 255.0 / a + 0.5));
                EXPECT_NEAR(back[4 * i + c], straight, 1.0) << "pixel " << i << " of " << length;
            }
            EXPECT_EQ(row[i] >> 24, std::uint32_t(a));
        }
        EXPECT_EQ(row, alone);
        EXPECT_EQ(back, backAlone);
    }
}

// Every component at every alpha, in rows whose groups of four are never all
// opaque: as the double-precision formula rounds, and back as alone.
TEST(CairoImage, EveryComponentAtEveryAlphaPremultipliesInRows) {
    std::vector<std::uint8_t> rgba;
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c)
            rgba.insert(rgba.end(), {std::uint8_t(c), std::uint8_t(255 - c), std::uint8_t(c ^ 0x5a),
                                     std::uint8_t(c % 4 == 3 && a == 255 ? 254 : a)});
    const std::size_t length = rgba.size() / 4;
    std::vector<std::uint32_t> row(length);
    cg::premultiplyRow(rgba.data(), row.data(), length);
    std::vector<std::uint8_t> back(length * 4), backAlone(length * 4);
    cg::unpremultiplyRow(row.data(), back.data(), length);
    for (std::size_t i = 0; i < length; ++i) {
        const double a = rgba[4 * i + 3];
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ((row[i] >> (16 - 8 * c)) & 0xff, std::uint32_t(std::lround(rgba[4 * i + c] * a / 255.0)))
                << "component " << int(rgba[4 * i + c]) << " alpha " << a;
        ASSERT_EQ(row[i] >> 24, std::uint32_t(a));
        cg::unpremultiplyRow(&row[i], &backAlone[4 * i], 1);
    }
    EXPECT_EQ(back, backAlone);
}

// Words of any bytes, components above their alpha among them (cairo may
// leave such words where it saturates): four at a time as alone, and as the
// formula with its table of reciprocals says, clamped at 255.
TEST(CairoImage, UnpremultiplyingAnyWordsGoesFourAtATimeAsAlone) {
    std::mt19937 noise(11);
    const auto& inverse = cg::pixel::reciprocals();
    const std::size_t length = 4099;
    std::vector<std::uint32_t> words(length);
    for (std::uint32_t& w : words) {
        w = std::uint32_t(noise());
        const unsigned pick = noise() % 4;  // whole groups of four opaque ones are rare otherwise
        if (pick == 0) w |= 0xff000000u;
        if (pick == 1) w &= 0x00ffffffu;
    }
    std::vector<std::uint8_t> row(length * 4), alone(length * 4);
    cg::unpremultiplyRow(words.data(), row.data(), length);
    for (std::size_t i = 0; i < length; ++i) {
        cg::unpremultiplyRow(&words[i], &alone[4 * i], 1);
        const std::uint32_t a = words[i] >> 24;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t v = (words[i] >> (16 - 8 * c)) & 0xff;
            const std::uint32_t expected = a == 0     ? 0
                                           : a == 255 ? v
                                                      : std::min<std::uint32_t>(255, (v * inverse[a] + 32768) >> 16);
            EXPECT_EQ(row[4 * i + c], expected) << "pixel " << i;
        }
        EXPECT_EQ(row[4 * i + 3], a);
    }
    EXPECT_EQ(row, alone);
}

TEST(CairoImage, SurfaceOfAnImageAppliesItsOrientationOrKeepsItAsStored) {
    Image right = imgtest::labelledImage(img::Orientation::Right);
    cg::Surface displayed = cg::surfaceFromImage(right, true);
    cg::Surface stored = cg::surfaceFromImage(right, false);
    ASSERT_TRUE(displayed && stored);
    EXPECT_EQ(cairo_image_surface_get_width(displayed.get()), 2);
    EXPECT_EQ(cairo_image_surface_get_height(displayed.get()), 3);
    EXPECT_EQ(cairo_image_surface_get_width(stored.get()), 3);
    // Top left as displayed is label 3 (the bitmap turned a quarter clockwise).
    img::Pixel p = imgtest::labelPixel(3);
    EXPECT_EQ(surfacePixel(displayed.get(), 0, 0), 0xff000000u | (p.r << 16) | (p.g << 8) | p.b);
    EXPECT_FALSE(cg::surfaceFromImage(Image()));
}

TEST(CairoImage, ImageOfASurfaceCarriesTheScaleAndRoundTrips) {
    Image source = imgtest::labelledImage(img::Orientation::Left, 2.0);
    cg::Surface surface = cg::surfaceFromImage(source);
    Image back = cg::imageFromSurface(surface.get(), 2.0);
    EXPECT_EQ(back.scale(), 2.0);
    EXPECT_EQ(back.orientation(), img::Orientation::Up);
    EXPECT_EQ(back.bitmap()->rgba, source.upright().bitmap()->rgba);
}

TEST(CairoImage, OpaqueSurfacesGiveOpaquePixels) {
    cg::Surface rgb(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2, 1));
    cairo_t* cr = cairo_create(rgb.get());
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    Image image = cg::imageFromSurface(rgb.get());
    EXPECT_EQ(image.pixel(1, 0), (img::Pixel{255, 0, 0, 255}));
    cg::Surface a8(cairo_image_surface_create(CAIRO_FORMAT_A8, 2, 1));
    EXPECT_FALSE(cg::imageFromSurface(a8.get()));
}
