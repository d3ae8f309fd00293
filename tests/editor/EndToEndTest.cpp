// A trigger tap shoots three lenses of the virtual rig; the editor then
// re-renders the capture from its raw folder with a pre-luminosity, a recipe
// and a film, caches it under its key's name and finds it there again.

#include <algorithm>

#include "tests/editor/EditorFixture.h"

namespace editortest {
namespace {

TEST_F(EditorTest, ACaptureReRenderedWithPreLuminosityRecipeAndFilmIsCachedAndHitAgain) {
    app::ViewController& c = startWithCamera({capturetest::kUltraWide, capturetest::kWide, capturetest::kFront});
    c.loadAppPreferences();
    c.TriggerPhotoCapture();
    runUntilIdle();
    const std::string folder = defaults.stringForKey(app::keys::lastPictureTakenFileFolderName).value_or("");
    ASSERT_FALSE(folder.empty());

    c.revealLastPictureWholeScreen();
    c.currentPictureInsaturatorButton->setSelected(false);
    c.currentPictureFilmulatorButton->setSelected(false);
    c.currentPictureFrameskinButton->setSelected(false);
    c.refreshLastPictureTakenTreatmentModified();
    loop.runFor(0.2);
    const img::Image plain = shown();
    ASSERT_TRUE(plain.hasBitmap());
    EXPECT_EQ(plain.pixelHeight(), 64) << "three portrait photos joined side by side";

    c.IncreasePreLuminosityValue();
    loop.runFor(0.2);
    const auto& insaturators = c.insaturatorPresetNames;
    c.currentFilterPresetNumber = static_cast<int>(
        std::find_if(insaturators.begin(), insaturators.end(), [](auto& r) { return r[0] == "dolce"; }) -
        insaturators.begin());
    c.switchEditorInsaturator();
    loop.runFor(0.2);
    c.currentFilmulatorIndex = 0;
    c.switchEditorFilmulator();
    loop.runFor(0.2);

    const img::Image treated = shown();
    ASSERT_EQ(treated.pixelWidth(), plain.pixelWidth());
    int changed = 0;
    for (int y = 0; y < treated.pixelHeight(); y += 4)
        for (int x = 0; x < treated.pixelWidth(); x += 4)
            changed += !capturetest::near(treated.pixel(x, y), plain.pixel(x, y));
    EXPECT_GT(changed, 0) << "the pre-luminosity, the recipe and the film changed the picture";

    const std::string digest = editor::md5HexString(
        editor::cacheKeyText({folder, "dolce", true, c.outputPresetFilmulatorTypesMatrix[0][0], true,
                              c.cameraFrameskinMatrix[c.currentFrameskinSelectionNumber][0], false,
                              c.currentPictureVariatorSlider->value(), 0.1, c.currentPreContrastValue}));
    EXPECT_EQ(c.lastEditorCacheFileName, digest);
    EXPECT_TRUE(fs::exists(cacheFile(digest)));

    const int computed = c.editorRendersComputed;
    log.clear();
    c.refreshLastPictureTakenTreatmentModified();
    loop.runFor(0.2);
    EXPECT_EQ(c.editorRendersComputed, computed) << "the same request is a cache hit";
    EXPECT_TRUE(log.contains("getting image cache"));
    EXPECT_EQ(c.lastEditorCacheFileName, digest);
}

}  // namespace
}  // namespace editortest
