// Blurs: the fast large-radius path against an exact Gaussian, mass
// conservation, transparency outside the extent, the disc's reach.

#include "tests/coreimage/Fixtures.h"

using namespace citest;

namespace {

// The exact Gaussian blur of a square of opaque white pixels (side s at the
// origin), as alpha at the pixel centred on (x, y): separable, each axis a sum
// of the normal density over the square's pixel centres.
double squareAlpha(double sigma, int side, double x, double y) {
    auto cover = [&](double c) {
        double sum = 0;
        for (int i = 0; i < side; ++i) {
            double d = c - (i + 0.5);
            sum += std::exp(-d * d / (2 * sigma * sigma));
        }
        return sum / (sigma * std::sqrt(2 * M_PI));
    };
    return cover(x) * cover(y);
}

}  // namespace

TEST(Blur, GaussianMatchesTheExactBlurAtSmallAndLargeRadii) {
    const int side = 12;
    for (double sigma : {1.5, 2.0, 4.0, 10.0, 25.0}) {
        auto f = ci::Filter::named("CIGaussianBlur",
                                   {{"inputImage", ciImage(filled(side, side, grey(255)))}, {"inputRadius", sigma}});
        auto out = f.outputImage();
        ASSERT_TRUE(out);
        img::Image bitmap = rendered(*out);
        const cg::Rect& e = out->extent();
        double worst = 0;
        for (int row = 0; row < bitmap.pixelHeight(); ++row)
            for (int col = 0; col < bitmap.pixelWidth(); ++col) {
                // Pixel centre in filter coordinates.
                double x = e.x() + col + 0.5, y = e.maxY() - row - 0.5;
                double expected = squareAlpha(sigma, side, x, y);
                worst = std::max(worst, std::fabs(bitmap.pixel(col, row).a / 255.0 - expected));
            }
        EXPECT_LT(worst, 2.0 / 255) << "sigma " << sigma;
    }
}

TEST(Blur, GaussianKeepsColourAndFadesToTransparent) {
    auto f = ci::Filter::named("CIGaussianBlur",
                               {{"inputImage", ciImage(filled(6, 6, {200, 50, 20, 255}))}, {"inputRadius", 2}});
    img::Image out = apply(f);
    // Straight colour stays the input's wherever there is coverage, even where it is faint.
    for (auto [x, y] : {std::pair{8, 8}, std::pair{2, 8}, std::pair{9, 3}}) {
        img::Pixel p = out.pixel(x, y);
        EXPECT_GT(p.a, 0);
        EXPECT_TRUE(pixelNear({p.r, p.g, p.b, 255}, {200, 50, 20, 255}, 3)) << x << ", " << y;
    }
    EXPECT_EQ(out.pixel(0, 0).a, 0);
}

TEST(Blur, LargeRadiusOnATinyImageStaysCheapAndSpreadsEvenly) {
    auto f =
        ci::Filter::named("CIGaussianBlur", {{"inputImage", ciImage(filled(4, 4, grey(255)))}, {"inputRadius", 300}});
    auto out = f.outputImage();
    ASSERT_TRUE(out);
    // Render the middle only: the peak of a 4x4 square spread over sigma 300 is 16 / (2 pi 300^2).
    auto centre = ci::Context().render(*out, cg::Rect(1, 1, 2, 2));
    ASSERT_TRUE(centre);
    EXPECT_LE(centre->pixel(0, 0).a, 1);
}

TEST(Blur, DiscAveragesOverItsRadius) {
    // One white pixel: the disc spreads it evenly over the pixels within the radius.
    auto f = ci::Filter::named("CIDiscBlur", {{"inputImage", ciImage(filled(1, 1, grey(255)))}, {"inputRadius", 2}});
    auto out = f.outputImage();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->extent(), cg::Rect(-2, -2, 5, 5));
    img::Image bitmap = rendered(*out);
    // 13 pixels lie within 2 of the centre (distance <= 2).
    int expected = static_cast<int>(std::lround(255.0 / 13));
    EXPECT_NEAR(bitmap.pixel(2, 2).a, expected, 1);
    EXPECT_NEAR(bitmap.pixel(0, 2).a, expected, 1);
    EXPECT_NEAR(bitmap.pixel(1, 1).a, expected, 1);
    EXPECT_EQ(bitmap.pixel(0, 0).a, 0);
    EXPECT_TRUE(pixelNear(bitmap.pixel(2, 0), {255, 255, 255, static_cast<std::uint8_t>(expected)}, 1));
}

namespace {

// A picture with detail at every scale, its side about eight sigmas plus a
// window: a zone plate (rings from flat to the finest the pixels hold) in red,
// one-pixel lines in green, noise in blue, each reaching black and white.
img::Image detailedFixture(int side) {
    std::vector<img::Pixel> pixels;
    const double centre = side / 2.0, chirp = M_PI / (std::sqrt(2.0) * side);
    std::uint32_t noise = 12345;
    for (int row = 0; row < side; ++row)
        for (int col = 0; col < side; ++col) {
            const double dx = col - centre, dy = row - centre;
            const double plate = 0.5 + 0.5 * std::cos(chirp * (dx * dx + dy * dy));
            const bool line = col % 5 == 0 || row % 7 == 0;
            noise = noise * 1664525u + 1013904223u;
            pixels.push_back({static_cast<std::uint8_t>(std::lround(plate * 255)),
                              static_cast<std::uint8_t>(line ? 255 : 20), static_cast<std::uint8_t>(noise >> 24), 255});
        }
    return imageOf(side, side, pixels);
}

// The Gaussian of sigma in double precision, over a window of the picture
// (columns and rows counted from the top left): each colour decoded to linear
// light, blurred across and then down with the normal density (cut at four
// sigmas, weights summing to one) and encoded again, as bytes row by row.
std::vector<double> exactBlur(const img::Image& picture, double sigma, int left, int top, int size) {
    const int reach = static_cast<int>(std::ceil(4 * sigma)), side = picture.pixelWidth();
    std::vector<double> weights;
    double sum = 0;
    for (int d = -reach; d <= reach; ++d) sum += weights.emplace_back(std::exp(-d * d / (2 * sigma * sigma)));
    for (double& w : weights) w /= sum;
    std::vector<double> linear(256);
    for (int b = 0; b < 256; ++b) linear[static_cast<std::size_t>(b)] = byteToLinear(b);
    auto component = [&](int col, int row, int c) {
        if (col < 0 || row < 0 || col >= side || row >= side) return 0.0;
        img::Pixel p = picture.pixel(col, row);
        return linear[c == 0 ? p.r : c == 1 ? p.g : p.b];
    };
    // Across, for the window's columns over every row the window reads.
    const int rows = size + 2 * reach;
    std::vector<double> across(static_cast<std::size_t>(rows) * size * 3, 0.0);
    for (int r = 0; r < rows; ++r)
        for (int x = 0; x < size; ++x)
            for (int c = 0; c < 3; ++c) {
                double acc = 0;
                for (int d = -reach; d <= reach; ++d)
                    acc += weights[static_cast<std::size_t>(d + reach)] * component(left + x + d, top - reach + r, c);
                across[(static_cast<std::size_t>(r) * size + x) * 3 + c] = acc;
            }
    std::vector<double> out;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            for (int c = 0; c < 3; ++c) {
                double acc = 0;
                for (int d = 0; d <= 2 * reach; ++d)
                    acc += weights[static_cast<std::size_t>(d)] *
                           across[(static_cast<std::size_t>(y + d) * size + x) * 3 + c];
                out.push_back(toEncoded(acc) * 255);
            }
    return out;
}

}  // namespace

TEST(Blur, GaussianIsWithinALevelOfTheExactBlurOnFineDetailAtEveryRadius) {
    constexpr int window = 24;
    for (double sigma : {1.0, 2.5, 3.0, 3.9, 4.0, 4.6, 5.0, 6.0, 7.5, 10.0, 23.0, 50.0, 100.0, 300.0}) {
        const int margin = static_cast<int>(std::ceil(4 * sigma)) + 1, side = window + 2 * margin;
        const img::Image picture = detailedFixture(side);
        auto blurred = ci::Filter::named("CIGaussianBlur", {{"inputImage", ciImage(picture)}, {"inputRadius", sigma}})
                           .outputImage();
        ASSERT_TRUE(blurred);
        // The window in the middle, in filter coordinates (y up).
        auto out = ci::Context().render(*blurred, cg::Rect(margin, side - margin - window, window, window));
        ASSERT_TRUE(out);
        const std::vector<double> expected = exactBlur(picture, sigma, margin, margin, window);
        double worst = 0;
        for (int y = 0; y < window; ++y)
            for (int x = 0; x < window; ++x) {
                const img::Pixel p = out->pixel(x, y);
                EXPECT_EQ(p.a, 255);
                const std::uint8_t got[3] = {p.r, p.g, p.b};
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst,
                                     std::fabs(got[c] - expected[(static_cast<std::size_t>(y) * window + x) * 3 + c]));
            }
        EXPECT_LE(worst, 1.0) << "sigma " << sigma;
    }
}
