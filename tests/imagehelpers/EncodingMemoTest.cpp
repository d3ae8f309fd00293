// The best JPEG of a picture encoded once and taken by every save of that
// very picture; any other picture is encoded afresh.

#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "capture/EncodingMemo.h"

namespace {

// Only the colour bytes come from the generator; every fourth byte is alpha and stays 255, so the
// picture is opaque. Equal sizes and seeds give equal pixels in a separate bitmap, which the twin
// below relies on.
img::Image noise(int w, int h, unsigned seed, img::Orientation o = img::Orientation::Up) {
    img::PixelBytes rgba(static_cast<std::size_t>(w) * h * 4, 0);
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(random());
    return img::Image::fromRGBA(w, h, std::move(rgba), 1.0, o);
}

TEST(EncodingMemo, TheHeldPictureGetsTheBytesBegunForItAndTheyAreItsBestJpeg) {
    capture::EncodingMemo memo;
    const img::Image picture = noise(37, 21, 1, img::Orientation::Right);
    // Waiting here gives a finished result to compare with. Comparing the handles themselves asks
    // whether it is the same encoding; comparing what they point to asks only whether the bytes
    // are equal.
    const capture::EncodingMemo::Bytes begun = memo.encodeBeside(picture).get();
    ASSERT_TRUE(begun);
    EXPECT_EQ(*begun, *img::encodeJPEG(picture, 1.0));
    EXPECT_EQ(memo.bestJpeg(picture), begun) << "the same bytes, not a second encoding";
    EXPECT_EQ(memo.bestJpeg(picture.withScale(2.0)), begun) << "the scale is no part of the bytes";

    // Equal pixels in another bitmap, or the same bitmap turned, are another picture.
    const img::Image twin = noise(37, 21, 1, img::Orientation::Right);
    const img::Image turned = picture.withOrientation(img::Orientation::Up);
    // The twin's JPEG can match the held one byte for byte, so only the unequal handles show that
    // it was encoded anew.
    for (const img::Image* other : {&twin, &turned}) {
        EXPECT_FALSE(memo.holds(*other));
        const capture::EncodingMemo::Bytes fresh = memo.bestJpeg(*other);
        ASSERT_TRUE(fresh);
        EXPECT_NE(fresh, begun);
        EXPECT_EQ(*fresh, *img::encodeJPEG(*other, 1.0));
    }
    EXPECT_FALSE(memo.bestJpeg(img::Image())) << "no bitmap, no bytes";
}

TEST(EncodingMemo, TheReadBackIsKeptForTheHeldPictureOnlyAndForgetLetsAllGo) {
    capture::EncodingMemo memo;
    const img::Image picture = noise(16, 40, 2), other = noise(16, 40, 3);
    memo.keepReadBack(picture, other);
    EXPECT_FALSE(memo.readBack(picture)) << "nothing begun, nothing kept";

    memo.encodeBeside(picture);
    const img::Image back = *img::jpegRoundTrip(picture, 1.0);
    // The memo now holds the first picture, so a read-back offered for another one is expected to
    // be dropped, not stored beside it.
    memo.keepReadBack(other, back);
    EXPECT_FALSE(memo.readBack(other));
    memo.keepReadBack(picture, back);
    ASSERT_TRUE(memo.readBack(picture));
    EXPECT_EQ(memo.readBack(picture)->bitmap(), back.bitmap());

    // Beginning another picture must let go of the old read-back along with the old picture, or a
    // stale one could be returned.
    memo.encodeBeside(other);
    EXPECT_FALSE(memo.holds(picture)) << "a new picture replaces the one held";
    EXPECT_FALSE(memo.readBack(picture));
    memo.forget();
    EXPECT_FALSE(memo.holds(other));
}

}  // namespace
