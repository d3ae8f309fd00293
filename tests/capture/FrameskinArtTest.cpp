// The frame art kept decoded between the photos of a sequence.

#include <gtest/gtest.h>

#include "capture/FrameskinArt.h"
#include "platform/foundation/Paths.h"
#include "tests/foundation/TempFolder.h"

namespace capture {
namespace {

namespace fs = std::filesystem;

// Writes one-colour PNGs into a temporary bundle and asks a single FrameskinArt for them by path.
// Comparing bitmap() tells a picture that was kept from one decoded again. The requests run in a
// fixed order, the same file twice, then rewritten, then another folder, then back, because each
// step depends on what the one before left in memory.
void writePng(const fs::path& path, int w, int h, img::Pixel colour) {
    fs::create_directories(path.parent_path());
    const auto png = img::encodePNG(img::Image::filled(w, h, colour));
    ASSERT_TRUE(
        fnd::writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(png->data()), png->size())));
}

TEST(FrameskinArt, EachPieceIsDecodedOnceWhileItStaysAsItWas) {
    fnd::testing::TempFolder bundle;
    const fs::path tlc = bundle / "frameskins/a/1/tlc.png", other = bundle / "frameskins/b/1/tlc.png";
    writePng(tlc, 4, 2, {255, 0, 0, 255});
    writePng(other, 3, 3, {0, 0, 255, 255});
    FrameskinArt art;

    const std::optional<img::Image> first = art.picture(tlc);
    ASSERT_TRUE(first);
    EXPECT_EQ(art.picture(tlc)->bitmap(), first->bitmap()) << "the same pixels, not a second decoding";

    writePng(tlc, 4, 2, {0, 255, 0, 255});  // replaced: same size, new content
    const std::optional<img::Image> rewritten = art.picture(tlc);
    ASSERT_TRUE(rewritten);
    EXPECT_NE(rewritten->bitmap(), first->bitmap());
    EXPECT_EQ(rewritten->pixel(0, 0), (img::Pixel{0, 255, 0, 255}));

    // Another frameskin's art lets the first go.
    EXPECT_EQ(art.picture(other)->pixelWidth(), 3);
    // The optional rewritten still holds its bitmap, so a new decoding cannot land at the same
    // address and pass for the kept one.
    EXPECT_NE(art.picture(tlc)->bitmap(), rewritten->bitmap());

    EXPECT_FALSE(art.picture(bundle / "frameskins/a/1/missing.png"));
}

}  // namespace
}  // namespace capture
