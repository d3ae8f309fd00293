// Damaged pictures give no image and one line, on every attempt and thread.

#include <string>
#include <thread>

#include <sys/resource.h>
#include <time.h>

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/image/Image.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Noise with thin lines: every row of blocks carries its own data.
img::Image detailedPicture(int width, int height) {
    img::PixelBytes rgba(static_cast<std::size_t>(width) * height * 4, 0);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            const bool line = x % 7 == 0 || y % 5 == 0;
            p[0] = line ? 255 : std::uint8_t(state >> 24);
            p[1] = std::uint8_t(state >> 16);
            p[2] = line ? 0 : std::uint8_t(state >> 8);
            p[3] = 255;
        }
    return img::Image::fromRGBA(width, height, std::move(rgba));
}

// The calling thread's CPU time: the decoder reads on that thread, and a
// loaded machine stretches wall time, not this.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The process's peak resident memory so far, in MB.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A forged header refused with one line, in well under the time and memory
// the picture it claims would take.
void expectRefusedQuicklyWithoutTheAllocation(const Bytes& bytes) {
    fnd::LogCapture log;
    const double peakBefore = peakMegabytes();
    const double start = threadSeconds();
    EXPECT_FALSE(img::decode(bytes));
    const double seconds = threadSeconds() - start;
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_LT(seconds, 0.1);
    EXPECT_LT(peakMegabytes() - peakBefore, 50.0);
}

struct Cut {
    std::string name;
    Bytes bytes;
};

// The picture cut at several points, each also closed again by the format's
// end marker, so the decoder finds a well-formed end after the missing data.
std::vector<Cut> cutsOf(const Bytes& whole, const char* format, const Bytes& endMarker) {
    std::vector<Cut> cuts;
    for (double at : {0.2, 0.5, 0.9, 0.97}) {
        Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * at));
        const std::string name = std::string(format) + " cut at " + std::to_string(int(at * 100)) + " %";
        cuts.push_back({name, cut});
        cut.insert(cut.end(), endMarker.begin(), endMarker.end());
        cuts.push_back({name + " + end marker", cut});
    }
    return cuts;
}

std::vector<Cut> damagedPictures() {
    const img::Image picture = detailedPicture(160, 120);
    const Bytes jpegEnd = {0xff, 0xd9};
    const Bytes pngEnd = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    std::vector<Cut> cuts = cutsOf(*img::encodeJPEG(picture, 0.9), "jpeg", jpegEnd);
    for (Cut& c : cutsOf(*img::encodePNG(picture), "png", pngEnd)) cuts.push_back(std::move(c));
    return cuts;
}

}  // namespace

TEST(DamagedPicture, WholePicturesOfTheFixtureDecode) {
    const img::Image picture = detailedPicture(160, 120);
    for (const auto& bytes : {*img::encodeJPEG(picture, 0.9), *img::encodePNG(picture)}) {
        fnd::LogCapture log;
        auto decoded = img::decode(bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->pixelWidth(), 160);
        EXPECT_EQ(decoded->pixelHeight(), 120);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(DamagedPicture, EveryCutGivesNoPictureAndOneLineOnEveryThread) {
    constexpr int kThreads = 6, kRounds = 12;
    for (const Cut& cut : damagedPictures()) {
        SCOPED_TRACE(cut.name);
        fnd::LogCapture log;
        std::atomic<int> pictures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                for (int r = 0; r < kRounds; ++r)
                    if (img::decode(cut.bytes)) ++pictures;
            });
        for (auto& t : threads) t.join();
        EXPECT_EQ(pictures, 0);
        EXPECT_EQ(log.lines().size(), std::size_t(kThreads * kRounds));
    }
}

TEST(DamagedPicture, ForgedJpegHeaderIsRefusedQuicklyWithoutTheAllocation) {
    // A baseline frame of 10000 x 10000 three-component pixels, its tables and
    // a scan header, then a few bytes of scan data: 327 bytes in all.
    Bytes forged = {0xff, 0xd8};
    forged.insert(forged.end(), {0xff, 0xdb, 0, 67, 0});
    forged.insert(forged.end(), 64, 1);
    forged.insert(forged.end(), {0xff, 0xc0, 0, 17, 8, 0x27, 0x10, 0x27, 0x10, 3, 1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0});
    // One DC table and one AC table, each of a single 1-bit code.
    forged.insert(forged.end(), {0xff, 0xc4, 0, 20, 0x00, 1});
    forged.insert(forged.end(), 15, 0);
    forged.push_back(0);
    forged.insert(forged.end(), {0xff, 0xc4, 0, 20, 0x10, 1});
    forged.insert(forged.end(), 15, 0);
    forged.push_back(0);
    forged.insert(forged.end(), {0xff, 0xda, 0, 12, 3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0});
    while (forged.size() < 325) forged.push_back(0x55);
    forged.insert(forged.end(), {0xff, 0xd9});
    ASSERT_EQ(forged.size(), 327u);
    ASSERT_EQ(img::probeSize(forged), (std::array<int, 2>{10000, 10000}));

    expectRefusedQuicklyWithoutTheAllocation(forged);  // the picture would take 400 MB
}

TEST(DamagedPicture, ArithmeticCodedJpegIsRefusedQuicklyWithoutTheAllocation) {
    // An arithmetic-coded frame of 8000 x 6000 (its decoder would fill all of
    // it from zeros without a warning), its table, a scan header and a few
    // bytes of scan data, with and without the end-of-image marker.
    Bytes forged = {0xff, 0xd8};
    forged.insert(forged.end(), {0xff, 0xdb, 0, 67, 0});
    forged.insert(forged.end(), 64, 1);
    forged.insert(forged.end(), {0xff, 0xc9, 0, 17, 8, 0x17, 0x70, 0x1f, 0x40, 3, 1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0});
    forged.insert(forged.end(), {0xff, 0xda, 0, 12, 3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0});
    forged.insert(forged.end(), 40, 0x55);
    Bytes ended = forged;
    ended.insert(ended.end(), {0xff, 0xd9});
    for (const Bytes& bytes : {forged, ended})
        expectRefusedQuicklyWithoutTheAllocation(bytes);  // the picture would take 190 MB
}
