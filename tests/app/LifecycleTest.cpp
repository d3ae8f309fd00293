// The alert text, the camera-permission answer and the return to the foreground.

#include <memory>

#include "AppFixture.h"
#include "app/SettingsKeys.h"
#include "platform/camera/CaptureBackend.h"
#include "platform/camera/VirtualRig.h"
#include "platform/device/Location.h"
#include "platform/foundation/Log.h"

namespace apptest {
namespace {

// The rig and the location simulation are reached through process-wide entry points, so what one
// test installs would stay for the next. The class keeps its changes to them behind useRig and the
// destructor.
class LifecycleTest : public AppTest {
protected:
    // Puts back a default rig and a reset location simulation after each test. Without this the
    // refusing rig of the last CameraAccessAnswers case would still answer in tests that run
    // later.
    ~LifecycleTest() override {
        av::setCaptureBackend(std::make_shared<av::VirtualRig>(av::RigConfiguration{}));
        dev::LocationSimulation::shared().reset();
    }
    // The rig fixes both the status reported at the start and the answer given if access is
    // requested. Call it before building the controller under test, as CameraAccessAnswers does.
    void useRig(av::AuthorizationStatus status, bool grants) {
        av::RigConfiguration configuration;
        configuration.authorization = status;
        configuration.grantsAccess = grants;
        av::setCaptureBackend(std::make_shared<av::VirtualRig>(configuration));
    }
    double alertAlpha() { return controller().alertTextDisplayUITextView->alpha(); }
};

TEST_F(LifecycleTest, AlertFadesTwoSecondsAfterTheLastCall) {
    app::ViewController& vc = controller();
    vc.displayAlert("first");
    // The second alert comes at 1.5 s, while the first would fade at 2.0 s. Running on by 1.9 s
    // reaches 3.4 s, past the first deadline but short of the new one at 3.5 s; the last 0.2 s
    // crosses it.
    loop.runFor(1.5);
    vc.displayAlert("second");
    EXPECT_EQ(vc.alertTextDisplayUITextView->text(), "second");
    EXPECT_EQ(alertAlpha(), 1.0);
    loop.runFor(1.9);
    EXPECT_EQ(alertAlpha(), 1.0) << "the second call restarts the full 2 s";
    loop.runFor(0.2);
    EXPECT_EQ(alertAlpha(), 0.0);
    EXPECT_EQ(vc.alertTextDisplayUITextView->text(), "second") << "the text stays in the view";
    vc.DisplayAlertMakeTransparent();
    EXPECT_EQ(alertAlpha(), 0.0);
    vc.displayAlert("");
    EXPECT_EQ(alertAlpha(), 1.0) << "an empty text is shown like any other";
}

TEST_F(LifecycleTest, CameraAccessAnswers) {
    struct Case {
        av::AuthorizationStatus status;
        bool grants;
        bool authorizedAfter;
        std::vector<std::string> lines;
    };
    // An access already granted logs no camera line, while a refused request and an earlier denial
    // log the same two lines in the same order.
    const Case cases[] = {
        {av::AuthorizationStatus::Authorized, true, true, {}},
        {av::AuthorizationStatus::NotDetermined, true, true, {"camera activated"}},
        {av::AuthorizationStatus::NotDetermined, false, false, {"camera disactivated", "not granted"}},
        {av::AuthorizationStatus::Denied, false, false, {"camera disactivated", "not granted"}},
    };
    for (const Case& c : cases) {
        useRig(c.status, c.grants);
        app::ViewController vc(app::AppEnvironment{defaults, loop, documents(), bundle()});
        fnd::LogCapture log;
        vc.checkCameraAuthorizationAndLocation();
        EXPECT_FALSE(log.contains("camera activated")) << "the answer waits for the main loop";
        loop.runFor(0.01);
        EXPECT_EQ(vc.photoCameraAuthorized, c.authorizedAfter);
        std::vector<std::string> camera;
        // Keeps the order of the camera lines and drops whatever else the run logs, because the
        // method handles location as well.
        for (const std::string& line : log.lines())
            if (line.find("camera") == 0 || line.find("granted") != std::string::npos) camera.push_back(line);
        EXPECT_EQ(camera, c.lines);
    }
}

TEST_F(LifecycleTest, LocationFollowsTheGpsSetting) {
    app::ViewController& vc = controller();
    // Off after on shows that running updates are stopped, and the second on shows that the same
    // controller can start them again.
    for (const bool save : {true, false, true}) {
        defaults.setBool(app::keys::saveGPSCoordinates, save);
        vc.WillEnterForegroundAndStart();
        EXPECT_EQ(vc.locationManager.isUpdatingLocation(), save);
        if (save) {
            EXPECT_EQ(vc.locationManager.desiredAccuracy(), dev::kLocationAccuracyBest);
        }
    }
}

TEST_F(LifecycleTest, ForegroundUndwarfsUnlessTheColumnIsHidden) {
    const std::optional<std::string> values[] = {std::nullopt, "visible", "hidden"};
    for (const auto& value : values) {
        app::ViewController vc(app::AppEnvironment{defaults, loop, documents(), bundle()});
        // The store outlives each controller and the key is not removed between rounds, so the
        // absent case has to come first.
        if (value) defaults.setString("inputButtonsVisible_preset1", *value);
        std::vector<std::string> calls;
        vc.serviceCallObserver = [&](std::string_view name) { calls.emplace_back(name); };
        fnd::LogCapture log;
        vc.WillEnterForegroundAndStart();
        EXPECT_TRUE(log.contains("back in app"));
        std::vector<std::string> expected = {"setTorchMode", "checkCameraAuthorizationAndLocation"};
        // An empty optional compares unequal to "hidden", so an absent setting expects the undwarf
        // call just as "visible" does.
        if (value != "hidden") expected.push_back("dwarfUndwarfInputsWithForceUndwarf");
        EXPECT_EQ(calls, expected) << value.value_or("absent");
    }
}

}  // namespace
}  // namespace apptest
