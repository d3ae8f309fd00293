/*
 * Sets up and tears down a complete phone screen for tests that act through touches. The
 * constructor prepares the still pictures, the wall clock and the shared photo library; start()
 * then builds the controller and its window, and has to run before the controller or the injector
 * is used. Touches enter through the window, and their delayed effects appear as a test runs the
 * loop, which also drives the wall clock. Results are read from the settings, the log, the haptics
 * recorder and the controller's own fields. The destructor puts the process-wide hooks back.
 */
#pragma once
// The built phone screen over a virtual rig of four lenses, in a window that
// injected touches reach through the gesture arena; haptics recorded; all on
// a virtual clock.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "platform/camera/VirtualRig.h"
#include "platform/device/Haptics.h"
#include "platform/device/Location.h"
#include "platform/device/Motion.h"
#include "platform/foundation/DateStamp.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "screen/ScreenMetrics.h"
#include "tests/capture/CaptureFixture.h"
#include "tests/foundation/TempFolder.h"

namespace interactiontest {

namespace fs = std::filesystem;
using ui::SwipeDirection;

class InteractionTest : public ::testing::Test {
protected:
    InteractionTest() {
        auto png = img::encodePNG(capturetest::quadrantScene(48));
        for (const char* name : {"back_ultrawide.jpg", "back_wide.jpg", "back_tele.jpg", "front_wide_1000xpx.jpg"})
            fnd::writeFileAtomically(stills / name,
                                     std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
        // The size 64 by 48 gives the 4:3 shape that tests on photo proportions count on.
        rigConfiguration = av::RigConfiguration::standard(stills.path(), {64, 48});
        // Wall time follows the loop: after 0.6 s of loop time it stands 600 ms past wallStart.
        // The lambda holds `this`, so the destructor has to remove it.
        fnd::setWallClock(
            [this] { return wallStart + std::chrono::milliseconds(static_cast<long>(loop.now() * 1000)); });
        // A library of the test's own, the album access granted.
        auto library = std::make_unique<photos::PhotoLibrary>(home.path() / "Library");
        library->setAuthorizationStatus(photos::AuthorizationStatus::Authorized);
        photos::PhotoLibrary::setShared(std::move(library));
    }
    ~InteractionTest() override {
        // The window goes first, as it shows the controller's view and its touch handler keeps a
        // reference to the controller. The shared hooks are reset once neither exists.
        window_.reset();
        controller_.reset();
        photos::PhotoLibrary::setShared(nullptr);
        av::setCaptureBackend(nullptr);
        dev::setFeedbackSink(nullptr);
        fnd::setWallClock({});
    }

    fs::path documents() const { return home.path() / "Documents"; }

    // Start-up as far as the gestures need it: the rig's lenses (the `active`
    // ones active, activation order = lens number as the lens buttons leave it), the settings loaded and
    // applied, both permissions granted, the phone screen built in a window.
    app::ViewController& start(const std::vector<int>& active = {0}) {
        rig = std::make_shared<av::VirtualRig>(rigConfiguration);
        app::AppEnvironment environment{defaults, loop, documents(), VORDEL_BUNDLE_DIR};
        // The services point at members of this fixture, so the controller must not outlive them.
        // The recorder is shared with the tests, which count its events.
        environment.services = app::DeviceServices{rig, haptics, &device, &screen, &location, &motion};
        controller_ = std::make_unique<app::ViewController>(environment);
        app::ViewController& c = *controller_;
        c.screenSize = {390, 844};
        c.iPadFactor = 1;
        c.menusButtonSize = screen::menusButtonSizeFor(390, 1);
        c.discoverCameras();
        const int count = static_cast<int>(c.allCameras.size());
        // The per-lens lists below are sized by this count, so the cameras must be discovered
        // first.
        c.cameraNumberForRealOrSimulator = count;
        c.cameraOriginalWidthHeightRatio.assign(count, 1.0);
        c.cameraCaptureWidthHeightRatio.assign(count, 1.33);
        c.cameraOriginalCaptureSize.assign(count, cg::Size{0, 0});
        c.cameraOutputModesState = {std::string("on"), std::string("on")};
        c.photoCameraAuthorized = true;
        c.photoAlbumAccessAuthorized = true;
        // The lists start-up fills from the tables.
        c.outputPresetSeparateOutputRatioStrings.clear();
        for (const auto& row : c.outputPresetSeparateOutputMinMaxAspectRatios)
            c.outputPresetSeparateOutputRatioStrings.push_back(row.label);
        c.outputPresetMultiOutputRatioStrings.clear();
        for (const auto& row : c.outputPresetMultiOutputMinMaxAspectRatios)
            c.outputPresetMultiOutputRatioStrings.push_back(row.label);
        c.outputPresetFilmulatorCodes = c.outputPresetFilmulatorStateStrings;
        // Every preset stores the same lenses and outputs, so that a preset switch keeps them.
        std::string states;
        for (int n = 0; n < count; ++n) {
            const bool on = std::find(active.begin(), active.end(), n) != active.end();
            // With lenses 0 and 1 active on the four-lens rig this gives
            // "active,active,inactive,inactive".
            states += std::string(n ? "," : "") + (on ? "active" : "inactive");
        }
        for (const char* P : {"preset1", "preset2", "preset3"}) {
            // Written before loadAppPreferences() below, so that loading finds these values.
            defaults.setString(app::presetKey(app::keys::inputStates, P), states);
            defaults.setString(app::presetKey(app::keys::outputStates, P), "on,on");
            for (int n = 0; n < count; ++n)
                defaults.setInteger("cameraLensActivationOrder" + std::to_string(n) + "_" + P, n);
        }
        c.attachPreviewCameraToSession();
        c.captureSession.startRunning();
        c.buildCameraScreen();
        c.setupInputOutputDisplayButtons();
        c.refreshOutputButtonTitles();
        c.loadAppPreferences();
        // Gives work that start-up put off on the loop time to run before the lists are adjusted
        // and the window is made.
        loop.runFor(0.3);
        // Makes the list one entry per lens, whatever length it had after loading.
        c.cameraLensActivationOrder.resize(count);
        c.createBottomCollectionView();
        // The same size as screenSize above, so that view positions and injected touch points
        // agree.
        window_ = std::make_unique<ui::Window>(ui::Rect(0, 0, 390, 844), &loop);
        window_->setRootView(c.view);
        // The touches no control takes reach the controller, as on the phone.
        window_->setControllerTouchHandlers(
            {[&c](const ui::Touch&, const ui::Event& event) { c.touchesBegan(event.touches, event); }, {}, {}, {}});
        touch_ = std::make_unique<ui::TouchInjector>(*window_);
        // Drops whatever start-up played, so that tests count from zero.
        haptics->clear();
        return c;
    }

    // Valid after start(); before that there is no controller to refer to.
    app::ViewController& c() { return *controller_; }
    ui::TouchInjector& touch() { return *touch_; }

    // Runs the loop until no sequence runs (or the time is up).
    void runUntilIdle(double limit = 30) {
        // The limit is in loop seconds, not real ones. Running out of time is not reported, so a
        // test has to check the outcome itself.
        const double end = loop.now() + limit;
        // The loop runs at least once before the flag is read, which gives a sequence about to
        // start on the loop the chance to do so.
        do loop.runFor(0.05);
        while (c().multiPhotoTakingStarted && loop.now() < end);
    }

    int events(dev::FeedbackEvent::Kind kind, int value) const {
        int count = 0;
        // Kind and value must both match, since values of different kinds can be the same number.
        for (const auto& e : haptics->events()) count += e.kind == kind && e.value == value;
        return count;
    }
    int notifications(dev::NotificationFeedbackType type) const {
        return events(dev::FeedbackEvent::Kind::Notification, static_cast<int>(type));
    }
    int selections() const {
        int count = 0;
        for (const auto& e : haptics->events()) count += e.kind == dev::FeedbackEvent::Kind::Selection;
        return count;
    }
    int impacts(dev::ImpactStyle style) const {
        return events(dev::FeedbackEvent::Kind::Impact, static_cast<int>(style));
    }

    // A point of `view` that no other view covers (its centre when none is found).
    ui::Point visiblePointOf(const ui::View& view) {
        // Converting to a null view gives window coordinates, the ones the injector uses.
        const ui::Rect r = view.convertRect(view.bounds(), nullptr);
        // Tries a grid of 25 points, the centre first, then along the middle row. For a view 100
        // by 40 at the origin that is (50, 20), then (25, 20).
        for (double fy : {0.5, 0.25, 0.75, 0.1, 0.9})
            for (double fx : {0.5, 0.25, 0.75, 0.1, 0.9}) {
                const ui::Point p{r.x() + fx * r.width(), r.y() + fy * r.height()};
                // The hit must be this very view; a point over one of its subviews does not count.
                if (c().view->hitTest(p).get() == &view) return p;
            }
        return ui::TouchInjector::centreOf(view);
    }

    // Follows the preset in use, so the same base name gives another key after a preset switch.
    std::string key(const char* base) { return app::presetKey(base, c().currentPresetName()); }

    // Members are built in the order written: the settings file needs this folder's path, and
    // mainLoop needs the loop.
    fnd::testing::TempFolder home;
    fnd::testing::TempFolder stills;
    fnd::UserDefaults defaults{home.path() / "settings.json"};
    // On a virtual clock runFor() moves time forward without really waiting.
    fnd::RunLoop loop{std::make_shared<fnd::VirtualClock>()};
    fnd::RunLoop::ScopedMain mainLoop{loop};
    // A fixed start keeps date-based names the same from run to run.
    fnd::WallTime wallStart = std::chrono::system_clock::from_time_t(1797000000);
    dev::Device device;
    dev::Screen screen;
    dev::LocationSimulation location;
    dev::MotionSimulation motion;
    std::shared_ptr<dev::RecordingFeedbackSink> haptics = std::make_shared<dev::RecordingFeedbackSink>();
    av::RigConfiguration rigConfiguration;
    std::shared_ptr<av::VirtualRig> rig;
    fnd::LogCapture log;

private:
    std::unique_ptr<app::ViewController> controller_;
    std::unique_ptr<ui::Window> window_;
    std::unique_ptr<ui::TouchInjector> touch_;
};

}  // namespace interactiontest
