// A step read back through its bytes without a bitmap gives the next step
// exactly what the rendered bitmap gives it: on grain, thin lines, clear and
// translucent pixels, components past 0 and 1 and alphas past 1, for an image
// whose extent lies off the origin and between whole pixels.

#include <cstdint>
#include <vector>

#include "platform/coreimage/ByteRoundTrip.h"
#include "tests/coreimage/Fixtures.h"

using namespace citest;

namespace {

// Components pushed below 0 and past 1, some alphas past 1, moved off the
// origin by a fraction of a pixel.
ci::Image stepOf(const img::Image& picture) {
    auto matrix = ci::Filter::named("CIColorMatrix", {{"inputImage", ciImage(picture)},
                                                      {"inputRVector", ci::Vector(1.7, 0, 0, 0)},
                                                      {"inputGVector", ci::Vector(0, 1, 0.4, 0)},
                                                      {"inputBVector", ci::Vector(-0.6, 0, 1, 0)},
                                                      {"inputAVector", ci::Vector(0, 0.5, 0, 1)},
                                                      {"inputBiasVector", ci::Vector(-0.1, 0.05, 0.02, 0)}});
    return matrix.outputImage()->translated(2.5, -1.25);
}

// A next step that spreads small differences of its input over many bytes.
ci::Image nextStepOf(const ci::Image& image) {
    auto exposure = ci::Filter::named("CIExposureAdjust", {{"inputImage", image}, {"inputEV", 3.0}});
    auto blend = ci::Filter::named("CIHardLightBlendMode",
                                   {{"inputImage", *exposure.outputImage()}, {"inputBackgroundImage", image}});
    return *blend.outputImage();
}

}  // namespace

TEST(ByteRoundTrip, TheNextStepReadsWhatTheRenderedBitmapGivesIt) {
    const img::Image picture = detailedPicture(29, 7);
    const ci::Image step = stepOf(picture);
    const img::Image bitmap = rendered(step);
    const std::optional<ci::Image> readBack = ci::byteRoundTrip(step);
    ASSERT_TRUE(readBack);
    EXPECT_EQ(readBack->extent(), ciImage(bitmap).extent());

    const img::Image expected = rendered(nextStepOf(ciImage(bitmap)));
    const img::Image actual = rendered(nextStepOf(*readBack));
    ASSERT_EQ(actual.pixelWidth(), expected.pixelWidth());
    ASSERT_EQ(actual.pixelHeight(), expected.pixelHeight());
    int clear = 0, translucent = 0;
    for (int y = 0; y < expected.pixelHeight(); ++y)
        for (int x = 0; x < expected.pixelWidth(); ++x) {
            EXPECT_EQ(actual.pixel(x, y), expected.pixel(x, y)) << x << ", " << y;
            const std::uint8_t a = bitmap.pixel(x, y).a;
            clear += a == 0;
            translucent += a > 0 && a < 255;
        }
    EXPECT_GT(clear, 0);
    EXPECT_GT(translucent, 10);
    // Rendered on its own it is the bitmap again, and a part of it that part.
    const img::Image again = rendered(*readBack);
    const img::Image part = *ci::Context().render(*readBack, cg::Rect(3, 2, 9, 4));
    for (int y = 0; y < bitmap.pixelHeight(); ++y)
        for (int x = 0; x < bitmap.pixelWidth(); ++x) EXPECT_EQ(again.pixel(x, y), bitmap.pixel(x, y));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x) EXPECT_EQ(part.pixel(x, y), bitmap.pixel(x + 3, bitmap.pixelHeight() - 6 + y));
}

TEST(ByteRoundTrip, NothingWhereTheRenderGivesNothing) {
    EXPECT_FALSE(ci::byteRoundTrip(ci::Image::constantColor({0.2, 0.4, 0.6, 1})));
    EXPECT_FALSE(ci::byteRoundTrip(ci::Image::constantColor({0.2, 0.4, 0.6, 1}).croppedTo(cg::Rect(1, 1, 0, 3))));
    EXPECT_FALSE(ci::Context().render(ci::Image::constantColor({0.2, 0.4, 0.6, 1}).croppedTo(cg::Rect(1, 1, 0, 3))));
}
