// Start-up on both roads, on the virtual clock.

#include "AppFixture.h"
#include "app/PickerGeometry.h"
#include "platform/camera/CaptureBackend.h"
#include "platform/camera/VirtualRig.h"
#include "platform/device/Device.h"
#include "platform/foundation/Log.h"

namespace apptest {
namespace {

// Fixture for whole start-ups: start() builds the controller, records the name of each reported
// service call in calls, and runs viewDidLoad. Tests that need another idiom or frame use
// controller() directly and leave calls empty.
class StartUpTest : public AppTest {
protected:
    // The idiom and the capture backend are global state, so they are put back here, where it also
    // happens after a failed assertion. Otherwise the Pad idiom set by TabletFactor would carry
    // over into later tests.
    ~StartUpTest() override {
        dev::Device::current().setUserInterfaceIdiom(dev::UserInterfaceIdiom::Phone);
        av::setCaptureBackend(nullptr);
    }
    // The four-lens virtual rig, or a machine without a camera.
    app::ViewController& start(bool camera) {
        av::RigConfiguration rig = av::RigConfiguration::standard(home.path() / "stills", {64, 48});
        // A rig with no lenses stands for the machine without a camera: discovery still runs but
        // finds nothing.
        if (!camera) rig.lenses.clear();
        services.camera = std::make_shared<av::VirtualRig>(rig);
        app::ViewController& vc = controller();
        vc.view->setFrame({0, 0, 390, 844});
        // Set before viewDidLoad, since calls made during loading are what the tests compare.
        vc.serviceCallObserver = [this](std::string_view name) { calls.emplace_back(name); };
        vc.viewDidLoad();
        return vc;
    }
    std::vector<std::string> calls;
};

TEST(PickerGeometry, PhoneAndTablet) {
    // The width is divided by 4 at factor 1 and by 6 at factor 2: 390 / 4 = 97.5.
    EXPECT_DOUBLE_EQ(app::menusButtonSizeFor(390, 1), 97.5);
    EXPECT_DOUBLE_EQ(app::menusButtonSizeFor(1024, 2), 1024.0 / 6);
    // The side margin is 18 times the factor, so the width is 390 - 2 * 18 = 354, and on the
    // tablet 1024 - 2 * 36 = 952. The top equals the view height, which places the picker just
    // below the visible area.
    EXPECT_EQ(app::bottomPickerFrame(390, 1, 844), cg::Rect(18, 844, 354, 261));
    EXPECT_EQ(app::bottomPickerFrame(1024, 2, 1366), cg::Rect(36, 1366, 952, 560));
}

TEST_F(StartUpTest, CameraRoadTimeline) {
    // Stored before start() because the preferences are read while loading; it is what makes the
    // dwarf timer valid in the steps below.
    defaults.setString("auto_hide_inputs_preference", "dwarf");
    app::ViewController& vc = start(true);
    const std::vector<std::string> order = {"checkCameraAuthorizationAndLocation",
                                            "discoverCameras",
                                            "attachPreviewCameraToSession",
                                            "buildCameraScreen",
                                            "setupInputOutputDisplayButtons",
                                            "loadAppPreferences",
                                            "displayAlert",
                                            "refreshOutputButtonTitles",
                                            "startMotionManager",
                                            "setupLastPicturePreviewButton",
                                            "applyInsaturatorPreset"};
    // Compares the whole sequence, so a missing, extra or swapped call fails.
    EXPECT_EQ(calls, order);
    EXPECT_EQ(vc.alertTextDisplayUITextView->alpha(), 1.0) << "first launch: the new-version alert";
    EXPECT_EQ(defaults.stringForKey("appVersion"), vc.appVersion);
    EXPECT_FALSE(vc.multiPhotoTakingStarted);
    // The vocabulary tables hold different lists for these two, so equality here means start-up
    // has changed the codes.
    EXPECT_EQ(vc.outputPresetFilmulatorCodes, vc.outputPresetFilmulatorStateStrings);
    EXPECT_EQ(vc.outputPresetSeparateOutputRatioStrings.size(), vc.outputPresetSeparateOutputMinMaxAspectRatios.size());
    EXPECT_EQ(vc.collectionView->frame(), cg::Rect(18, 844, 354, 261));
    EXPECT_EQ(vc.wholeScreenMenuInterpositionButton->alpha(), 0.0);
    const auto& children = vc.view->subviews();
    // Gives the index among the subviews; a view that is not a child gives the child count.
    const auto place = [&](const std::shared_ptr<ui::View>& v) {
        return std::find(children.begin(), children.end(), v) - children.begin();
    };
    EXPECT_EQ(place(vc.wholeScreenMenuInterpositionButton) + 1, place(vc.collectionView))
        << "the interposition lies just below the picker";
    EXPECT_DOUBLE_EQ(vc.menusButtonSize, 97.5);
    EXPECT_FALSE(vc.thereIsNoCamera);
    EXPECT_TRUE(vc.captureSession.isRunning());

    struct Step {
        double at;
        int presetRuns;
        double alertAlpha;
        bool infoTimerValid;
        bool dwarfTimerValid;
    };
    // The preset run is bracketed by 0.19 and 0.21. The other changes are seen at the first sample
    // after them: the info timer has ended by 0.51, the alert has faded by 2.01 and the dwarf
    // timer has ended by 3.01.
    const Step steps[] = {
        {0.19, 0, 1, true, true},  {0.21, 1, 1, true, true},   {0.51, 1, 1, false, true},
        {2.01, 1, 0, false, true}, {3.01, 1, 0, false, false},
    };
    for (const Step& s : steps) {
        // Times are absolute on the virtual clock, so the steps must stay in ascending order.
        loop.runUntil(s.at);
        EXPECT_EQ(vc.presetApplicationRuns, s.presetRuns) << s.at;
        EXPECT_EQ(vc.alertTextDisplayUITextView->alpha(), s.alertAlpha) << s.at;
        EXPECT_EQ(vc.delayTimer.isValid(), s.infoTimerValid) << s.at;
        EXPECT_EQ(vc.lastTouchedTimerForDwarf.isValid(), s.dwarfTimerValid) << s.at;
    }
}

TEST_F(StartUpTest, SecondLaunchAndHiddenColumn) {
    // A version is already stored, unlike in the first-launch test, so neither the alert nor its
    // timer may start.
    defaults.setString("appVersion", "1.7.9");
    defaults.setString("inputButtonsVisible_preset1", "hidden");
    app::ViewController& vc = start(true);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "displayAlert"), 0);
    EXPECT_FALSE(vc.delayTimer.isValid());
    EXPECT_FALSE(vc.lastTouchedTimerForDwarf.isValid());
}

TEST_F(StartUpTest, NoCameraRoadShowsTheAlertAfterTheScreen) {
    // Must exist before start(), as the message is logged during loading.
    fnd::LogCapture log;
    app::ViewController& vc = start(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"checkCameraAuthorizationAndLocation", "discoverCameras",
                                               "buildCameraScreen", "setupInputOutputDisplayButtons", "displayAlert"}));
    EXPECT_TRUE(log.contains("you will need another device with a camera attached"));
    EXPECT_EQ(vc.alertTextDisplayUITextView->text(), "camera error");
    EXPECT_TRUE(vc.multiPhotoTakingStarted);
    EXPECT_FALSE(defaults.hasKey("appVersion")) << "the loader does not run";
    // Well past the 0.2 seconds at which the camera road applies its preset, so a count of zero
    // means that none was scheduled.
    loop.runFor(3.0);
    EXPECT_EQ(vc.presetApplicationRuns, 0);
    EXPECT_TRUE(vc.outputPresetSeparateOutputRatioStrings.empty());
    ASSERT_TRUE(vc.collectionView);
}

TEST_F(StartUpTest, TabletFactor) {
    // Set before the controller is created, so that all of its set-up sees the tablet. start() is
    // not used because it fixes the phone frame.
    dev::Device::current().setUserInterfaceIdiom(dev::UserInterfaceIdiom::Pad);
    app::ViewController& vc = controller();
    vc.view->setFrame({0, 0, 1024, 1366});
    vc.viewDidLoad();
    EXPECT_EQ(vc.iPadFactor, 2.0);
    EXPECT_EQ(vc.collectionView->frame(), cg::Rect(36, 1366, 952, 560));
}

// Each load schedules its own application 0.2 seconds later and does not replace the earlier one:
// loads at 0 and 0.1 run at 0.2 and 0.3. The sample at 1.0 shows that no third run follows.
TEST_F(StartUpTest, TwoLoadsGiveTwoPresetApplications) {
    app::ViewController& vc = controller();
    vc.loadAppPreferences();
    loop.runUntil(0.1);
    vc.loadAppPreferences();
    const std::pair<double, int> steps[] = {{0.19, 0}, {0.21, 1}, {0.29, 1}, {0.31, 2}, {1.0, 2}};
    for (const auto& [at, runs] : steps) {
        loop.runUntil(at);
        EXPECT_EQ(vc.presetApplicationRuns, runs) << at;
    }
}

TEST_F(StartUpTest, ObserversLiveAsLongAsTheController) {
    fnd::NotificationCenter& centre = fnd::NotificationCenter::defaultCenter();
    const char* names[] = {fnd::kApplicationWillEnterForeground, fnd::kApplicationWillResignActive,
                           fnd::kDeviceOrientationDidChange};
    // Counts are compared with this baseline, so observers registered elsewhere do not matter.
    std::vector<std::size_t> before;
    for (const char* name : names) before.push_back(centre.observerCount(name));
    {
        // A local controller in its own block, so that its destructor runs before the final counts
        // are taken.
        app::ViewController vc(app::AppEnvironment{defaults, loop, documents(), bundle()});
        vc.viewDidLoad();
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(centre.observerCount(names[i]), before[i] + 1) << names[i];
        // Opened after viewDidLoad, so only the posted notification can supply the message.
        fnd::LogCapture log;
        centre.post(fnd::kApplicationWillEnterForeground);
        EXPECT_TRUE(log.contains("back in app"));
    }
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(centre.observerCount(names[i]), before[i]) << names[i];
}

TEST_F(StartUpTest, LocationUpdatesStartedThenStoppedWithoutTheGpsSetting) {
    app::ViewController& vc = start(true);
    // This test stores no location setting before start-up; by the time viewDidLoad returns,
    // updates must be off.
    EXPECT_FALSE(vc.locationManager.isUpdatingLocation()) << "started at the always level, stopped by the check";
    EXPECT_EQ(vc.locationManager.desiredAccuracy(), dev::kLocationAccuracyBest);
}

}  // namespace
}  // namespace apptest
