// Rendering to straight sRGB bytes: rows are encoded four pixels at a time
// and their ends one by one, and both give the same bytes, on grain, thin
// lines, translucent and clear pixels, colours past 0 and 1 and alpha past 1;
// bytes decoded and encoded again match the curve.

#include <cstdint>
#include <vector>

#include "tests/coreimage/Fixtures.h"

using namespace citest;

TEST(Encoding, RowsOfFourPixelsEncodeAsPixelsOneByOne) {
    constexpr int kWidth = 23, kHeight = 6;
    // A matrix that pushes components below 0 and past 1, and some alphas past 1.
    auto matrix = ci::Filter::named("CIColorMatrix", {{"inputImage", ciImage(detailedPicture(kWidth, kHeight))},
                                                      {"inputRVector", ci::Vector(1.6, 0, 0, 0)},
                                                      {"inputGVector", ci::Vector(0, 1, 0.3, 0)},
                                                      {"inputBVector", ci::Vector(-0.5, 0, 1, 0)},
                                                      {"inputAVector", ci::Vector(0, 0.4, 0, 1)},
                                                      {"inputBiasVector", ci::Vector(-0.1, 0.05, 0.02, 0)}});
    const ci::Image image = *matrix.outputImage();
    const ci::Context context;
    const img::Image whole = *context.render(image, cg::Rect(0, 0, kWidth, kHeight));
    for (int x = 0; x < kWidth; ++x) {
        const img::Image column = *context.render(image, cg::Rect(x, 0, 1, kHeight));
        for (int y = 0; y < kHeight; ++y) EXPECT_EQ(whole.pixel(x, y), column.pixel(0, y)) << x << ", " << y;
    }
    // The lanes met what they must tell apart: clear, translucent and brimming pixels.
    int clear = 0, translucent = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t a = whole.pixel(x, y).a;
            clear += a == 0;
            translucent += a > 0 && a < 255;
        }
    EXPECT_GT(clear, 0);
    EXPECT_GT(translucent, 10);
}

// Every colour byte at every alpha, through the decoding and encoding of a
// render, against the curve in double precision: opaque pixels come back
// exactly, translucent ones within one step, clear ones as zeros.
TEST(Encoding, EveryByteAtEveryAlphaComesBackFromARender) {
    constexpr int kSide = 256;
    std::vector<img::Pixel> px;
    for (int alpha = 0; alpha < kSide; ++alpha)
        for (int byte = 0; byte < kSide; ++byte)
            px.push_back({static_cast<std::uint8_t>(byte), static_cast<std::uint8_t>(255 - byte),
                          static_cast<std::uint8_t>(byte * 7), static_cast<std::uint8_t>(alpha)});
    const img::Image source = imageOf(kSide, kSide, px);
    const img::Image out = *ci::Context().render(ciImage(source));
    int translucentOff = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const img::Pixel in = source.pixel(x, y), got = out.pixel(x, y);
            if (in.a == 0) {
                EXPECT_EQ(got, (img::Pixel{0, 0, 0, 0})) << x;
                continue;
            }
            ASSERT_EQ(got.a, in.a);
            const int channels[3][2] = {{in.r, got.r}, {in.g, got.g}, {in.b, got.b}};
            for (const auto& [byte, back] : channels) {
                const int expected = linearToByte(byteToLinear(byte));
                if (in.a == 255) ASSERT_EQ(back, expected) << x << ", " << y;
                else ASSERT_NEAR(back, expected, 1) << x << ", " << y;
                translucentOff += back != expected;
            }
        }
    EXPECT_LT(translucentOff, kSide * kSide / 100);
}
