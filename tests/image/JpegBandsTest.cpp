#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/image/Image.h"
#include "platform/image/JpegBands.h"

using img::Image;
using img::Orientation;

namespace {

// Grain, thin lines, flat patches and a smooth ramp (long zero runs), with
// clear and translucent pixels: every kind of block the encoder writes.
Image detailedPicture(int width, int height, bool translucent, Orientation orientation = Orientation::Up) {
    img::PixelBytes rgba(static_cast<std::size_t>(width) * height * 4, 0);
    std::uint32_t h = 987654321;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            h = h * 1664525u + 1013904223u;
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            const auto noise = static_cast<std::uint8_t>(h >> 24);
            if ((x / 16 + y / 16) % 4 == 1) {  // flat
                p[0] = 40, p[1] = 200, p[2] = 90;
            } else if ((x / 16 + y / 16) % 4 == 2) {  // smooth, with a rare speck
                p[0] = static_cast<std::uint8_t>(x * 3 + y), p[1] = static_cast<std::uint8_t>(y * 2), p[2] = 128;
                if ((h >> 8) % 61 == 0) p[1] = 255;
            } else {
                p[0] = y % 3 == 1 ? 255 : noise, p[1] = noise, p[2] = static_cast<std::uint8_t>(h >> 8);
            }
            p[3] = !translucent ? 255 : x % 6 == 0 ? 0 : x % 6 == 1 ? static_cast<std::uint8_t>(h >> 16) : 255;
        }
    return Image::fromRGBA(width, height, std::move(rgba), 2.0, orientation);
}

// Rows [first, end) of the picture, as a picture of their own.
Image rowsOf(const Image& picture, int first, int end) {
    const img::Bitmap& b = *picture.bitmap();
    const std::size_t row = static_cast<std::size_t>(b.width) * 4;
    img::PixelBytes rgba(b.rgba.begin() + static_cast<std::ptrdiff_t>(row * first),
                         b.rgba.begin() + static_cast<std::ptrdiff_t>(row * end));
    return Image::fromRGBA(b.width, end - first, std::move(rgba), picture.scale(), picture.orientation());
}

std::optional<img::detail::BandBytes> bandBytes(const std::optional<std::vector<std::uint8_t>>& bytes) {
    if (!bytes) return std::nullopt;
    return img::detail::BandBytes(bytes->begin(), bytes->end());
}

void sideBySide(int count, const std::function<void(int)>& task) {
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) threads.emplace_back(task, i);
    for (std::thread& t : threads) t.join();
}

// The bands, each encoded on its own and joined, give the whole's bytes: for
// both MCU heights, opaque and flattened pictures, bands of one MCU row and
// more, a last MCU row cut short, narrow pictures, and flat ones (every MCU
// alike, so a row's ending repeats along it).
TEST(JpegBands, JoinedBandsAreTheBytesOfThePictureEncodedAtOnce) {
    struct Case {
        Image picture;
        double quality;
    };
    const std::vector<Case> cases = {
        {detailedPicture(67, 45, false, Orientation::Right), 1.0},
        {detailedPicture(67, 45, true), 0.9},
        {detailedPicture(130, 203, true, Orientation::Left), 1.0},
        {detailedPicture(130, 203, false), 0.9},
        {detailedPicture(5, 100, true, Orientation::Down), 0.9},
        {detailedPicture(200, 16, false), 1.0},
        {detailedPicture(33, 64, false), 0.0},
        {detailedPicture(257, 129, true, Orientation::Right), 0.5},
        {Image::filled(72, 40, {30, 60, 90, 255}), 1.0},
        {Image::filled(72, 40, {30, 60, 90, 255}), 0.9},
        {Image::filled(9, 33, {255, 255, 255, 255}), 1.0},
    };
    for (const Case& c : cases) {
        const std::optional<std::vector<std::uint8_t>> whole = img::encodeJPEG(c.picture, c.quality);
        ASSERT_TRUE(whole);
        const int mcuHeight = c.quality >= 1.0 ? 8 : 16;
        const std::string name = std::to_string(c.picture.pixelWidth()) + " x " +
                                 std::to_string(c.picture.pixelHeight()) + " q " + std::to_string(c.quality);
        for (int bands : {2, 3, 5, 8, 64}) {
            const auto joined = img::detail::encodeJpegInBands(
                c.picture.pixelHeight(), mcuHeight, bands,
                [&](int first, int end) {
                    return bandBytes(img::encodeJPEG(rowsOf(c.picture, first, end), c.quality));
                },
                sideBySide);
            ASSERT_TRUE(joined) << name << " in " << bands;
            EXPECT_TRUE(*joined == *whole) << name << " in " << bands;
        }
    }
}

// Bands that cannot be joined (coded at another MCU height than asked for,
// or not at all) give nothing; the encoder then encodes the picture at once.
TEST(JpegBands, BandsOfAnotherShapeAreNotJoined) {
    const Image picture = detailedPicture(40, 64, false);
    auto rows = [&](double quality) {
        return [&picture, quality](int first, int end) {
            return bandBytes(img::encodeJPEG(rowsOf(picture, first, end), quality));
        };
    };
    EXPECT_FALSE(img::detail::encodeJpegInBands(64, 16, 4, rows(1.0), sideBySide));  // 8-row MCUs
    EXPECT_FALSE(img::detail::encodeJpegInBands(64, 8, 4, rows(0.9), sideBySide));   // 16-row MCUs
    EXPECT_FALSE(img::detail::encodeJpegInBands(
        64, 8, 4, [](int, int) { return std::optional<img::detail::BandBytes>(); }, sideBySide));
}

// The encoder's own bands, on threads of their own, for any number of bands.
TEST(JpegBands, PicturesEncodeAlikeInAnyNumberOfBands) {
    for (const auto& [translucent, quality] : {std::pair{false, 1.0}, std::pair{true, 0.9}}) {
        const Image picture = detailedPicture(301, 250, translucent, Orientation::Right);
        const auto once = img::detail::encodeJPEGInBands(picture, quality, 1);
        ASSERT_TRUE(once);
        for (int bands : {2, 7, 16})
            EXPECT_TRUE(img::detail::encodeJPEGInBands(picture, quality, bands) == once) << bands << " bands";
    }
}

}  // namespace
