#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <vips/vips.h>

#include "platform/foundation/Log.h"
#include "platform/image/Image.h"
#include "tests/image/ImageFixtures.h"

using img::Image;
using img::Orientation;

namespace {

using Bytes = std::vector<std::uint8_t>;

void expectNear(img::Pixel a, img::Pixel b, int tolerance) {
    EXPECT_NEAR(a.r, b.r, tolerance);
    EXPECT_NEAR(a.g, b.g, tolerance);
    EXPECT_NEAR(a.b, b.b, tolerance);
    EXPECT_NEAR(a.a, b.a, tolerance);
}

std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
    }
    return ~c;
}

void putBE32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(v >> s));
}

// A PNG signature and a valid IHDR chunk claiming the size; no pixel data.
Bytes pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    putBE32(b, 13);
    const std::size_t typeAt = b.size();
    b.insert(b.end(), {'I', 'H', 'D', 'R'});
    putBE32(b, width);
    putBE32(b, height);
    b.insert(b.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
    putBE32(b, crc32(&b[typeAt], b.size() - typeAt));
    // The start of an IDAT chunk, so the header reader sees where pixels would begin.
    putBE32(b, 64);
    b.insert(b.end(), {'I', 'D', 'A', 'T', 0x78, 0x9c, 0, 0});
    return b;
}

// SOI, a baseline frame header claiming the size, and a scan header; no scan data.
Bytes jpegHeaderOnly(std::uint16_t width, std::uint16_t height) {
    Bytes b = {0xff, 0xd8};
    b.insert(b.end(), {0xff, 0xc0, 0, 11, 8, std::uint8_t(height >> 8), std::uint8_t(height), std::uint8_t(width >> 8),
                       std::uint8_t(width), 1, 1, 0x11, 0});
    b.insert(b.end(), {0xff, 0xda, 0, 8, 1, 1, 0, 0, 63, 0});
    b.insert(b.end(), 64, 0);  // a sliver of scan data, far short of the picture
    return b;
}

// Sampling factors (h, v) of the first component and the first luminance
// quantiser of a baseline JPEG.
struct JpegFacts {
    int lumaH = 0, lumaV = 0, firstQuantiser = 0;
};
JpegFacts jpegFacts(const Bytes& b) {
    JpegFacts facts;
    for (std::size_t i = 2; i + 4 < b.size();) {
        if (b[i] != 0xff) break;
        const int marker = b[i + 1], length = (b[i + 2] << 8) | b[i + 3];
        if (marker == 0xdb && facts.firstQuantiser == 0) facts.firstQuantiser = b[i + 5];
        if (marker == 0xc0) facts.lumaH = b[i + 11] >> 4, facts.lumaV = b[i + 11] & 15;
        if (marker == 0xda) break;
        i += 2 + length;
    }
    return facts;
}

// Encodes a vips image of the given layout as PNG or JPEG bytes, for inputs
// the application never writes itself (grey, 16-bit, CMYK, no alpha).
Bytes vipsEncoded(VipsImage* image, const char* suffix) {
    void* buffer = nullptr;
    std::size_t length = 0;
    EXPECT_EQ(vips_image_write_to_buffer(image, suffix, &buffer, &length, nullptr), 0) << vips_error_buffer();
    Bytes bytes(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
    g_free(buffer);
    return bytes;
}

}  // namespace

TEST(ImageCoding, JpegRoundTripKeepsEachOrientationAndTheStoredBitmap) {
    for (const auto& entry : imgtest::orientedLabels()) {
        SCOPED_TRACE(img::exifOrientation(entry.orientation));
        Image source = imgtest::labelledImage(entry.orientation);
        auto bytes = img::encodeJPEG(source, 1.0);
        ASSERT_TRUE(bytes);
        auto decoded = img::decode(*bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->orientation(), entry.orientation);
        EXPECT_EQ(decoded->scale(), 1.0);
        ASSERT_EQ(decoded->pixelWidth(), 3);
        ASSERT_EQ(decoded->pixelHeight(), 2);
        EXPECT_EQ(imgtest::labels(*decoded), imgtest::labels(source));
        EXPECT_EQ(imgtest::labels(decoded->upright()), entry.displayed);
    }
}

TEST(ImageCoding, PngRoundTripIsExactAndKeepsTheOrientation) {
    for (const auto& entry : imgtest::orientedLabels()) {
        SCOPED_TRACE(img::exifOrientation(entry.orientation));
        Image source = imgtest::labelledImage(entry.orientation);
        auto decoded = img::decode(*img::encodePNG(source));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->orientation(), entry.orientation);
        EXPECT_EQ(decoded->bitmap()->rgba, source.bitmap()->rgba);
    }
}

TEST(ImageCoding, PngKeepsStraightAlpha) {
    Image translucent = Image::filled(2, 2, {200, 100, 50, 77});
    auto decoded = img::decode(*img::encodePNG(translucent));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixel(1, 1), (img::Pixel{200, 100, 50, 77}));
}

TEST(ImageCoding, JpegFlattensAlphaOverBlack) {
    auto decoded = img::decode(*img::encodeJPEG(Image::filled(8, 8, {200, 100, 50, 0}), 1.0));
    ASSERT_TRUE(decoded);
    expectNear(decoded->pixel(4, 4), {0, 0, 0, 255}, 2);
}

TEST(ImageCoding, FormatIsSniffedFromTheBytesNotTheName) {
    auto dir = std::filesystem::temp_directory_path() / ("vordel-image-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = dir / "really_a_png.jpg";
    Bytes png = *img::encodePNG(imgtest::labelledImage(Orientation::Down));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    auto decoded = img::decodeFile(path.string());
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->orientation(), Orientation::Down);
    EXPECT_EQ(decoded->pixel(2, 1), imgtest::labelPixel(5));
}

TEST(ImageCoding, CorruptOrForeignDataGivesNoImage) {
    Bytes jpeg = *img::encodeJPEG(Image::filled(64, 64, {10, 20, 30, 255}), 0.8);
    Bytes png = *img::encodePNG(Image::filled(64, 64, {10, 20, 30, 255}));
    Bytes garbage(300);
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = std::uint8_t(i * 37 + 11);
    Bytes jpegMagicThenGarbage = {0xff, 0xd8, 0xff};
    jpegMagicThenGarbage.insert(jpegMagicThenGarbage.end(), garbage.begin(), garbage.end());
    Bytes pngMagicThenGarbage(png.begin(), png.begin() + 8);
    pngMagicThenGarbage.insert(pngMagicThenGarbage.end(), garbage.begin(), garbage.end());
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};

    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"garbage", garbage},
        {"jpeg magic then garbage", jpegMagicThenGarbage},
        {"png magic then garbage", pngMagicThenGarbage},
        {"truncated jpeg", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
        {"truncated png", Bytes(png.begin(), png.begin() + png.size() / 2)},
        {"gif", gif},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        fnd::LogCapture log;
        EXPECT_FALSE(img::decode(bytes));
        EXPECT_GE(log.lines().size(), 1u);
    }
}

TEST(ImageCoding, ImagesOverOneHundredMegapixelsAreRefusedFromTheHeader) {
    for (const Bytes& header : {pngHeaderOnly(20000, 20000), jpegHeaderOnly(20000, 20000)}) {
        auto size = img::probeSize(header);
        ASSERT_TRUE(size);
        EXPECT_EQ(*size, (std::array<int, 2>{20000, 20000}));
        fnd::LogCapture log;
        EXPECT_FALSE(img::decode(header));
        EXPECT_TRUE(log.contains("image of 20000 x 20000 pixels is larger than 100 megapixels"));
    }
}

TEST(ImageCoding, QualityMapsOntoLibjpegQuality) {
    const std::vector<std::pair<double, int>> table = {
        {1.0, 100}, {0.999, 100}, {0.9, 91},  {0.5, 55},          {0.25, 33},
        {0.0, 10},  {-0.5, 10},   {1.5, 100}, {std::nan(""), 10},
    };
    for (auto [quality, expected] : table) EXPECT_EQ(img::libjpegQuality(quality), expected) << quality;
}

TEST(ImageCoding, FullQualityKeepsChromaAndLowerQualitiesHalveIt) {
    Image image = Image::filled(16, 16, {90, 160, 30, 255});
    // libjpeg scales its standard luminance table (first entry 16) by quality.
    struct Case {
        double quality;
        int lumaH, lumaV, firstQuantiser;
    };
    for (Case c : {Case{1.0, 1, 1, 1}, Case{0.5, 2, 2, 14}, Case{0.0, 2, 2, 80}}) {
        SCOPED_TRACE(c.quality);
        JpegFacts facts = jpegFacts(*img::encodeJPEG(image, c.quality));
        EXPECT_EQ(facts.lumaH, c.lumaH);
        EXPECT_EQ(facts.lumaV, c.lumaV);
        EXPECT_EQ(facts.firstQuantiser, c.firstQuantiser);
    }
}

TEST(ImageCoding, OtherLayoutsDecodeToEightBitRGBA) {
    img::ensureVips();
    VipsImage* grey = nullptr;  // one band, 8 bits
    ASSERT_EQ(vips_black(&grey, 4, 3, "bands", 1, nullptr), 0);
    VipsImage* greyLevel = nullptr;
    ASSERT_EQ(vips_linear1(grey, &greyLevel, 1.0, 128.0, "uchar", TRUE, nullptr), 0);
    VipsImage* wide = nullptr;  // three bands, 16 bits, no alpha
    ASSERT_EQ(vips_black(&wide, 4, 3, "bands", 3, nullptr), 0);
    VipsImage* wideLevel = nullptr;
    double levels[3] = {65535, 32896, 0};
    double ones[3] = {1, 1, 1};
    ASSERT_EQ(vips_linear(wide, &wideLevel, ones, levels, 3, nullptr), 0);
    VipsImage* wide16 = nullptr;
    ASSERT_EQ(vips_cast_ushort(wideLevel, &wide16, nullptr), 0);
    wide16->Type = VIPS_INTERPRETATION_RGB16;
    VipsImage* cmyk = nullptr;  // four bands tagged CMYK: no ink is white
    ASSERT_EQ(vips_black(&cmyk, 4, 3, "bands", 4, nullptr), 0);
    VipsImage* cmykBytes = nullptr;
    ASSERT_EQ(vips_cast_uchar(cmyk, &cmykBytes, nullptr), 0);
    cmykBytes->Type = VIPS_INTERPRETATION_CMYK;

    struct Case {
        const char* name;
        Bytes bytes;
        img::Pixel expected;
        int tolerance;
    };
    const std::vector<Case> cases = {
        {"grey png", vipsEncoded(greyLevel, ".png"), {128, 128, 128, 255}, 0},
        {"grey jpeg", vipsEncoded(greyLevel, ".jpg"), {128, 128, 128, 255}, 2},
        {"16-bit png", vipsEncoded(wide16, ".png"), {255, 128, 0, 255}, 1},
        {"cmyk jpeg", vipsEncoded(cmykBytes, ".jpg"), {255, 255, 255, 255}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = img::decode(c.bytes);
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->pixelWidth(), 4);
        ASSERT_EQ(decoded->bitmap()->rgba.size(), 4u * 3 * 4);
        expectNear(decoded->pixel(2, 1), c.expected, c.tolerance);
    }
    for (VipsImage* i : {grey, greyLevel, wide, wideLevel, wide16, cmyk, cmykBytes}) g_object_unref(i);
}

TEST(ImageCoding, NothingToEncodeGivesNoData) {
    fnd::LogCapture log;
    EXPECT_FALSE(img::encodeJPEG(Image(), 1.0));
    EXPECT_FALSE(img::encodePNG(Image()));
    EXPECT_EQ(log.lines().size(), 2u);
}

// The JPEG round trip gives the pixels of decoding the encoding, also where
// it codes bands of a large picture on their own: noise across band edges,
// sides that are not whole blocks, translucent pixels, both chroma layouts.
TEST(Coding, JpegRoundTripEqualsDecodingTheEncoding) {
    struct Case {
        int width, height;
        double quality;
        Orientation orientation;
    };
    // 1800 x 1800 is three bands: one between two others.
    for (const Case& c : {Case{1531, 1399, 0.0, Orientation::Right}, Case{1200, 1760, 1.0, Orientation::Up},
                          Case{1800, 1800, 0.0, Orientation::Up}, Case{7, 5, 0.5, Orientation::Left}}) {
        img::PixelBytes rgba(static_cast<std::size_t>(c.width) * c.height * 4, 0);
        std::uint32_t seed = 12345;
        for (std::size_t i = 0; i < rgba.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            const bool alpha = i % 4 == 3;
            rgba[i] = alpha ? (i / 4 % 97 == 0 ? std::uint8_t(seed >> 24) : 255) : std::uint8_t(seed >> 24);
        }
        const Image picture = Image::fromRGBA(c.width, c.height, std::move(rgba), 2.0, c.orientation);
        auto bytes = img::encodeJPEG(picture, c.quality);
        ASSERT_TRUE(bytes);
        auto expected = img::decode(*bytes);
        auto copy = img::jpegRoundTrip(picture, c.quality);
        ASSERT_TRUE(expected && copy);
        EXPECT_EQ(copy->bitmap()->rgba, expected->bitmap()->rgba) << c.width << " x " << c.height;
        EXPECT_EQ(copy->orientation(), c.orientation);
        EXPECT_EQ(copy->scale(), 1.0);
    }
    fnd::LogCapture log;
    EXPECT_FALSE(img::jpegRoundTrip(Image(), 0.0));
    EXPECT_EQ(log.lines().size(), 1u);
}

// The size of a small picture's JPEG, worked out without the encoder, is the
// size of the encoder's bytes: for pictures of many kinds (smooth, noisy,
// translucent, odd sizes, each orientation and quality), the first of a kind
// measuring its markers and the others reusing them, and for a picture large
// enough to be coded in bands.
TEST(Coding, JpegSizeOfAPictureIsTheSizeOfItsEncoding) {
    struct Case {
        int width, height;
        double quality;
        Orientation orientation;
        int kind;  // 0 noise, 1 smooth, 2 noise with translucent pixels, 3 one colour
    };
    std::vector<Case> cases;
    for (int kind = 0; kind < 4; ++kind)
        for (const Case& c : {Case{192, 144, 0.0, Orientation::Up}, Case{192, 144, 0.0, Orientation::Up},
                              Case{193, 145, 0.0, Orientation::Right}, Case{7, 5, 0.5, Orientation::Left},
                              Case{64, 48, 1.0, Orientation::DownMirrored}, Case{1800, 1800, 0.3, Orientation::Up}})
            cases.push_back({c.width, c.height, c.quality, c.orientation, kind});
    for (const Case& c : cases) {
        img::PixelBytes rgba(static_cast<std::size_t>(c.width) * c.height * 4, 0);
        std::uint32_t seed = 777u + static_cast<std::uint32_t>(c.kind + c.width);
        for (std::size_t i = 0; i < rgba.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            const std::size_t x = i / 4 % static_cast<std::size_t>(c.width),
                              y = i / 4 / static_cast<std::size_t>(c.width);
            const std::uint8_t noise = std::uint8_t(seed >> 24);
            const std::uint8_t smooth = std::uint8_t((x * 3 + y * (i % 4 + 1)) % 256);
            const bool alpha = i % 4 == 3;
            rgba[i] = alpha         ? (c.kind == 2 && i / 4 % 7 == 0 ? noise : 255)
                      : c.kind == 1 ? smooth
                      : c.kind == 3 ? std::uint8_t(90 + i % 4)
                                    : noise;
        }
        const Image picture = Image::fromRGBA(c.width, c.height, std::move(rgba), 1.0, c.orientation);
        const auto bytes = img::encodeJPEG(picture, c.quality);
        const auto size = img::encodedJPEGSize(picture, c.quality);
        ASSERT_TRUE(bytes && size);
        EXPECT_EQ(*size, bytes->size()) << c.width << " x " << c.height << " kind " << c.kind;
    }
    EXPECT_FALSE(img::encodedJPEGSize(Image(), 0.0));
}

namespace {

// At the best quality the decoded picture is the picture flattened over
// black, within the coding's rounding: rows whose lengths are and are not
// whole groups of four, channels far apart (a byte in another's place would
// stand out), grain, and translucent and clear pixels among opaque ones.
TEST(ImageCoding, BestQualityJpegDecodesToTheFlattenedPixels) {
    for (const int width : {4, 5, 13, 67}) {
        for (const bool translucent : {false, true}) {
            const int height = 9;
            img::PixelBytes rgba(static_cast<std::size_t>(width) * height * 4);
            std::uint32_t seed = 7u * width;
            for (int i = 0; i < width * height; ++i) {
                seed = seed * 1664525u + 1013904223u;
                const int grain = static_cast<int>(seed >> 29);
                const int x = i % width, y = i / width;
                std::uint8_t* p = &rgba[static_cast<std::size_t>(i) * 4];
                p[0] = static_cast<std::uint8_t>(30 + grain + x % 16);
                p[1] = static_cast<std::uint8_t>(220 - grain - y);
                p[2] = static_cast<std::uint8_t>(120 + grain);
                p[3] = translucent && i % 7 == 3 ? static_cast<std::uint8_t>(i % 5 * 60) : 255;
            }
            const Image picture = Image::fromRGBA(width, height, std::move(rgba));
            const auto decoded = img::decode(*img::encodeJPEG(picture, 1.0));
            ASSERT_TRUE(decoded);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const img::Pixel p = picture.pixel(x, y);
                    auto over = [&](std::uint8_t c) { return static_cast<std::uint8_t>((c * p.a + 127) / 255); };
                    SCOPED_TRACE(std::to_string(width) + " wide, pixel " + std::to_string(x) + ", " +
                                 std::to_string(y));
                    expectNear(decoded->pixel(x, y), {over(p.r), over(p.g), over(p.b), 255}, 8);
                }
        }
    }
}

// An opaque picture is encoded from its own bitmap, any other one flattened
// first: the same pixels give the same bytes either way. Black pixels look
// alike opaque and translucent once flattened over black.
TEST(Coding, OpaqueAndFlattenedPicturesOfTheSamePixelsEncodeAlike) {
    for (const auto& [quality, orientation] : {std::pair{1.0, Orientation::Right}, std::pair{0.9, Orientation::Up}}) {
        img::PixelBytes opaque(static_cast<std::size_t>(67) * 45 * 4, 0);
        std::uint32_t seed = 99;
        for (std::size_t i = 0; i < opaque.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            opaque[i] = i % 4 == 3 ? 255 : std::uint8_t(seed >> 24);
        }
        for (std::size_t p = 0; p < opaque.size(); p += 4 * 13) std::fill_n(&opaque[p], 3, 0);
        img::PixelBytes translucent = opaque;
        for (std::size_t p = 0; p < translucent.size(); p += 4 * 13) translucent[p + 3] = std::uint8_t(p % 255);
        const auto a = img::encodeJPEG(Image::fromRGBA(67, 45, std::move(opaque), 1.0, orientation), quality);
        const auto b = img::encodeJPEG(Image::fromRGBA(67, 45, std::move(translucent), 1.0, orientation), quality);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(*a, *b) << "quality " << quality;
    }
}

}  // namespace
