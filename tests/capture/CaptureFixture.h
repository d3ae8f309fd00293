#pragma once
// A controller on a temporary home, a virtual rig of four lenses over tiny
// stills, a recording haptic sink, its own device and screen, all on a
// virtual clock. `startWithCamera` plays the part of start-up and of the lens
// buttons, which fill the rest of the lens table.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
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
#include "platform/image/Image.h"
#include "platform/photos/PhotoLibrary.h"
#include "tests/camera/QuadrantScene.h"
#include "tests/foundation/TempFolder.h"

namespace capturetest {

namespace fs = std::filesystem;

using av::testing::quadrantScene;

inline bool near(img::Pixel p, img::Pixel q) {
    return std::abs(p.r - q.r) < 60 && std::abs(p.g - q.g) < 60 && std::abs(p.b - q.b) < 60;
}

// Lens numbers of the standard rig in discovery order.
inline constexpr int kUltraWide = 0, kWide = 1, kFront = 2, kTele = 3;

class CaptureTest : public ::testing::Test {
protected:
    static constexpr av::VideoDimensions kSensor{64, 48};

    CaptureTest() {
        auto png = img::encodePNG(quadrantScene(48));
        for (const char* name : {"back_ultrawide.jpg", "back_wide.jpg", "back_tele.jpg", "front_wide_1000xpx.jpg"})
            fnd::writeFileAtomically(stills / name,
                                     std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
        rigConfiguration = av::RigConfiguration::standard(stills.path(), kSensor);
        rigConfiguration.jpegQuality = 1.0;
        rigConfiguration.deviceOrientation = [this] { return device.orientation(); };
        fnd::setWallClock(
            [this] { return wallStart + std::chrono::milliseconds(static_cast<long>(loop.now() * 1000)); });
        photos::PhotoLibrary::setShared(std::make_unique<photos::PhotoLibrary>(home.path() / "Library"));
    }
    ~CaptureTest() override {
        controller_.reset();
        photos::PhotoLibrary::setShared(nullptr);
        av::setCaptureBackend(nullptr);
        dev::setFeedbackSink(nullptr);
        fnd::setWallClock({});
    }

    fs::path documents() const { return home.path() / "Documents"; }
    photos::PhotoLibrary& library() const { return photos::PhotoLibrary::shared(); }

    app::ViewController& controller() {
        if (!controller_) {
            if (!rig) rig = std::make_shared<av::VirtualRig>(rigConfiguration);
            app::AppEnvironment environment{defaults, loop, documents(), home.path() / "bundle"};
            environment.services = app::DeviceServices{rig, haptics, &device, &screen, &location, &motion};
            controller_ = std::make_unique<app::ViewController>(environment);
        }
        return *controller_;
    }

    // Discovery, the session started, and the lens table completed as the
    // lens buttons and the preset application leave it: `active` lenses
    // active, activation order = lens number, capture ratio 1.33, both
    // permissions granted.
    app::ViewController& startWithCamera(const std::vector<int>& active = {0}) {
        app::ViewController& c = controller();
        c.discoverCameras();
        const int count = static_cast<int>(c.allCameras.size());
        c.cameraNumberForRealOrSimulator = count;
        c.cameraOriginalWidthHeightRatio.assign(count, 1.0);
        c.cameraCaptureWidthHeightRatio.assign(count, 1.33);
        c.cameraOriginalCaptureSize.assign(count, cg::Size{0, 0});
        c.cameraLensActivationOrder.clear();
        for (int n = 0; n < count; ++n) c.cameraLensActivationOrder.push_back(n);
        for (int n = 0; n < count; ++n) c.cameraCaptureState[n] = "inactive";
        for (int n : active) c.cameraCaptureState[n] = "active";
        c.cameraOutputModesState = {std::string("on"), std::string("on")};
        c.photoCameraAuthorized = true;
        c.photoAlbumAccessAuthorized = true;
        c.attachPreviewCameraToSession();
        c.captureSession.startRunning();
        rig->clearCalls();
        return c;
    }

    // Drops the controller and the rig, so that the next call makes fresh ones.
    void TearDownController() {
        controller_.reset();
        rig.reset();
        defaults.removeObjectForKey("activeViewfinderSourceNumber_preset1");
    }

    std::string key(const char* base) { return app::presetKey(base, controller().currentPresetName()); }

    // Runs the loop until no sequence runs (or the time is up).
    void runUntilIdle(double limit = 30) {
        const double end = loop.now() + limit;
        do loop.runFor(0.05);
        while (controller().multiPhotoTakingStarted && loop.now() < end);
    }

    std::vector<std::string> devicesOf(av::RigCall::Kind kind) const {
        std::vector<std::string> ids;
        for (const auto& call : rig->calls(kind)) ids.push_back(call.device);
        return ids;
    }

    int events(dev::FeedbackEvent::Kind kind, int value) const {
        int count = 0;
        for (const auto& e : haptics->events()) count += e.kind == kind && e.value == value;
        return count;
    }

    fnd::testing::TempFolder home;
    fnd::testing::TempFolder stills;
    fnd::UserDefaults defaults{home.path() / "settings.json"};
    fnd::RunLoop loop{std::make_shared<fnd::VirtualClock>()};
    fnd::RunLoop::ScopedMain mainLoop{loop};
    // 19 December 2026, 10:20:30 local time, whatever the machine's zone.
    fnd::WallTime wallStart = [] {
        std::tm t{};
        t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 19, t.tm_hour = 10, t.tm_min = 20, t.tm_sec = 30, t.tm_isdst = -1;
        return std::chrono::system_clock::from_time_t(std::mktime(&t));
    }();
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
};

}  // namespace capturetest
