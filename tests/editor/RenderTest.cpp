// The re-render of the last capture: reading the raw folder back, the order
// of the steps, the cache and its failures.

#include <algorithm>

#include "tests/editor/EditorFixture.h"

namespace editortest {
namespace {

using capturetest::near;

// Follows one render from request to result: the delay, the crop and join, the cache file, then
// the picture in both the editor and the strip.
TEST_F(EditorTest, JoinsTheCroppedPhotosInCaptureOrderAndCachesUnderTheKeysName) {
    writeTwoPhotoCapture();
    app::ViewController& c = controller();
    // The key is taken before the request, from the same settings the render will read when it
    // runs.
    const std::string digest = editor::md5HexString(currentKeyText());

    c.scheduleLastPictureRender("modified", false);
    EXPECT_TRUE(c.editorProcessActivityIndicator->isAnimating());
    loop.runFor(0.05);
    EXPECT_EQ(c.editorRendersComputed, 0) << "the render waits 0.1 s";
    // Together with the 0.05 s above this makes 0.15 s, past the delay.
    loop.runFor(0.1);

    const img::Image picture = shown();
    // Each photo of 6 x 8 is cropped to 6 x 6, and two side by side make 12 x 6.
    ASSERT_EQ(picture.pixelWidth(), 12);
    ASSERT_EQ(picture.pixelHeight(), 6);
    // Column 1 lies in the left photo (0 to 5) and column 10 in the right one (6 to 11), both away
    // from the seam.
    EXPECT_TRUE(near(picture.pixel(1, 3), {220, 30, 30, 255})) << "the first photo on the left";
    EXPECT_TRUE(near(picture.pixel(10, 3), {30, 30, 220, 255}));
    EXPECT_EQ(c.lastEditorCacheFileName, digest);
    EXPECT_TRUE(fs::exists(cacheFile(digest)));
    EXPECT_FALSE(c.editorProcessActivityIndicator->isAnimating());
    EXPECT_EQ(c.lastPictureTakenPreviewButton->image(ui::ControlState::Normal).pixelWidth(), 12);
    EXPECT_TRUE(log.contains("could save image rlptt: " + digest));
}

TEST_F(EditorTest, CacheHitMissAndForcedRender) {
    writeTwoPhotoCapture();
    app::ViewController& c = controller();
    // Requests in quick succession run one after the other; the later one finds the earlier file.
    c.scheduleLastPictureRender("modified", false);
    // Both requests are made before the loop runs. The first computes and writes the file, the
    // second then finds it: one render and one hit.
    c.scheduleLastPictureRender("modified", false);
    loop.runFor(0.2);
    EXPECT_EQ(c.editorRendersComputed, 1);
    EXPECT_EQ(log.count("getting image cache"), 1u);

    // A switch off and on again names the same picture.
    c.switchEditorFilmulator();
    loop.runFor(0.2);
    EXPECT_EQ(c.editorRendersComputed, 2) << "a new setting is a miss";
    // This restores the first key, whose file is still there, so the hits go to 2 while the
    // renders stay at 2.
    c.switchEditorFilmulator();
    loop.runFor(0.2);
    EXPECT_EQ(c.editorRendersComputed, 2);
    EXPECT_EQ(log.count("getting image cache"), 2u);
    EXPECT_EQ(shown().pixelWidth(), 12);

    render(true);
    EXPECT_EQ(c.editorRendersComputed, 3) << "a forced render ignores the cache";
    EXPECT_TRUE(log.contains("could save image rlptt: " + c.lastEditorCacheFileName));
}

TEST_F(EditorTest, PreStepRunsUnlessBothValuesAreZero) {
    writeTwoPhotoCapture();
    app::ViewController& c = controller();
    struct Case {
        double luminosity, contrast;
        bool runs;
    };
    // One value other than zero is enough. The contrast of 1.0 is what its reset stores, so a
    // reset contrast still runs the step. Each pair also gives its own key, so no case is answered
    // from the cache of another.
    const Case cases[] = {{0.0, 0.0, false}, {0.1, 0.0, true}, {0.0, 1.0, true}};
    int brighter = 0;
    for (const Case& k : cases) {
        log.clear();
        c.currentPreLuminosityValue = k.luminosity, c.currentPreContrastValue = k.contrast;
        render();
        EXPECT_EQ(log.count("pre-adjusting 250314-093015"), k.runs ? 1u : 0u) << k.luminosity << " " << k.contrast;
        // The green of the red photo starts at 30 and has room to rise, whereas its red is already
        // at 220.
        if (k.luminosity > 0) brighter = shown().pixel(1, 3).g;
    }
    EXPECT_GT(brighter, 30 + 10) << "luminosity 0.1 lightens the picture";
}

TEST_F(EditorTest, TreatmentsRunInOrderAfterTheJoin) {
    writeTwoPhotoCapture();
    app::ViewController& c = controller();
    // Finds a row by its first column. The name must be in the table: for an unknown one the
    // result is the table's size, which is not a valid row.
    const auto row = [](const app::NameTable& t, const std::string& name) {
        return static_cast<int>(std::find_if(t.begin(), t.end(), [&](auto& r) { return r[0] == name; }) - t.begin());
    };
    struct Case {
        const char* insaturator;
        std::vector<std::string> steps;
    };
    // The recipes differ in where they run. "dolce" treats the joined picture once, after both
    // photos have been measured; "booty" treats each photo on its own, so its line follows each
    // "image sizes". The film and then the frameskin come last in both cases.
    const Case cases[] = {
        {"dolce",
         {"image sizes", "image sizes", "treating picture with insaturator dolce",
          "treating picture with filmulator KD T32", "framing picture with frameskin paula6"}},
        {"booty",
         {"image sizes", "treating photo with insaturator booty", "image sizes",
          "treating photo with insaturator booty", "treating picture with filmulator KD T32",
          "framing picture with frameskin paula6"}},
    };
    c.currentFilmulatorIndex = row(c.outputPresetFilmulatorTypesMatrix, "KD T32");
    c.currentFrameskinSelectionNumber = row(c.cameraFrameskinMatrix, "paula6");
    for (auto* b :
         {&c.currentPictureInsaturatorButton, &c.currentPictureFilmulatorButton, &c.currentPictureFrameskinButton})
        (*b)->setSelected(true);
    for (const Case& k : cases) {
        // Another recipe means another key, so the second case is rendered too and logs its steps
        // instead of being a cache hit.
        c.currentFilterPresetNumber = row(c.insaturatorPresetNames, k.insaturator);
        log.clear();
        render();
        std::vector<std::string> steps;
        // Keeps the lines of the three kinds of step in log order. A size line is cut to its
        // prefix so that the expected lists need not repeat the measurements.
        for (const std::string& line : log.lines())
            for (const char* step : {"image sizes", "treating ", "framing "})
                if (line.starts_with(step)) steps.push_back(line.starts_with("image sizes") ? "image sizes" : line);
        EXPECT_EQ(steps, k.steps) << k.insaturator;
        // The second case relies on this as well, since it expects the same film without choosing
        // it again.
        EXPECT_EQ(c.currentFilmulatorIndex, row(c.outputPresetFilmulatorTypesMatrix, "KD T32"))
            << "the film chosen in the editor survives the frameskin render";
    }
}

TEST_F(EditorTest, FailuresOfTheRawFolder) {
    app::ViewController& c = controller();
    const img::Image before = img::Image::filled(3, 3, {1, 2, 3, 255});

    // No capture yet: nothing to list, the editor shows no picture.
    c.wholeScreenEditorViewButton->setImage(before);
    render();
    EXPECT_FALSE(shown().hasBitmap());
    EXPECT_FALSE(c.editorProcessActivityIndicator->isAnimating());

    // A folder without raw photos keeps the picture shown.
    writeRawCapture({}, "#orientation#1#orientation#");
    // The picture is set again because the render without a capture has just removed it.
    c.wholeScreenEditorViewButton->setImage(before);
    render();
    EXPECT_EQ(shown().pixelWidth(), 3);
    EXPECT_FALSE(c.editorProcessActivityIndicator->isAnimating());
    // Neither failure counts as a computed render.
    EXPECT_EQ(c.editorRendersComputed, 0);
}

TEST_F(EditorTest, MissingTagsOrARatioOfZeroLeaveThePhotosUncropped) {
    struct Case {
        std::string marker, series;
        std::string logLine;
    };
    // The first marker has no ratio, the second a ratio of zero. The third has a usable ratio of
    // 1.0, which would crop to 6 x 6, but the series text lacks the orientation, so the height of
    // 8 shows that the crop was skipped.
    const Case cases[] = {
        {"#side#back#side#", "#orientation#1#orientation#",
         "no capture ratio for 250314-093015, the photo stays uncropped"},
        {"#whr#0#whr#", "#orientation#1#orientation#", "no capture ratio for 250314-093015, the photo stays uncropped"},
        {"#whr#1.0#whr#", "#variator#1.0#variator#", "no #orientation# in the series text, the photos stay uncropped"},
    };
    for (const Case& k : cases) {
        writeRawCapture({{"250314-093015", img::Image::filled(6, 8, {220, 30, 30, 255}), k.marker}}, k.series);
        log.clear();
        // The render must be forced: the key holds the folder and the settings but not the marker
        // or series texts, so the later cases would otherwise get the first one's cached picture.
        render(true);
        EXPECT_EQ(shown().pixelWidth(), 6) << k.marker;
        EXPECT_EQ(shown().pixelHeight(), 8) << k.marker;
        EXPECT_EQ(log.count(k.logLine), 1u) << k.marker;
    }
}

TEST_F(EditorTest, ShuffleKeyNamesThePreviousDraw) {
    writeTwoPhotoCapture();
    app::ViewController& c = controller();
    c.currentFilterPresetNumber = static_cast<int>(c.insaturatorPresetNames.size()) - 1;
    // Guards the assumption that the shuffle entry is the last row of the table.
    ASSERT_EQ(c.insaturatorPresetNames[c.currentFilterPresetNumber][0], "shuffle");
    c.currentPictureInsaturatorButton->setSelected(true);
    c.lastShuffleInsaturatorName = "nerve";
    // Must be computed before the render: the shuffle draws a new name while rendering, and a key
    // built afterwards could carry that one instead.
    const std::string keyed = editor::md5HexString(currentKeyText());
    render();
    EXPECT_EQ(c.lastEditorCacheFileName, keyed) << "the key carries the draw before this render";
    EXPECT_FALSE(c.lastShuffleInsaturatorName.empty());
}

TEST_F(EditorTest, ALibraryPictureIsTreatedAgainOnEachRefresh) {
    app::ViewController& c = controller();
    c.loadingFromLibrary = true;
    // For a library picture the strip's button holds the source, and no raw folder is needed.
    c.lastPictureTakenPreviewButton->setImage(img::Image::filled(4, 4, {100, 120, 140, 255}));
    c.refreshLastPictureTakenTreatmentModified();
    EXPECT_FALSE(c.editorProcessActivityIndicator->isAnimating()) << "no render is scheduled";
    // The loop has not run, so the treated picture was set within the call itself.
    EXPECT_EQ(shown().pixelWidth(), 4);
    EXPECT_EQ(c.editorRendersComputed, 0);
}

}  // namespace
}  // namespace editortest
