/*
 * Pins down the state of a newly made controller: its scalar defaults, colours, empty lists,
 * vocabulary tables and idle timers, and the fact that making it stores nothing and schedules
 * nothing. Each test gets its own fixture with a fresh temporary home and run loop, and the first
 * controller() call builds the controller. Files it is meant to find are therefore written before
 * that call.
 */
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/TableLookups.h"

namespace {

using apptest::AppTest;

using ControllerDefaults = AppTest;

TEST_F(ControllerDefaults, FreshControllerHasNoCameraAndTheFirstChoices) {
    app::ViewController& vc = controller();
    EXPECT_TRUE(vc.thereIsNoCamera);
    EXPECT_FALSE(vc.multiPhotoTakingStarted);
    EXPECT_EQ(vc.currentCameraPresetNumber, 0);
    EXPECT_EQ(vc.currentPresetName(), "preset1");
    EXPECT_EQ(vc.currentFilterPresetNumber, 0);
    EXPECT_EQ(vc.currentFilmulatorIndex, 0);
    EXPECT_EQ(vc.currentFrameskinSelectionNumber, 1);
    EXPECT_EQ(vc.variatorSliderValue, 1.0f);
    EXPECT_EQ(vc.skinName, "vordel");
    EXPECT_EQ(vc.activeReferenceOverlayGuideMode, "thirds");
    EXPECT_EQ(vc.currentFilterCollectionMode, "insaturators");
    EXPECT_TRUE(vc.horizontalGyroAlerted);
    EXPECT_TRUE(vc.activateSimulator);
    EXPECT_FALSE(vc.inputSaturatorBypass);
    EXPECT_FALSE(vc.photoCameraAuthorized);
    EXPECT_FALSE(vc.photoAlbumAccessAuthorized);
    // An empty optional says that no camera number is set, which a plain integer could not tell
    // from camera 0.
    EXPECT_FALSE(vc.currentPreviewCameraNumber.has_value());
    EXPECT_FALSE(vc.previousPreviewCameraNumber.has_value());
    EXPECT_FALSE(vc.previewCameraNumberBeforeCaptures.has_value());
    EXPECT_EQ(vc.lastShuffleInsaturatorName, "");
    EXPECT_EQ(vc.lastShuffleFilmulatorName, "");
    // This text has to be changed together with the controller's own version.
    EXPECT_EQ(vc.appVersion, "1.7.9");
}

TEST_F(ControllerDefaults, MetricsTimingAndEditorState) {
    app::ViewController& vc = controller();
    // The extra parentheses keep the macro from reading the comma inside the braces as an argument
    // separator.
    EXPECT_EQ(vc.screenSize, (cg::Size{0, 0}));
    EXPECT_EQ(vc.iPadFactor, 1.0);
    EXPECT_EQ(vc.menusButtonSize, 0.0);
    EXPECT_EQ(vc.alertTextSize, 40);
    EXPECT_EQ(vc.timingForCameraToPrepare, 0.5);
    EXPECT_EQ(vc.quiescentUITimerDuration, 3);
    EXPECT_EQ(vc.lastPictureTakenPreviewTimerDelay, 5);
    EXPECT_EQ(vc.gyroAngleTriggerPrecision, 1.0);
    EXPECT_EQ(vc.howManyEditorSubMenus, 3.0);
    EXPECT_FALSE(vc.dwarfedInterface);
    EXPECT_EQ(vc.cameraNumberForRealOrSimulator, 0);
    EXPECT_EQ(vc.screenBrightness, 0.0);
    EXPECT_EQ(vc.currentPreLuminosityValue, 0.0);
    EXPECT_EQ(vc.currentPreContrastValue, 0.0);
    EXPECT_EQ(vc.layer1FileName, "");
    EXPECT_EQ(vc.lastEditorCacheFileName, "");
    EXPECT_EQ(vc.layer1ButtonColor, cg::Color::black());
    EXPECT_EQ(vc.layer3ButtonColor, cg::Color::black());
    EXPECT_FALSE(vc.loadingFromLibrary);
    EXPECT_FALSE(vc.capturedImage.hasBitmap());
}

TEST_F(ControllerDefaults, ColoursAreThePlatformsNamedColours) {
    app::ViewController& vc = controller();
    // Pointers let one loop check the controller's own members without copying them. A failure
    // shows the colours but not which member differed.
    for (const cg::Color* blue : {&vc.activeCaptureButtonColor, &vc.inputDigestStrokeColor, &vc.inputDigestFillColor,
                                  &vc.outputDigestFillColor, &vc.presetTextBackgroundColor}) {
        EXPECT_EQ(*blue, cg::Color::blue());
    }
    for (const cg::Color* yellow :
         {&vc.selectedPreviewButtonColor, &vc.imageRatioBorderColor, &vc.inputDigestStrokeSelectedColor,
          &vc.outputDigestStrokeColor, &vc.outputDigestStrokeSelectedColor}) {
        EXPECT_EQ(*yellow, cg::Color::yellow());
    }
    EXPECT_EQ(vc.inactiveCaptureButtonColor, cg::Color::black());
}

TEST_F(ControllerDefaults, ListsStartEmptyAndTablesAreTheVocabulary) {
    app::ViewController& vc = controller();
    EXPECT_TRUE(vc.cameraType.empty());
    EXPECT_TRUE(vc.cameraCaptureState.empty());
    EXPECT_TRUE(vc.cameraFocusPoint.empty());
    EXPECT_TRUE(vc.cameraLensActivationOrder.empty());
    EXPECT_TRUE(vc.captureSequenceCameraNumbers.empty());
    EXPECT_TRUE(vc.capturedImageSequence.empty());
    EXPECT_TRUE(vc.capturedImageSequenceCaptureDate.empty());
    EXPECT_TRUE(vc.cameraOutputModesState.empty());
    EXPECT_TRUE(vc.currentOutputPresetSubMenuChoicesStrings.empty());
    EXPECT_TRUE(vc.outputPresetSeparateOutputRatioStrings.empty());
    EXPECT_TRUE(vc.outputPresetMultiOutputRatioStrings.empty());

    // The expected side is read from the vocabulary itself, so these checks hold no table contents
    // of their own; they fail when the controller starts from something other than these tables.
    const app::VocabularyTables& t = app::vocabularyTables();
    EXPECT_EQ(vc.insaturatorPresetNames, t.insaturatorPresetNames);
    EXPECT_EQ(vc.outputPresetFilmulatorTypesMatrix, t.outputPresetFilmulatorTypesMatrix);
    EXPECT_EQ(vc.cameraFrameskinMatrix, t.cameraFrameskinMatrix);
    EXPECT_EQ(vc.cameraTimerModesMatrix, t.cameraTimerModesMatrix);
    EXPECT_EQ(vc.cameraPresetNames, t.cameraPresetNames);
    EXPECT_EQ(vc.outputPresetSeparateOutputMinMaxAspectRatios, t.outputPresetSeparateOutputMinMaxAspectRatios);
    EXPECT_EQ(vc.editorMenusOrder, t.editorMenusOrder);
    EXPECT_EQ(vc.simulatorLensSeriesSide, t.simulatorLensSeriesSide);
    // Start-up makes the filmulator codes a copy of the states; a fresh controller has not.
    EXPECT_FALSE(app::containsSameStrings(vc.outputPresetFilmulatorCodes, vc.outputPresetFilmulatorStateStrings));
}

// A timer that was never started reports itself invalid, and invalidating it must leave it so,
// which lets callers cancel a timer without asking whether it ever ran.
TEST_F(ControllerDefaults, TimersAreInertAndInvalidatingThemIsHarmless) {
    app::ViewController& vc = controller();
    for (fnd::Timer* timer :
         {&vc.alertTimer, &vc.delayTimer, &vc.waitForPreferencesToLoadTimer, &vc.waitToShootTimer, &vc.triggerTimer,
          &vc.triggerCountdownTimer, &vc.submenuExpirationTimer, &vc.lastTouchedTimerForDwarf,
          &vc.bottomCollectionMenuTimer, &vc.lastPictureTakenPreviewTimer, &vc.gyroTimer, &vc.motionTimer}) {
        EXPECT_FALSE(timer->isValid());
        timer->invalidate();
        EXPECT_FALSE(timer->isValid());
    }
    // An empty queue shows that neither creation nor the invalidate calls left work on the loop.
    EXPECT_EQ(loop.pending(), 0u);
}

TEST_F(ControllerDefaults, CreationTouchesNeitherStoreNorFolders) {
    // Called only to have the controller built. TempHome makes just the home folder, so a
    // Documents folder found below could come only from the controller.
    controller();
    EXPECT_TRUE(defaults.keys().empty());
    EXPECT_FALSE(std::filesystem::exists(documents()));
    EXPECT_EQ(loop.pending(), 0u);
}

// The fixture creates no bundle folder, so the address must be absent rather than point at a file
// that is not there.
TEST_F(ControllerDefaults, WelcomePageAddressIsAbsentWithoutTheResource) {
    EXPECT_FALSE(controller().theInfoWebViewURL.has_value());
}

TEST_F(ControllerDefaults, WelcomePageAddressIsTheBundleFile) {
    // Written before the first controller() call, so the page is already in place whenever the new
    // controller looks for it.
    apptest::writeFile(bundle() / "html" / "00_welcome.html", "<html></html>");
    const std::optional<fnd::Url>& url = controller().theInfoWebViewURL;
    ASSERT_TRUE(url.has_value());
    EXPECT_TRUE(url->isFileUrl());
    EXPECT_EQ(url->path(), (bundle() / "html" / "00_welcome.html").string());
}

// Numbers count from 0 and names from 1, so 2 reads as "preset3". The values 3 and -1 lie just
// outside the range on either side and fall back to "preset1" instead of indexing past the names.
TEST_F(ControllerDefaults, AnUnknownPresetNumberReadsAsTheFirstPreset) {
    app::ViewController& vc = controller();
    vc.currentCameraPresetNumber = 2;
    EXPECT_EQ(vc.currentPresetName(), "preset3");
    vc.currentCameraPresetNumber = 3;
    EXPECT_EQ(vc.currentPresetName(), "preset1");
    vc.currentCameraPresetNumber = -1;
    EXPECT_EQ(vc.currentPresetName(), "preset1");
}

}  // namespace
