// Every form of the row conversions this processor runs gives the bits of the
// pixel-by-pixel one, on grain, thin lines, clear, translucent and opaque
// pixels, components past 0 and 1, NaN, tiny alphas and alphas past 1, with
// rows of every length around the forms' widths, written at any place; and
// the round trip is the encoding then the decoding.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/coreimage/ByteRows.h"
#include "tests/coreimage/Fixtures.h"

using namespace citest;
using ci::detail::ByteRowForm;

namespace {

// Linear premultiplied floats of the detailed picture, then worked over: a
// gain pushing components past 1, offsets below 0, and every few pixels an
// alpha or a component of the kinds the encoding must tell apart.
// With `opaque`, every alpha is 1 (long opaque runs, the common case, with
// the odd components among them).
std::vector<float> detailedFloats(int width, int height, bool opaque = false) {
    const img::Image picture = detailedPicture(width, height);
    std::vector<float> floats(static_cast<std::size_t>(width) * height * 4);
    const std::vector<ByteRowForm> forms = ci::detail::byteRowForms();
    forms.front().decode(picture.bitmap()->rgba.data(), floats.data(), width * height);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float alphas[] = {1.5f, 1e-7f, 1e-40f, -0.25f, nan, 1.0f - 1e-7f, 0.5f / 255, inf, 254.5f / 255, -0.0f};
    const float components[] = {nan, -inf, inf, 1e-9f, -1e-30f, 0.9999999f, 2.0f, -0.0f};
    for (std::size_t i = 0; i < floats.size() / 4; ++i) {
        float* p = &floats[i * 4];
        for (int c = 0; c < 3; ++c) p[c] = p[c] * 1.3f - 0.05f * static_cast<float>(c);
        if (i % 5 == 2) p[3] = alphas[(i / 5) % std::size(alphas)];
        if (opaque) p[3] = 1;
        if (i % 7 == 3) p[i % 3] = components[(i / 7) % std::size(components)];
    }
    return floats;
}

// Empty rows have no storage to compare (and memcmp may not be given none).
bool sameBits(const float* a, const float* b, std::size_t count) {
    return count == 0 || std::memcmp(a, b, count * sizeof(float)) == 0;
}

}  // namespace

TEST(ByteRows, EveryFormEncodesAndReadsBackAsPixelsOneByOne) {
    constexpr int kWidth = 41, kHeight = 9;
    for (const bool opaque : {false, true}) {
        SCOPED_TRACE(opaque ? "opaque" : "mixed alphas");
        const std::vector<float> floats = detailedFloats(kWidth, kHeight, opaque);
        const std::vector<ByteRowForm> forms = ci::detail::byteRowForms();
        const ByteRowForm& plain = forms.front();
        // Rows start at every pixel of the first eight and run every length to the end.
        for (int start = 0; start < 8; ++start)
            for (int count = 0; start + count <= kWidth * kHeight; count += 1 + count / 8) {
                const float* in = &floats[static_cast<std::size_t>(start) * 4];
                const std::size_t n = static_cast<std::size_t>(count) * 4;
                // Bytes written at an odd place as well as at an allocation's start,
                // streamed and not.
                std::vector<std::uint8_t> written(n + 4), wantBytes(n);
                const auto bytes = [&] {
                    return std::vector<std::uint8_t>(written.begin() + start % 2 * 4,
                                                     written.end() - (1 - start % 2) * 4);
                };
                std::vector<float> back(n), wantBack(n), decoded(n);
                plain.encode(in, wantBytes.data(), count, false);
                plain.roundTrip(in, wantBack.data(), count);
                plain.decode(wantBytes.data(), decoded.data(), count);
                ASSERT_TRUE(sameBits(wantBack.data(), decoded.data(), n)) << start << " + " << count;
                for (const ByteRowForm& form : forms) {
                    std::fill(written.begin(), written.end(), 7);
                    std::fill(back.begin(), back.end(), 7.0f);
                    form.encode(in, written.data() + start % 2 * 4, count, start % 4 < 2);
                    form.roundTrip(in, back.data(), count);
                    EXPECT_EQ(bytes(), wantBytes) << form.name << ": " << start << " + " << count;
                    const auto spare = written.begin() + (start % 2 ? 0 : static_cast<std::ptrdiff_t>(n));
                    EXPECT_EQ(std::count(spare, spare + 4, 7), 4) << form.name << ": nothing past the row";
                    EXPECT_TRUE(sameBits(back.data(), wantBack.data(), n))
                        << form.name << ": " << start << " + " << count;
                }
            }
        // The fixture met what the lanes must tell apart.
        img::PixelBytes bytes(floats.size(), 0);
        plain.encode(floats.data(), bytes.data(), kWidth * kHeight, false);
        int clear = 0, translucent = 0, opaqueBytes = 0;
        for (std::size_t i = 3; i < bytes.size(); i += 4) {
            clear += bytes[i] == 0;
            translucent += bytes[i] > 0 && bytes[i] < 255;
            opaqueBytes += bytes[i] == 255;
        }
        EXPECT_GT(opaqueBytes, 100);
        if (!opaque) {
            EXPECT_GT(clear, 20);
            EXPECT_GT(translucent, 20);
        }
    }
}

TEST(ByteRows, EveryFormDecodesAsPixelsOneByOne) {
    // The detailed picture, then every alpha under grain and every byte.
    const img::Image picture = detailedPicture(23, 5);
    img::PixelBytes bytes = picture.bitmap()->rgba;
    // Every byte in a long opaque run, then under every few alphas.
    for (int v = 0; v < 256; ++v)
        bytes.insert(bytes.end(), {std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t(v * 7), 255});
    for (int v = 0; v < 256; ++v)
        for (const int a : {v, 0, 1, 128, 254, 255})
            bytes.insert(bytes.end(), {std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t(v * 7), std::uint8_t(a)});
    const int pixels = static_cast<int>(bytes.size() / 4);
    const std::vector<ByteRowForm> forms = ci::detail::byteRowForms();
    for (int start = 0; start < 4; ++start)
        for (const int count : {0, 1, 2, 3, 5, 8, 17, pixels - start}) {
            const std::size_t n = static_cast<std::size_t>(count) * 4;
            std::vector<float> want(n);
            forms.front().decode(&bytes[static_cast<std::size_t>(start) * 4], want.data(), count);
            for (const ByteRowForm& form : forms) {
                std::vector<float> got(n, 7.0f);
                form.decode(&bytes[static_cast<std::size_t>(start) * 4], got.data(), count);
                EXPECT_TRUE(sameBits(got.data(), want.data(), n)) << form.name << ": " << start << " + " << count;
            }
        }
    // Opaque bytes keep their decoded values; translucent ones are premultiplied.
    std::vector<float> one(4);
    forms.front().decode(std::vector<std::uint8_t>{255, 128, 0, 255}.data(), one.data(), 1);
    EXPECT_EQ(one[0], 1.0f);
    EXPECT_NEAR(one[1], byteToLinear(128), 1e-6);
    EXPECT_EQ(one[2], 0.0f);
    EXPECT_EQ(one[3], 1.0f);
    forms.front().decode(std::vector<std::uint8_t>{255, 128, 0, 51}.data(), one.data(), 1);
    EXPECT_NEAR(one[0], 0.2, 1e-6);
    EXPECT_NEAR(one[1], byteToLinear(128) * 0.2, 1e-6);
    EXPECT_EQ(one[2], 0.0f);
    EXPECT_NEAR(one[3], 0.2, 1e-7);
}

TEST(ByteRows, EveryStepOfLinearLightEncodesAsPixelsOneByOne) {
    // Each component meets every one of the encoding's 65536 steps, opaque and
    // translucent: the forms that compute a step's byte must give the table's.
    constexpr int kSteps = 65536;
    std::vector<float> floats(static_cast<std::size_t>(kSteps) * 2 * 4);
    for (int i = 0; i < kSteps * 2; ++i) {
        const int s = i % kSteps;
        const float a = i < kSteps ? 1.0f : 0.75f;
        float* p = &floats[static_cast<std::size_t>(i) * 4];
        p[0] = static_cast<float>(s) / 65535 * a;
        p[1] = static_cast<float>(kSteps - 1 - s) / 65535 * a;
        p[2] = static_cast<float>((s * 7919) % kSteps) / 65535 * a;
        p[3] = a;
    }
    const std::vector<ByteRowForm> forms = ci::detail::byteRowForms();
    std::vector<std::uint8_t> want(floats.size());
    forms.front().encode(floats.data(), want.data(), kSteps * 2, false);
    for (const ByteRowForm& form : forms) {
        std::vector<std::uint8_t> got(floats.size());
        form.encode(floats.data(), got.data(), kSteps * 2, false);
        EXPECT_EQ(got, want) << form.name;
        std::vector<float> back(floats.size()), wantBack(floats.size());
        form.roundTrip(floats.data(), back.data(), kSteps * 2);
        forms.front().roundTrip(floats.data(), wantBack.data(), kSteps * 2);
        EXPECT_TRUE(sameBits(back.data(), wantBack.data(), back.size())) << form.name;
    }
}
