// Fields of one picture made together against each made on its own from its
// band (the plain path): the same values at every pixel of their rects, to
// the bit, for lumas and alphas, unreduced, reduced by factors that do and
// do not divide the sides, over the picture and a rect around it, on one
// worker and several (whose groups of rows cut through reduced rows).

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/coreimage/filters/designed/BlurredField.h"
#include "tests/coreimage_designed/Pictures.h"

using namespace citest;

namespace {

// Tall enough that the rows fall in several groups on a few workers.
constexpr int kWidth = 23, kHeight = 600;

}  // namespace

TEST(BlurredFields, FieldsOfOnePictureEqualFieldsMadeOneByOne) {
    using Field = ci::designed::BlurredField;
    using Band = Field::OfPicture::Band;
    const ci::PixelRect whole{-4, 9, kWidth, kHeight};
    const ci::PixelRect around = whole.outset(13);
    const std::vector<Field::OfPicture> fields = {{Band::EncodedLuma, whole, 1.5},  {Band::EncodedLuma, whole, 5.2},
                                                  {Band::EncodedLuma, whole, 17.5}, {Band::Alpha, around, 7.6},
                                                  {Band::Alpha, around, 2},         {Band::Alpha, whole, 31}};
    const ci::Image input = ciImage(detailedPicture(kWidth, kHeight));
    for (int workers : {1, 2}) {
        Concurrency scope(workers);
        ci::RenderPass pass;
        const vips::VImage rgba = ci::pixelsOf(input, {0, 0, kWidth, kHeight}, pass);
        const auto together = Field::makeOfPicture(rgba, whole, fields);
        ASSERT_EQ(together.size(), fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const Field::OfPicture& of = fields[i];
            const vips::VImage band = of.band == Band::EncodedLuma
                                          ? ci::placeInRegion(ci::designed::encodedLuma(rgba), whole, of.rect)
                                          : ci::placeInRegion(rgba, whole, of.rect)[3];
            const auto alone = Field::make(band, of.rect, of.sigma);
            std::vector<float> a(static_cast<std::size_t>(of.rect.width)), b(a.size());
            for (int y = of.rect.y; y < of.rect.maxY(); ++y) {
                together[i]->sampleRow(of.rect.x, y, of.rect.width, a.data());
                alone->sampleRow(of.rect.x, y, of.rect.width, b.data());
                for (std::size_t x = 0; x < a.size(); ++x)
                    ASSERT_EQ(bits(a[x]), bits(b[x])) << "field " << i << " on " << workers << " workers, row " << y
                                                      << " pixel " << x << ": " << a[x] << " against " << b[x];
            }
        }
    }
}

// The small copies' blur against libvips' own Gaussian blur at float
// precision: the same floats, to the bit, for one band and four, on noise
// with thin bright lines and exact zeros, for images narrower and shorter
// than the mask, wider than it, and on one worker and several.
TEST(BlurredFields, SmallGaussianGivesLibvipsBlurFloats) {
    struct Case {
        int width, height, bands;
        double sigma;
    };
    const Case cases[] = {{37, 29, 1, 2.45}, {37, 29, 4, 2.45}, {3, 2, 4, 3.1},  {1, 40, 1, 1.3},
                          {64, 5, 4, 0.7},   {19, 70, 4, 6.6},  {2, 2, 1, 0.25}, {130, 17, 1, 4.2}};
    for (const Case& c : cases) {
        const std::size_t floats = static_cast<std::size_t>(c.width) * c.height * c.bands;
        std::vector<float> in(floats), out(floats);
        std::uint32_t h = 24681357u + static_cast<std::uint32_t>(c.width * 7 + c.bands);
        for (std::size_t i = 0; i < floats; ++i) {
            h = h * 1664525u + 1013904223u;
            const int pixel = static_cast<int>(i / c.bands);
            // Every fifth column a bright line, every seventh pixel clear.
            in[i] = pixel % 7 == 3             ? 0.0f
                    : pixel % c.width % 5 == 1 ? 4.0f + static_cast<float>(h >> 28)
                                               : static_cast<float>(h >> 8) / 16777216.0f - 0.25f;
        }
        const vips::VImage image = vips::VImage::new_from_memory(in.data(), floats * sizeof(float), c.width, c.height,
                                                                 c.bands, VIPS_FORMAT_FLOAT);
        const vips::VImage reference = image.gaussblur(
            c.sigma, vips::VImage::option()->set("min_ampl", 0.004)->set("precision", VIPS_PRECISION_FLOAT));
        std::size_t size = 0;
        std::unique_ptr<float[], void (*)(void*)> expected(static_cast<float*>(reference.write_to_memory(&size)),
                                                           g_free);
        ASSERT_EQ(size, floats * sizeof(float));
        for (int workers : {1, 3}) {
            Concurrency scope(workers);
            std::vector<float> rows = in;
            ci::designed::smallGaussian(rows.data(), c.width, c.height, c.bands, c.sigma, out.data());
            for (std::size_t i = 0; i < floats; ++i)
                ASSERT_EQ(bits(out[i]), bits(expected[i]))
                    << c.width << "x" << c.height << "x" << c.bands << " sigma " << c.sigma << " on " << workers
                    << " workers, float " << i << ": " << out[i] << " against " << expected[i];
        }
    }
}

// An intermediate into memory in bands of rows holds libvips' own bytes of
// it, however few its rows are against the workers.
TEST(BlurredFields, InMemoryInBandsHoldsTheImagesBytes) {
    for (int height : {1, 3, 37}) {
        const ci::Image input = ciImage(detailedPicture(11, height));
        ci::RenderPass pass;
        const vips::VImage rgba = ci::pixelsOf(input, {0, 0, 11, height}, pass);
        std::size_t size = 0;
        std::unique_ptr<std::uint8_t[], void (*)(void*)> expected(
            static_cast<std::uint8_t*>(rgba.write_to_memory(&size)), g_free);
        for (int workers : {1, 3}) {
            Concurrency scope(workers);
            const vips::VImage copy = ci::designed::inMemoryInBands(rgba);
            ASSERT_EQ(VIPS_IMAGE_SIZEOF_IMAGE(copy.get_image()), size);
            const auto* bytes = static_cast<const std::uint8_t*>(copy.data());
            for (std::size_t i = 0; i < size; ++i)
                ASSERT_EQ(bytes[i], expected[i]) << height << " rows on " << workers << " workers, byte " << i;
        }
    }
}
