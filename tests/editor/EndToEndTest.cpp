// A trigger tap shoots three lenses of the virtual rig; then, through touches
// only, a recipe is chosen on the camera screen, the editor opened from the
// strip, the pre-luminosity raised and the recipe and the film switched on:
// the re-render is cached under its key's name and found there again.

#include <algorithm>

#include "tests/editor/EditorFixture.h"

namespace editortest {
namespace {

TEST_F(EditorTest, ACaptureReRenderedThroughTouchesIsCachedAndHitAgain) {
    app::ViewController& c = startWithCamera({capturetest::kUltraWide, capturetest::kWide, capturetest::kFront});
    for (const char* P : {"preset1", "preset2", "preset3"}) {
        defaults.setString(app::presetKey(app::keys::inputStates, P), "active,active,active,inactive");
        defaults.setString(app::presetKey(app::keys::outputStates, P), "on,on");
        for (int n = 0; n < 4; ++n) defaults.setInteger("cameraLensActivationOrder" + std::to_string(n) + "_" + P, n);
    }
    buildScreenWithEditor();
    c.loadAppPreferences();
    loop.runFor(0.3);

    tapNamed("cameraTriggerButton");
    runUntilIdle();
    const std::string folder = defaults.stringForKey(app::keys::lastPictureTakenFileFolderName).value_or("");
    ASSERT_FALSE(folder.empty());

    // The recipe: one tap on the filter button selects the first recipe of the quick rows.
    const int before = c.currentFilterPresetNumber;
    tapNamed("cameraFilterButton");
    const int recipe = c.currentFilterPresetNumber;
    ASSERT_NE(recipe, before);
    ASSERT_GT(recipe, 0);
    ASSERT_FALSE(c.inputSaturatorBypass);

    // The strip, revealed by the capture, opens the editor on its "VicaSettings" page.
    tapNamed("lastPictureTakenPreviewButton");
    ASSERT_EQ(c.wholeScreenEditorViewButton->alpha(), 1);
    ASSERT_TRUE(c.currentPictureInsaturatorButton->isSelected()) << "the editor copies the main switches";
    tapNamed("currentPictureInsaturatorButton");
    if (c.currentPictureFilmulatorButton->isSelected()) tapNamed("currentPictureFilmulatorButton");
    if (c.currentPictureFrameskinButton->isSelected()) tapNamed("currentPictureFrameskinButton");
    loop.runFor(0.2);
    const img::Image plain = shown();
    ASSERT_TRUE(plain.hasBitmap());
    EXPECT_EQ(plain.pixelHeight(), 64) << "three portrait photos joined side by side";

    swipeBar(ui::SwipeDirection::Right);
    loop.runFor(0.6);
    ASSERT_EQ(c.editorPageControl->currentPage(), 1);
    tapNamed("currentPictureUpLuminosityButton");
    loop.runFor(0.2);
    swipeBar(ui::SwipeDirection::Left);
    loop.runFor(0.6);
    ASSERT_EQ(c.editorPageControl->currentPage(), 2);
    tapNamed("currentPictureInsaturatorButton");
    tapNamed("currentPictureFilmulatorButton");
    loop.runFor(0.2);

    const img::Image treated = shown();
    ASSERT_EQ(treated.pixelWidth(), plain.pixelWidth());
    int changed = 0;
    for (int y = 0; y < treated.pixelHeight(); y += 4)
        for (int x = 0; x < treated.pixelWidth(); x += 4)
            changed += !capturetest::near(treated.pixel(x, y), plain.pixel(x, y));
    EXPECT_GT(changed, 0) << "the pre-luminosity, the recipe and the film changed the picture";

    const std::string digest = editor::md5HexString(
        editor::cacheKeyText({folder, c.insaturatorPresetNames[recipe][0], true,
                              c.outputPresetFilmulatorTypesMatrix[c.currentFilmulatorIndex][0], true,
                              c.cameraFrameskinMatrix[c.currentFrameskinSelectionNumber][0], false,
                              c.currentPictureVariatorSlider->value(), 0.1, c.currentPreContrastValue}));
    EXPECT_EQ(c.lastEditorCacheFileName, digest);
    EXPECT_TRUE(fs::exists(cacheFile(digest)));

    // A tap on the picture asks for the same render again: a cache hit.
    const int computed = c.editorRendersComputed;
    log.clear();
    touch().tap(ui::Point{195, 300});
    touch().settle();
    loop.runFor(0.2);
    EXPECT_TRUE(log.contains("refreshing pic"));
    EXPECT_EQ(c.editorRendersComputed, computed) << "the same request is a cache hit";
    EXPECT_TRUE(log.contains("getting image cache"));
    EXPECT_EQ(c.lastEditorCacheFileName, digest);

    tapNamed("currentPictureCloseButton");
    EXPECT_EQ(c.wholeScreenEditorViewButton->alpha(), 0);
}

}  // namespace
}  // namespace editortest
