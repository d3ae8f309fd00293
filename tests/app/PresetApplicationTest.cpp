// The preset application on stored values, sound and damaged.

#include "AppFixture.h"
#include "app/PresetRules.h"
#include "platform/foundation/Log.h"

namespace apptest {
namespace {

// The reading helpers answer damaged or absent input with a usable value of the requested size or
// range, so their callers need no error path.
TEST(PresetRules, DamagedListsReadAsDefaults) {
    // Two entries are stored and four are asked for: the stored ones keep their places and the
    // last two slots read 1.33.
    const app::StoredList two = app::splitStoredList(std::string("1.33,1.5"));
    EXPECT_EQ(app::lensRatioTexts(two, 4), (std::vector<std::string>{"1.33", "1.5", "1.33", "1.33"}));
    EXPECT_EQ(app::lensRatioTexts(std::nullopt, 2), (std::vector<std::string>{"1.33", "1.33"}));
    EXPECT_EQ(app::lensRatioTexts(two, 9).size(), 9u) << "past the fallback's seven entries";
    // Splitting an empty text gives one empty entry rather than none. The slot therefore counts as
    // present and keeps its empty text instead of taking 1.33.
    EXPECT_EQ(app::lensRatioTexts(app::splitStoredList(std::string("")), 1), (std::vector<std::string>{""}));

    using States = std::vector<std::optional<std::string>>;
    const app::StoredList one = app::splitStoredList(std::string("active"));
    // The filler completes a list that is too short. An absent list is a different case: its slots
    // stay empty and the filler is not used.
    EXPECT_EQ(app::entriesPerSlot(one, 3, "inactive"), (States{"active", "inactive", "inactive"}));
    EXPECT_EQ(app::entriesPerSlot(std::nullopt, 2, "off"), (States{std::nullopt, std::nullopt}));

    // The whole text must be a finite number. "1.5x" is not cut down to 1.5 but reads as 0.0,
    // while a negative number passes unchanged.
    const struct {
        const char* text;
        double value;
    } ratios[] = {{"1.5", 1.5}, {"abc", 0.0}, {"", 0.0}, {"1.5x", 0.0}, {"nan", 0.0}, {"-2", -2.0}};
    for (const auto& r : ratios) EXPECT_EQ(app::ratioValue(r.text), r.value) << r.text;

    const app::StringList guides = {"thirds", "golden"};
    EXPECT_EQ(app::indexOrFirst(guides, std::string("golden")), 1);
    EXPECT_EQ(app::indexOrFirst(guides, std::string("unknown")), 0);
    EXPECT_EQ(app::indexOrFirst(guides, std::nullopt), 0);
    // With four lenses the valid numbers are 0 to 3, so 4 is the first one refused. The last value
    // does not fit in 32 bits and must also give lens 0.
    for (const auto& [number, expected] : {std::pair{2LL, 2}, {4LL, 0}, {-1LL, 0}, {1LL << 40, 0}})
        EXPECT_EQ(app::lensNumberOrFirst(number, 4), expected);
    const std::vector<app::AspectRatioRange> rows = {{"=", 0, 0}, {"1:1", 1, 1}};
    EXPECT_EQ(app::ratioRowOrCurrent(rows, std::string("1:1"), 0), 1);
    // Unlike indexOrFirst, which falls back to 0, this lookup returns the number passed as its
    // last argument when no row matches.
    EXPECT_EQ(app::ratioRowOrCurrent(rows, std::string("9:1"), 1), 1) << "no row keeps the earlier number";
}

class PresetApplication : public AppTest {
protected:
    // The count and the two per-lens lists have to change together, since they describe the same
    // lenses. No buttons are created here; a test that looks at buttons adds its own.
    app::ViewController& withLenses(int count) {
        app::ViewController& vc = controller();
        vc.cameraNumberForRealOrSimulator = count;
        vc.cameraSide.assign(count, "back");
        vc.cameraType.assign(count, "wide");
        return vc;
    }
};

// Pins the full sequence of service calls in one preset application, so a step that is moved,
// dropped or repeated shows up as a difference in the list.
TEST_F(PresetApplication, CallOrder) {
    app::ViewController& vc = withLenses(4);
    // Both columns stored hidden: both are hidden and both digests refreshed.
    defaults.setString("inputButtonsVisible_preset1", "hidden");
    defaults.setString("outputButtonsVisible_preset1", "hidden");
    vc.loadAppPreferences();
    std::vector<std::string> calls;
    // The observer is attached after the load, so only calls made from here on are recorded. The
    // application itself is still waiting on its 0.2 s timer, which the 0.25 s run below passes.
    vc.serviceCallObserver = [&](std::string_view name) { calls.emplace_back(name); };
    loop.runFor(0.25);
    const std::vector<std::string> expected = {"refreshOutputButtonTitles",
                                               "HideInputs",
                                               "HideOutputs",
                                               "updateViewfinderRatioGuides",
                                               "selectPreviewCamera",
                                               "refreshOutputDigest",
                                               "refreshInputDigest",
                                               "applyInsaturatorPreset",
                                               "refreshInsaturatorBypassButton",
                                               "refreshFilmulatorButtonState",
                                               "refreshFrameskinButtons",
                                               "refreshVariatorSliderColors",
                                               "checkPhotoLibraryAuthorization",
                                               "applyViCaSkin",
                                               "removeAllCachedFiles",
                                               "fetchOrCreatePhotoAlbum",
                                               "fetchOrCreatePhotoAlbum",
                                               "fetchOrCreatePhotoAlbum",
                                               "fetchOrCreatePhotoAlbum",
                                               "MoveEditorToolsToNumber"};
    EXPECT_EQ(calls, expected);
    using States = std::vector<std::optional<std::string>>;
    // The load stores six entries per list, but the applied lists are as long as what they
    // describe: four lenses here, and two output kinds in the last check.
    EXPECT_EQ(vc.cameraCaptureState, (States{"active", "inactive", "inactive", "inactive"}));
    EXPECT_EQ(vc.cameraCaptureWidthHeightRatio, (std::vector<double>{1.33, 1.33, 1.33, 1.33}));
    EXPECT_EQ(vc.cameraOutputModesState, (States{"on", "off"}));
}

// Each row damages one stored value and checks the one field that is read from it, on a fresh
// controller with three lenses.
TEST_F(PresetApplication, DamagedStoreTable) {
    struct Case {
        const char* key;
        const char* value;
        std::function<void(const app::ViewController&)> check;
    };
    using States = std::vector<std::optional<std::string>>;
    const Case cases[] = {
        {"inputStates_preset1", "active",
         [](const auto& vc) {
             // The stored list covers lens 0 only, so lenses 1 and 2 are filled with "inactive".
             EXPECT_EQ(vc.cameraCaptureState, (States{"active", "inactive", "inactive"}));
         }},
        {"outputStates_preset1", "on",
         [](const auto& vc) {
             EXPECT_EQ(vc.cameraOutputModesState, (States{"on", "off"}));
         }},
        {"cameraCaptureWidthHeightRatio_preset1", "1.33,1.5",
         [](const auto& vc) {
             // A missing third entry reads as the default 1.33.
             EXPECT_EQ(vc.cameraCaptureWidthHeightRatio, (std::vector<double>{1.33, 1.5, 1.33}));
         }},
        {"cameraCaptureWidthHeightRatio_preset1", "wide,1.5,",
         [](const auto& vc) {
             // The trailing comma makes a third, empty entry. It is present, so it reads as 0.0
             // like "wide" does, and not as the 1.33 that a missing entry gets.
             EXPECT_EQ(vc.cameraCaptureWidthHeightRatio, (std::vector<double>{0.0, 1.5, 0.0}));
         }},
        {"referenceOverlayGuide_preset1", "no such guide",
         [](const auto& vc) { EXPECT_EQ(vc.activeReferenceOverlayGuideModeCurrentIndex, 0); }},
        {"separatePhotoFileRatio_preset1", "9:1",
         [](const auto& vc) { EXPECT_EQ(vc.currentPresetSeparateOutputRatioNumber, 0); }},
    };
    for (const Case& c : cases) {
        app::ViewController vc(app::AppEnvironment{defaults, loop, documents(), bundle()});
        vc.cameraNumberForRealOrSimulator = 3;
        vc.loadAppPreferences();
        // The damaged value replaces the default after the load and before the timer fires, so the
        // application is the first step to meet it.
        defaults.setString(c.key, c.value);
        loop.runFor(0.25);
        EXPECT_EQ(vc.presetApplicationRuns, 1) << c.key;
        c.check(vc);
        // The store is shared by all rows. With the key gone, the next load writes its default
        // again and the damage does not leak into the next case.
        defaults.removeObjectForKey(c.key);
    }
    // Numbers outside their tables never reach past them.
    app::ViewController& vc = withLenses(2);
    defaults.setInteger("activeViewfinderSourceNumber_preset1", 9);
    defaults.setInteger("insaturator_0", 999);
    defaults.setString("cameraLensActivationOrder1_preset1", "x");
    // Called directly, without a load or a timer. The first two numbers are only required to let
    // the run finish; the activation order is checked, and lens 1 with the text "x" ends at 0 like
    // lens 0, for which this test stores nothing.
    vc.DoThingsOnceAppPreferencesAreLoaded();
    EXPECT_EQ(vc.cameraLensActivationOrder, (std::vector<int>{0, 0}));
}

// The key holds both the lens number and the preset name, and the preset number counts from 0, so
// number 1 reads the "preset2" keys. The 1 stored for lens 0 under "preset1" must stay out of the
// first result and appear once number 0 is applied.
TEST_F(PresetApplication, ActivationOrderOfTheAppliedPreset) {
    app::ViewController& vc = withLenses(2);
    vc.currentCameraPresetNumber = 1;
    defaults.setInteger("cameraLensActivationOrder1_preset2", 0);
    defaults.setInteger("cameraLensActivationOrder0_preset1", 1);
    vc.DoThingsOnceAppPreferencesAreLoaded();
    EXPECT_EQ(vc.cameraLensActivationOrder, (std::vector<int>{0, 0}));
    vc.currentCameraPresetNumber = 0;
    vc.DoThingsOnceAppPreferencesAreLoaded();
    EXPECT_EQ(vc.cameraLensActivationOrder, (std::vector<int>{1, 0}));
}

TEST_F(PresetApplication, LensAndOutputButtons) {
    app::ViewController& vc = withLenses(3);
    vc.cameraSide = {"front", "front", "back"};
    // One button and one badge per lens, at the same index as in cameraSide, because the checks
    // below pair them by index.
    for (int i = 0; i < 3; ++i) {
        vc.cameraLensActivationButton.push_back(std::make_shared<ui::Button>());
        vc.inputSwitchButtonOrderNumberTextView.push_back(std::make_shared<ui::TextView>());
    }
    vc.cameraOutputFormatButton = {std::make_shared<ui::Button>()};  // fewer buttons than output kinds
    vc.thereIsNoCamera = false;
    // Lens 1 is the inactive one and also has the unreadable ratio, so its button is expected to
    // be dimmed and to show 0.0.
    defaults.setString("inputStates_preset1", "active,inactive,active");
    defaults.setString("cameraCaptureWidthHeightRatio_preset1", "1.0,abc,1.5");
    defaults.setInteger("cameraLensActivationOrder2_preset1", 0);
    defaults.setString("frameskinButtonStateForPreset_preset1", "on");
    defaults.setString("outputStates_preset1", "on");
    vc.DoThingsOnceAppPreferencesAreLoaded();
    // Front lenses are orange, at 0.7 when active and 0.2 when inactive. The active back lens
    // takes the controller's own colour at 0.5.
    const cg::Color colours[] = {cg::Color::orange().withAlpha(0.7), cg::Color::orange().withAlpha(0.2),
                                 vc.activeCaptureButtonColor.withAlpha(0.5)};
    const char* titles[] = {"1.0\n", "0.0\n", "1.5\n"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(vc.cameraLensActivationButton[i]->backgroundColor(), colours[i]) << i;
        const auto title = vc.cameraLensActivationButton[i]->attributedTitle(ui::ControlState::Normal);
        ASSERT_TRUE(title) << i;
        // A search with rfind from position 0 can match only at the start, so this is a prefix
        // test: the ratio must be the first line, and what follows it is left open.
        EXPECT_EQ(title->string().rfind(titles[i], 0), 0u) << title->string();
    }
    EXPECT_EQ(vc.inputSwitchButtonOrderNumberTextView[2]->text(), "1") << "the badge counts from 1";
    EXPECT_EQ(vc.cameraOutputFormatButton[0]->backgroundColor(), vc.activeCaptureButtonColor.withAlpha(0.5));
    EXPECT_TRUE(vc.frameskinButton->isSelected());
    EXPECT_EQ(vc.referenceOverlayGuideView->alpha(), 0.0) << "no visibility stored: transparent at once";
}

TEST_F(PresetApplication, RawCapturesAreEmptiedOnEveryRun) {
    app::ViewController& vc = withLenses(1);
    writeFile(documents() / "image_cache/raw_captures/123/a.txt", "x");
    vc.DoThingsOnceAppPreferencesAreLoaded();
    // The nested folder has to go along with its file, while raw_captures itself is expected to
    // remain as an empty folder.
    EXPECT_TRUE(fs::is_empty(documents() / "image_cache/raw_captures"));
    fnd::LogCapture log;
    // The second run starts from an already emptied folder and must still get as far as its log
    // line.
    vc.DoThingsOnceAppPreferencesAreLoaded();
    EXPECT_TRUE(log.contains("rr 1.33 1.33"));
}

}  // namespace
}  // namespace apptest
