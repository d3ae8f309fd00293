// Fields of one picture made together against each made on its own from its
// band (the plain path): the same values at every pixel of their rects, to
// the bit, for lumas and alphas, unreduced, reduced by factors that do and
// do not divide the sides, over the picture and a rect around it, on one
// worker and several (whose groups of rows cut through reduced rows).

#include <gtest/gtest.h>

#include <cstddef>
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
