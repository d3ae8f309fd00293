// What the editor keeps in memory between renders changes no result: the
// joined picture, the cache file, the layer blend and the picture shown are
// the same, byte for byte, as when everything is read and computed afresh.

#include <random>

#include "capture/ImageHelpers.h"
#include "editor/JoinedPhotos.h"
#include "editor/PictureMemo.h"
#include "tests/editor/EditorFixture.h"

namespace editortest {
namespace {

img::Image noise(int width, int height, unsigned seed, double scale = 1.0, std::uint8_t alpha = 255) {
    std::mt19937 random(seed);
    img::PixelBytes rgba(static_cast<std::size_t>(width) * height * 4, 0);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = i % 4 == 3 ? 255 : (i / 4 % 7 == 0 ? 255 : static_cast<std::uint8_t>(random()));
    rgba[3] = alpha;
    return img::Image::fromRGBA(width, height, std::move(rgba), scale);
}

img::Image drawnJoin(const std::vector<img::Image>& photos) {
    img::Image joined;
    for (const img::Image& photo : photos) {
        if (joined.pixelWidth() == 0) joined = photo;
        else if (std::optional<img::Image> both = capture::joinImagesSideBySide(joined, photo)) joined = *both;
    }
    return joined;
}

TEST(JoinedPhotosTest, RowsSideBySideAreWhatTheDrawnJoinGives) {
    const std::vector<std::vector<img::Image>> cases = {
        {noise(7, 9, 1), noise(5, 9, 2), noise(6, 9, 3)},   // the fast case
        {noise(7, 9, 1), noise(5, 9, 2, 1.0, 128)},         // a translucent pixel
        {noise(7, 9, 1), noise(5, 6, 2), noise(4, 12, 3)},  // heights differ
        {noise(8, 6, 1, 2.0), noise(4, 6, 2, 2.0)},         // scale 2
        {noise(7, 9, 1), noise(5, 9, 2).withOrientation(img::Orientation::Right)},
        {noise(3, 4, 1)},
        {},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const img::Image fast = editor::joinedSideBySide(cases[k]), drawn = drawnJoin(cases[k]);
        ASSERT_EQ(fast.hasBitmap(), drawn.hasBitmap()) << k;
        if (!drawn.hasBitmap()) continue;
        EXPECT_EQ(fast.bitmap()->width, drawn.bitmap()->width) << k;
        EXPECT_EQ(fast.bitmap()->rgba, drawn.bitmap()->rgba) << k;
        EXPECT_EQ(fast.scale(), drawn.scale()) << k;
        EXPECT_EQ(fast.orientation(), drawn.orientation()) << k;
    }
}

class RememberedTest : public EditorTest {
protected:
    void writeNoiseCapture() {
        writeRawCapture(
            {rawPhoto("250314-093015", noise(18, 24, 1), 0.75), rawPhoto("250314-093015_2", noise(18, 24, 2), 0.75),
             rawPhoto("250314-093015_3", noise(18, 24, 3), 0.75)},
            "#orientation#1#orientation#");
        app::ViewController& c = controller();
        c.currentPreLuminosityValue = 0.1;
        c.currentPictureFilmulatorButton->setSelected(true);
    }
    std::string bytes(const fs::path& file) { return fnd::readFile(file).value_or(""); }
    fs::path blendFile() { return documents() / "image_cache/multiImage.image"; }
    std::string cached() { return bytes(cacheFile(controller().lastEditorCacheFileName)); }
};

TEST_F(RememberedTest, RendersAndHitsGiveTheSameFilesAndPicturesAsWithoutMemory) {
    writeNoiseCapture();
    app::ViewController& c = controller();
    render();
    const std::string picture = cached(), blend = bytes(blendFile());
    ASSERT_FALSE(picture.empty());
    ASSERT_FALSE(blend.empty());

    // A hit shows the picture as read back from its file.
    render();
    ASSERT_TRUE(log.contains("getting image cache"));
    const img::Image remembered = shown();
    c.editorPictureMemo.reset();
    render();
    EXPECT_EQ(shown().bitmap()->rgba, remembered.bitmap()->rgba);
    EXPECT_EQ(bytes(blendFile()), blend);

    // A forced render without memory writes the same bytes again.
    c.editorPictureMemo.reset();
    render(true);
    EXPECT_EQ(cached(), picture);
    EXPECT_EQ(bytes(blendFile()), blend);
}

TEST_F(RememberedTest, AnUnchangedBlendIsKeptAndAKnownOneIsWrittenAgain) {
    writeNoiseCapture();
    app::ViewController& c = controller();
    render();
    const std::string filmOn = bytes(blendFile());
    const auto stamp = editor::fileStamp(blendFile());
    log.clear();
    render();
    EXPECT_TRUE(log.contains("the layer blend is unchanged"));
    EXPECT_EQ(editor::fileStamp(blendFile()), stamp) << "the blend file is not written again";

    c.switchEditorFilmulator();
    loop.runFor(0.2);
    const std::string filmOff = bytes(blendFile());
    EXPECT_NE(filmOff, filmOn);
    log.clear();
    c.switchEditorFilmulator();
    loop.runFor(0.2);
    EXPECT_TRUE(log.contains("getting image cache"));
    EXPECT_TRUE(log.contains("could save image cmliwin"));
    EXPECT_EQ(bytes(blendFile()), filmOn) << "the blend of that picture, from memory";

    // A stored layer changes the inputs: blended afresh, as without memory.
    c.switchEditorFilmulator();
    loop.runFor(0.2);
    longPress([&](ui::GestureRecognizer& press) { c.SetLayerPicture2WithSender(press); });
    c.switchEditorFilmulator();
    loop.runFor(0.2);
    ASSERT_TRUE(c.currentPictureLayer2Button->isSelected());
    const std::string layered = bytes(blendFile());
    EXPECT_NE(layered, filmOn);
    c.editorPictureMemo.reset();
    fs::remove(blendFile());
    c.recalculateTransmodulatedImage(c.lastEditorCacheFileName);
    EXPECT_EQ(bytes(blendFile()), layered);
}

TEST_F(RememberedTest, AFileWrittenAgainIsReadAgain) {
    writeNoiseCapture();
    app::ViewController& c = controller();
    render();
    const std::string before = cached();
    // Another photo under the same name: the forced render sees it.
    ASSERT_TRUE(c.saveImageToCache(noise(18, 24, 9), "250314-093015_2.image", kFolder));
    render(true);
    EXPECT_NE(cached(), before);
    const std::string after = cached();
    c.editorPictureMemo.reset();
    render(true);
    EXPECT_EQ(cached(), after);
}

TEST_F(RememberedTest, RequestsInQuickSuccessionComputeAKeyOnce) {
    writeNoiseCapture();
    app::ViewController& c = controller();
    // Each render reads the settings when it runs: three requests, with the
    // film switched off and on between them, all name the same picture.
    c.scheduleLastPictureRender("modified", false);
    loop.runFor(0.03);
    c.switchEditorFilmulator();
    loop.runFor(0.03);
    c.switchEditorFilmulator();
    EXPECT_EQ(c.editorRendersComputed, 0);
    loop.runFor(0.3);
    EXPECT_EQ(c.editorRendersComputed, 1);
    EXPECT_EQ(log.count("getting image cache"), 2u);
    EXPECT_FALSE(c.editorProcessActivityIndicator->isAnimating());
}

}  // namespace
}  // namespace editortest
