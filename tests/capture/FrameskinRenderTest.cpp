// The frameskin drawn around a photo from frame art made here in a
// temporary bundle: placement, cache files and the missing-piece fallback.

#include <random>

#include "app/SettingsKeys.h"
#include "capture/EncodingMemo.h"
#include "capture/FrameskinGeometry.h"
#include "editor/PictureMemo.h"
#include "tests/capture/CaptureFixture.h"

namespace capturetest {
namespace {

// Renders photos through the controller's renderFrameskin with small blue frame pieces, so that
// the colour of a pixel tells whether frame or photo was drawn there. The tests then follow the
// result onward: into its cache file, which is written in the background and must be waited for,
// and into the memos that spare a second encoding or decoding. Photos that must stay as they are
// get compared by bitmap, which shows that the very same picture came back.
constexpr img::Pixel kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGrey{128, 128, 128, 255};

// The constructor writes the whole art folder, so it is in place before a test body asks for the
// controller. A test that needs a gap removes a piece itself.
class FrameskinRenderTest : public CaptureTest {
protected:
    FrameskinRenderTest() {
        art = home.path() / "bundle/frameskins/test/1";
        fs::create_directories(art);
        for (const char* piece : capture::kFramePieceNames)
            writePng(art / (std::string(piece) + ".png"), 10, 10, kBlue);
        // With this suffix the folder still holds no overlay.png.
        writePng(art / "overlay.png.unused", 1, 1, kGrey);
        // 10 % of a 10 pixel piece is an overlap of 1 pixel. The default of 1 % would be 0.1 and
        // round to 0, leaving no overlap to check.
        fnd::writeFileAtomically(art / "info.txt",
                                 "#skin_name#Test#skin_name#\n#description#A frame.#description#\n"
                                 "#margin_left_px#10#margin_left_px#\n#margin_right_px#10#margin_right_px#\n"
                                 "#margin_top_px#10#margin_top_px#\n#margin_bottom_px#10#margin_bottom_px#");
    }
    static void writePng(const fs::path& path, int w, int h, img::Pixel colour) {
        const auto png = img::encodePNG(img::Image::filled(w, h, colour));
        fnd::writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
    }
    fs::path art;
};

// Random colours make a JPEG depend on its exact source and quality, which a flat colour would
// hide. Every fourth byte is the alpha and stays 255, and the fixed seed gives the same picture on
// each run.
img::Image noise(int w, int h, unsigned seed) {
    img::PixelBytes rgba(static_cast<std::size_t>(w) * h * 4, 0);
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(random());
    return img::Image::fromRGBA(w, h, std::move(rgba));
}

std::string fileBytes(const fs::path& file) { return fnd::readFile(file).value_or(""); }
std::string asText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST_F(FrameskinRenderTest, ThePhotoSitsInsideTheFrameAndTheRenderIsCached) {
    app::ViewController& c = controller();
    // Names the film at index 2 for the multi output, so the render has a film to switch to.
    defaults.setString(app::presetKey("multiPhotoFilmulatorName", "preset1"),
                       c.outputPresetFilmulatorTypesMatrix[2][0]);
    const img::Image photo = img::Image::filled(100, 80, kRed);
    const std::string film =
        c.outputPresetFilmulatorTypesMatrix[c.currentFilmulatorIndex][0];  // named before the switch
    const img::Image framed = c.renderFrameskin("", "test", "1", 10, photo, "none");
    // B = 10, square pieces, margins 10 %: CW = CH = TW = BH = 10, L = T = R = Bm = 1.
    EXPECT_EQ(framed.pixelWidth(), 10 - 1 + 100 - 1 + 10 - 1);
    // Across it is 9 + 99 + 9 = 117, down it is 9 + 79 + 9 = 97.
    EXPECT_EQ(framed.pixelHeight(), 10 - 1 + 80 - 1 + 10 - 1);
    EXPECT_EQ(framed.scale(), 1.0);
    EXPECT_TRUE(near(framed.pixel(3, 3), kBlue)) << "corner";
    EXPECT_TRUE(near(framed.pixel(60, 4), kBlue)) << "top bar";
    EXPECT_TRUE(near(framed.pixel(60, 50), kRed)) << "the photo inside";
    // The photo starts at 10 - 1 = 9 and the corner covers pixels 0 to 9, so 10, 10 is the first
    // one left free.
    EXPECT_TRUE(near(framed.pixel(10, 10), kRed)) << "the photo's first pixel under the frame's inner edge";
    EXPECT_EQ(c.currentFilmulatorIndex, 2) << "the multi output's film";

    // The file and its log line are only certain to be there after this wait.
    c.waitForFrameskinCacheWrite();
    EXPECT_TRUE(log.contains("could save image fpws"));
    const std::string name = "test_1_" + film + "_preview_10_100.0x80.0px.image";
    EXPECT_TRUE(fs::exists(documents() / "image_cache" / name));
    log.clear();
    // The cache name carries the film that was current when the render began. Left at 2, the index
    // would lead to another name and miss the file.
    c.currentFilmulatorIndex = 0;
    // Size, border and film match the first call, while the photo's colour and the mode differ.
    // Neither of those is part of the name, so the red picture is found.
    const img::Image again = c.renderFrameskin("", "test", "1", 10, img::Image::filled(100, 80, kGrey), "auto");
    EXPECT_TRUE(log.contains("getting image cache"));
    EXPECT_TRUE(near(again.pixel(60, 50), kRed)) << "the cached render, whatever the photo";
}

TEST_F(FrameskinRenderTest, WhatLeavesThePhotoUnchanged) {
    app::ViewController& c = controller();
    const img::Image photo = img::Image::filled(100, 80, kRed);
    struct Case {
        const char* frameskin;
        const char* mode;
    };
    // Either reason is enough alone: no frameskin under a valid mode, or a real frameskin under an
    // unknown mode.
    for (const Case& k : {Case{"none", "none"}, Case{"test", "sometimes"}}) {
        const img::Image out = c.renderFrameskin("", k.frameskin, "1", 10, photo, k.mode);
        EXPECT_EQ(out.bitmap(), photo.bitmap()) << k.frameskin << " " << k.mode;
    }
    EXPECT_FALSE(fs::exists(documents() / "image_cache")) << "no cache file";

    fs::remove(art / "bb.png");
    log.clear();
    const img::Image out = c.renderFrameskin("", "test", "1", 10, photo, "none");
    EXPECT_EQ(out.bitmap(), photo.bitmap()) << "a missing piece";
    std::size_t lines = 0;
    // Adds 1 for each line that names the piece, so a warning repeated in one render would fail
    // the check below.
    for (const std::string& line : log.lines()) lines += line.find("has no piece bb") != std::string::npos;
    EXPECT_EQ(lines, 1u);

    // A negative border size counts as 0: no frame around, the canvas one pixel short of the photo.
    fs::copy_file(art / "tb.png", art / "bb.png");
    // The missing piece had to be put back first, or the fallback would return the photo at 100 x
    // 80. With a border of 0 the margins vanish too: 0 + 100 + 0 - 1 = 99.
    const img::Image thin = c.renderFrameskin("", "test", "1", -50, photo, "none");
    EXPECT_EQ(thin.pixelWidth(), 99);
    EXPECT_EQ(thin.pixelHeight(), 79);
    EXPECT_TRUE(near(thin.pixel(0, 0), kRed));
    const std::string film = c.outputPresetFilmulatorTypesMatrix[0][0];
    c.waitForFrameskinCacheWrite();
    // The name holds the border after it was raised to 0, not the -50 passed in.
    EXPECT_TRUE(fs::exists(documents() / "image_cache" / ("test_1_" + film + "_preview_0_100.0x80.0px.image")));
}

TEST_F(FrameskinRenderTest, TheFramedPhotoIsEncodedOnceForItsCacheFilesAndItsBaseIsKnownAsReadBack) {
    app::ViewController& c = controller();
    const std::string film = c.outputPresetFilmulatorTypesMatrix[c.currentFilmulatorIndex][0];
    const img::Image framed = c.renderFrameskin("", "test", "1", 10, noise(100, 80, 3), "none");
    const std::string best = asText(*img::encodeJPEG(framed, 1.0));
    // The memo knows the framed picture as soon as the render returns, before the cache write has
    // been waited for.
    ASSERT_TRUE(c.encodings().holds(framed));
    c.waitForFrameskinCacheWrite();
    EXPECT_EQ(fileBytes(documents() / "image_cache" / ("test_1_" + film + "_preview_10_100.0x80.0px.image")), best);

    // The separate photo's save reads it back; the editor then caches it as its base.
    c.saveSeparatePhoto(framed);
    // The save must have left its read-back picture here, since the editor's base below is
    // expected to be that picture.
    ASSERT_TRUE(c.encodings().readBack(framed));
    c.wholeScreenEditorViewButton->setImage(framed);
    c.lastEditorCacheFileName = "261219-102030";
    log.clear();
    c.recalculateTransmodulatedImage(c.lastEditorCacheFileName);
    EXPECT_TRUE(log.contains("picture in memory 261219-102030.image")) << "the blend reads no file back";
    const fs::path base = documents() / "image_cache/261219-102030.image";
    EXPECT_EQ(fileBytes(base), best);
    // The stamp is taken from the file as it lies on disk now, so the memo's entry has to belong
    // to this very writing of it.
    const std::optional<img::Image> known = c.pictureMemo().decoded(base, *editor::fileStamp(base));
    ASSERT_TRUE(known) << "known decoded without reading the file";
    const std::optional<img::Image> decoded = img::decodeFile(base.string());
    ASSERT_TRUE(decoded);
    // These are two separate decodings, so their bytes are compared and not their bitmap pointers.
    EXPECT_EQ(known->bitmap()->rgba, decoded->bitmap()->rgba) << "the read-back picture is the file's decoding";
    EXPECT_EQ(known->orientation(), decoded->orientation());
    EXPECT_TRUE(fs::exists(documents() / "image_cache/multiImage.image"));

    // Another picture shown is encoded for itself.
    const img::Image other = noise(30, 20, 4);
    c.wholeScreenEditorViewButton->setImage(other);
    // With the old file gone, the bytes read below can only come from this second call.
    fs::remove(base);
    c.recalculateTransmodulatedImage(c.lastEditorCacheFileName);
    EXPECT_EQ(fileBytes(base), asText(*img::encodeJPEG(other, 1.0)));
}

}  // namespace
}  // namespace capturetest
