/*
 * Checks how loading the preferences fills a store: missing keys get defaults, present values
 * stay, and the controller's selections are then set from what is stored. Most tests prepare the
 * store or the controller's selections, call loadAppPreferences and compare the result, often with
 * the complete map built by firstStartStore. Which defaults a preset gets depends on whether it is
 * the current one, so several tests change the current number before loading. Each load also
 * starts a one-shot timer that applies the preset 0.2 s later, and the tests advance the loop by
 * hand to observe it.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/SettingsKeys.h"
#include "platform/foundation/Log.h"

namespace {

using apptest::AppTest;
using Value = fnd::UserDefaults::Value;
using Store = std::map<std::string, Value>;
using Lines = std::vector<std::string>;

// Builds the std::string first, so the variant holds its string alternative, the one that
// comparisons and get_if look for.
Value text(const char* s) { return Value(std::string(s)); }

// Every key a first load writes on an empty store with "preset1" current.
Store firstStartStore() {
    // Values are compared with their type: the current preset number is an integer 0, while
    // appVersion is the text "0", and swapping the two kinds would fail the comparison.
    Store store = {
        {"save_original_copy_preference", text("no")},
        {"lastPictureTakenFileFolderName", text("-")},
        {"currentCameraPresetNumber", Value(std::int64_t{0})},
        {"currentPreset", text("preset1")},
        {"appVersion", text("0")},
        {"swipe_down_trigger_preference", text("preview_cam")},
        {"auto_hide_inputs_preference", text("off")},
        {"currentUISkin_0", text("none")},
        {"inputButtonsVisible_preset1", text("visible")},
        {"outputButtonsVisible_preset1", text("visible")},
        {"inputStates_preset1", text("active,inactive,inactive,inactive,inactive,inactive")},
        {"outputStates_preset1", text("on,off,off,off,off,off")},
        {"cameraCaptureWidthHeightRatio_preset1", text("1.33,1.33,1.33,1.33,1.33,1.33")},
        {"separatePhotoFileFormat_preset1", text("jpg max")},
        {"multiPhotoFileFormat_preset1", text("jpg max")},
        {"separatePhotoFileRatio_preset1", text("=")},
        {"multiPhotoFileRatio_preset1", text("=")},
        {"multiPhotoBorder_preset1", text("skin")},
        {"separatePhotoBorder_preset1", text("skin")},
        {"separatePhotoFilmulatorName_preset1", text("no")},
        {"multiPhotoFilmulatorName_preset1", text("no")},
        {"separatePhotoFilmulatorState_preset1", text("off")},
        {"multiPhotoFilmulatorState_preset1", text("off")},
        {"frame_size_preference", text("5_%")},
        {"photo_size_preference", text("megapixel")},
        {"megapixel_photo_size_preference", text("24")},
        {"maximum_pixel_dimension_preference", text("3000")},
        {"minimum_pixel_dimension_preference", text("3000")},
    };
    // All three presets get skin and guide keys on the first load, but the button, state and ratio
    // keys above exist for the current preset only. The film and border defaults differ as well:
    // "no" and "skin" for the current preset, "KD T32" and "off" for the others.
    for (const char* preset : {"preset1", "preset2", "preset3"}) {
        const std::string p = preset;
        store["frameFilmSkin_" + p] = text("paula6");
        store["frameskinButtonStateForPreset_" + p] = text("off");
        store["referenceOverlayGuide_" + p] = text("3rd");
        if (p == "preset1") continue;  // its film and border keys come from the first table
        store["multiPhotoFilmulatorState_" + p] = text("off");
        store["multiPhotoFilmulatorName_" + p] = text("KD T32");
        store["separatePhotoFilmulatorState_" + p] = text("off");
        store["separatePhotoFilmulatorName_" + p] = text("KD T32");
        store["multiPhotoBorder_" + p] = text("off");
        store["separatePhotoBorder_" + p] = text("off");
        store["multiPhotoFileFormat_" + p] = text("jpg max");
        store["separatePhotoFileFormat_" + p] = text("jpg max");
    }
    return store;
}

using SettingsLoader = AppTest;

TEST_F(SettingsLoader, FirstStartWritesEveryDefault) {
    app::ViewController& vc = controller();
    fnd::LogCapture log;
    vc.loadAppPreferences();

    EXPECT_EQ(defaults.values(), firstStartStore());
    // The current preset's name is logged first, then one line per preset with the frameskin found
    // before its default is written, hence nil on an empty store.
    EXPECT_EQ(log.lines(), (Lines{"preset1", "setting loop preset1 - nil", "setting loop preset2 - nil",
                                  "setting loop preset3 - nil"}));
    // The stored film is "no", which matches no film row, so the selection falls to 0.
    EXPECT_EQ(vc.currentFilmulatorIndex, 0);
    EXPECT_EQ(vc.currentFrameskinSelectionNumber, 1);  // "paula6"
    EXPECT_TRUE(vc.waitForPreferencesToLoadTimer.isValid());
    // The timer must fire once per load; a repeating one would keep applying the preset.
    EXPECT_FALSE(vc.waitForPreferencesToLoadTimer.repeats());
}

TEST_F(SettingsLoader, SecondLoadKeepsTheStoreAndLogsTheStoredFrameskins) {
    app::ViewController& vc = controller();
    vc.loadAppPreferences();
    // The quotes inside the value show that the log escapes them, as in Optional("say \"hi\"").
    defaults.setString("frameFilmSkin_preset2", "say \"hi\"");
    // Taken after the change above, so equality below means that the second load wrote nothing at
    // all.
    Store before = defaults.values();

    fnd::LogCapture log;
    vc.loadAppPreferences();
    EXPECT_EQ(defaults.values(), before);
    EXPECT_EQ(log.lines(), (Lines{"preset1", "setting loop preset1 - Optional(\"paula6\")",
                                  "setting loop preset2 - Optional(\"say \\\"hi\\\"\")",
                                  "setting loop preset3 - Optional(\"paula6\")"}));
}

TEST_F(SettingsLoader, PresentValuesStayWhateverTheyAre) {
    // An empty text is a stored value too and must not be replaced by "preview_cam".
    defaults.setString("swipe_down_trigger_preference", "");
    defaults.setString("multiPhotoBorder_preset1", "off");
    defaults.setInteger("appVersion", 7);  // an integer reads as text, so it counts as present
    controller().loadAppPreferences();
    EXPECT_EQ(defaults.stringForKey("swipe_down_trigger_preference"), "");
    EXPECT_EQ(defaults.stringForKey("multiPhotoBorder_preset1"), "off");
    // The value must still be an integer, not rewritten as the text "7".
    EXPECT_EQ(defaults.objectForKey("appVersion"), Value(std::int64_t{7}));
}

// Fills the store with everything but one key. Equality with the full map then shows both that the
// gap was closed and that no other key was changed or added.
TEST_F(SettingsLoader, OnlyTheMissingGlobalKeyIsWritten) {
    Store store = firstStartStore();
    store.erase("swipe_down_trigger_preference");
    for (const auto& [key, value] : store) {
        // Each value is written back with the setter for its type. The else branch relies on this
        // map holding only texts and 64-bit integers, since std::get throws on another
        // alternative.
        if (auto* s = std::get_if<std::string>(&value)) defaults.setString(key, *s);
        else defaults.setInteger(key, std::get<std::int64_t>(value));
    }
    controller().loadAppPreferences();
    EXPECT_EQ(defaults.values(), firstStartStore());
}

TEST_F(SettingsLoader, FirstSwitchToTheSecondPresetFillsItsOwnKeys) {
    app::ViewController& vc = controller();
    vc.loadAppPreferences();
    // Preset numbers count from 0, so 1 makes "preset2" current. This load finds the keys the
    // first one gave to every preset and has to add those that only a current preset receives.
    vc.currentCameraPresetNumber = 1;
    fnd::LogCapture log;
    vc.loadAppPreferences();

    EXPECT_EQ(log.lines().front(), "preset2");
    EXPECT_EQ(defaults.stringForKey("inputButtonsVisible_preset2"), "visible");
    // The skin key carries the number, not the name, so the second preset is _1 here and _preset2
    // in the other keys.
    EXPECT_EQ(defaults.stringForKey("currentUISkin_1"), "none");
    EXPECT_EQ(defaults.stringForKey("outputStates_preset2"), "on,off,off,off,off,off");
    EXPECT_EQ(defaults.stringForKey("separatePhotoFileRatio_preset2"), "=");
    // Keys the first start gave it stay as they were.
    EXPECT_EQ(defaults.stringForKey("multiPhotoBorder_preset2"), "off");
    // As the current preset it would be given "skin" on an empty store. The "off" from the first
    // start is already present and wins.
    EXPECT_EQ(defaults.stringForKey("separatePhotoBorder_preset2"), "off");
    EXPECT_EQ(defaults.stringForKey("multiPhotoFilmulatorName_preset2"), "KD T32");
    EXPECT_EQ(defaults.stringForKey("separatePhotoFilmulatorName_preset2"), "KD T32");
    // "preset3" was never current.
    EXPECT_FALSE(defaults.hasKey("inputButtonsVisible_preset3"));
    EXPECT_FALSE(defaults.hasKey("currentUISkin_2"));
    // The film code of row 0 makes a film selection at last.
    EXPECT_EQ(vc.currentFilmulatorIndex, 0);
}

// The defaults for presets that are not current come from the controller's selections at the time
// of the load, so both selections are moved away from their usual rows first.
TEST_F(SettingsLoader, FirstLoadOnTheThirdPresetUsesTheCurrentSelections) {
    app::ViewController& vc = controller();
    vc.currentCameraPresetNumber = 2;
    vc.currentFilmulatorIndex = 16;                      // "QQ berg"
    vc.activeReferenceOverlayGuideModeCurrentIndex = 3;  // "x"
    vc.loadAppPreferences();
    EXPECT_EQ(defaults.stringForKey("currentUISkin_2"), "none");
    // This default is the fixed text "preset1", not the name of the preset that is current.
    EXPECT_EQ(defaults.stringForKey("currentPreset"), "preset1");
    EXPECT_EQ(defaults.stringForKey("multiPhotoBorder_preset3"), "skin");
    // Here preset 1 is one of the others and gets "off", while the current preset 3 gets "skin":
    // the split follows the current number, not the position in the list.
    EXPECT_EQ(defaults.stringForKey("multiPhotoBorder_preset1"), "off");
    // The film of row 16 goes to presets 1 and 2. Preset 3 gets "no", and after the load the
    // selection is set from that.
    EXPECT_EQ(defaults.stringForKey("multiPhotoFilmulatorName_preset1"), "QQ berg");
    EXPECT_EQ(defaults.stringForKey("separatePhotoFilmulatorName_preset2"), "QQ berg");
    EXPECT_EQ(defaults.stringForKey("multiPhotoFilmulatorName_preset3"), "no");
    EXPECT_EQ(defaults.stringForKey("referenceOverlayGuide_preset1"), "x");
    EXPECT_EQ(vc.currentFilmulatorIndex, 0);  // "no" names no film
}

// The second preset is current and stores "whix", yet the selection is row 7, the "kaddo" of the
// first preset.
TEST_F(SettingsLoader, FrameskinSelectionFollowsTheFirstPreset) {
    defaults.setString("frameFilmSkin_preset1", "kaddo");
    defaults.setString("frameFilmSkin_preset2", "whix");
    app::ViewController& vc = controller();
    vc.currentCameraPresetNumber = 1;
    vc.loadAppPreferences();
    EXPECT_EQ(vc.currentFrameskinSelectionNumber, 7);
}

TEST_F(SettingsLoader, UnknownFrameskinSelectsTheFirstAfterNone) {
    for (const char* stored : {"no such skin", "", "Kaddo"}) {
        defaults.setString("frameFilmSkin_preset1", stored);
        app::ViewController& vc = controller();
        // Starts from a row that is neither 0 nor 1, so the 1 below must come from the load and
        // cannot be a leftover.
        vc.currentFrameskinSelectionNumber = 12;
        vc.loadAppPreferences();
        EXPECT_EQ(vc.currentFrameskinSelectionNumber, 1) << stored;
    }
    // "none" is a known name with row 0 of its own, so the fallback to row 1 does not apply to it.
    // "Kaddo" above did fall back, because names are matched by case.
    defaults.setString("frameFilmSkin_preset1", "none");
    controller().loadAppPreferences();
    EXPECT_EQ(controller().currentFrameskinSelectionNumber, 0);
}

TEST_F(SettingsLoader, FilmulatorSelectionFollowsTheCurrentPresetsMultiFilm) {
    defaults.setString("multiPhotoFilmulatorName_preset1", "RD Papire");
    defaults.setString("multiPhotoFilmulatorName_preset2", "shuffle");
    app::ViewController& vc = controller();
    vc.loadAppPreferences();
    EXPECT_EQ(vc.currentFilmulatorIndex, 18);
    // Unlike the frameskin, the film follows the current preset: row 18 for the first, and row 20
    // once the second is current.
    vc.currentCameraPresetNumber = 1;
    vc.loadAppPreferences();
    EXPECT_EQ(vc.currentFilmulatorIndex, 20);
    // The lower-case name matches no row, so the selection drops from 20 to 0 rather than staying
    // where it was.
    defaults.setString("multiPhotoFilmulatorName_preset2", "rd papire");
    vc.loadAppPreferences();
    EXPECT_EQ(vc.currentFilmulatorIndex, 0);
}

TEST_F(SettingsLoader, SelectionsOutsideTheirTablesDoNotReadPastThem) {
    app::ViewController& vc = controller();
    // One index lies past the end and the other below zero. The defaults written from them use "KD
    // T32" and "3rd", checked on the second preset because the current one does not take its film
    // default from the selection.
    vc.currentFilmulatorIndex = 99;
    vc.activeReferenceOverlayGuideModeCurrentIndex = -4;
    vc.loadAppPreferences();
    EXPECT_EQ(defaults.stringForKey("multiPhotoFilmulatorName_preset2"), "KD T32");
    EXPECT_EQ(defaults.stringForKey("referenceOverlayGuide_preset2"), "3rd");
}

// The loads at 0 and 0.1 s have separate deadlines at 0.2 and 0.3 s. The loop is stopped just
// before and at or just after each one, so a run that comes early, is merged or is dropped changes
// the count.
TEST_F(SettingsLoader, PresetApplicationRunsOnceFor0Point2SecondsAfterEachLoad) {
    app::ViewController& vc = controller();
    vc.loadAppPreferences();
    loop.runUntil(0.1);
    EXPECT_EQ(vc.presetApplicationRuns, 0);
    vc.loadAppPreferences();  // does not cancel the first run

    loop.runUntil(0.199);
    EXPECT_EQ(vc.presetApplicationRuns, 0);
    loop.runUntil(0.2);
    EXPECT_EQ(vc.presetApplicationRuns, 1);
    // The member now refers to the timer of the second load. Replacing it did not stop the first
    // timer, whose run has just been counted.
    EXPECT_TRUE(vc.waitForPreferencesToLoadTimer.isValid());  // the second timer
    loop.runUntil(0.299);
    EXPECT_EQ(vc.presetApplicationRuns, 1);
    loop.runUntil(0.3 + 1e-9);  // 0.1 + 0.2 lies a rounding step past 0.3
    EXPECT_EQ(vc.presetApplicationRuns, 2);
    EXPECT_FALSE(vc.waitForPreferencesToLoadTimer.isValid());
    // Ten more seconds without another run show that neither timer repeats.
    loop.runFor(10);
    EXPECT_EQ(vc.presetApplicationRuns, 2);
}

TEST_F(SettingsLoader, APendingRunOfAControllerThatIsGoneDoesNothing) {
    {
        app::ViewController shortLived(app::AppEnvironment{defaults, loop, documents(), bundle()});
        shortLived.loadAppPreferences();
    }
    // The timer outlives its controller and stays in the loop, so its callback must notice that
    // the controller is gone before touching it.
    EXPECT_EQ(loop.pending(), 1u);
    loop.runFor(1);  // must not reach the destroyed controller
    EXPECT_EQ(loop.pending(), 0u);
}

TEST_F(SettingsLoader, TheLoadedStoreReachesItsFile) {
    controller().loadAppPreferences();
    // Writes the store out before a second object reads the same file. Equality then covers the
    // saved form, including which values are integers and which are texts.
    defaults.synchronize();
    fnd::UserDefaults reread(home.path() / "settings.json");
    EXPECT_EQ(reread.values(), firstStartStore());
}

// These texts are the names under which settings are already stored, so a change in how a key is
// built would make existing values look missing and bring the defaults back.
TEST(SettingsKeys, KeysAreBuiltOneWay) {
    EXPECT_EQ(app::presetKey(app::keys::inputStates, "preset2"), "inputStates_preset2");
    EXPECT_EQ(app::presetNumberKey(app::keys::insaturator, 0), "insaturator_0");
    EXPECT_EQ(app::presetNumberKey(app::keys::currentUISkin, 2), "currentUISkin_2");
    EXPECT_EQ(app::outputPresetKey("multi", app::keys::photoBorder, "preset1"), "multiPhotoBorder_preset1");
    EXPECT_EQ(app::outputPresetKey("separate", app::keys::photoFilmulatorName, "preset3"),
              "separatePhotoFilmulatorName_preset3");
    // The visibility key joins its name and the preset without an underscore, unlike the other
    // preset keys checked here.
    EXPECT_EQ(app::referenceOverlayGuideVisibilityKey("preset1"), "referenceOverlayGuideVisibilitypreset1");
    // The lens number sits directly after the name, with only the preset set off by an underscore.
    EXPECT_EQ(app::cameraLensActivationOrderKey(3, "preset2"), "cameraLensActivationOrder3_preset2");
}

}  // namespace
