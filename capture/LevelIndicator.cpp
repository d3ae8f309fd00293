// The motion sensor and the level shown on the trigger's border.

#include "capture/LevelIndicator.h"

#include <cmath>
#include <numbers>

#include "app/ViewController.h"
#include "platform/foundation/Log.h"

namespace capture {

// Two different measures are used because the angle that tells level depends on how the device is
// held. Orientations 1 and 0 take the mixed angle, and every other value takes the pitch alone.
bool isDeviceLevel(int deviceOrientation, const dev::Attitude& attitude, double tolerance) {
    constexpr double degrees = 180.0 / std::numbers::pi;
    if (deviceOrientation == 1 || deviceOrientation == 0) {
        // With pitch 0 the cosine is 1 and the sine 0, so v is the yaw in degrees; at a pitch of
        // 90 degrees v is the roll. For a tolerance of 2, a v of 5.9 is level and 6 is not.
        const double v = std::cos(attitude.pitch) * attitude.yaw * degrees +
                         std::sin(attitude.pitch) * attitude.roll * degrees;
        return -3 * tolerance < v && v < 3 * tolerance;
    }
    const double pitch = attitude.pitch * degrees;
    return -tolerance < pitch && pitch < tolerance;
}

}  // namespace capture

namespace app {

void ViewController::startMotionManager() {
    fnd::log("let's try to activate motion manager");
    if (motionManager.isGyroAvailable()) {
        motionManager.setGyroUpdateInterval(1.0 / 60.0);
        motionManager.startGyroUpdates();
        fnd::log("motion is available");
        // The timer fires every 0.01 s, more often than the 1/60 s sampling interval, so
        // successive ticks can meet the same sample.
        gyroTimer = runLoop.schedule(0.01, true, whileAlive([this] { ManageGyroPosition(); }));
    } else {
        fnd::log("gyro is not available");
    }
    fnd::log(motionManager.isDeviceMotionAvailable() ? "device motion is available" : "device motion is not available");
}

void ViewController::ManageGyroPosition() { (void)motionManager.gyroData(); }

void ViewController::ManageMotionPosition() {
    const std::optional<dev::DeviceMotion> motion = motionManager.deviceMotion();
    // Without a reading the border and horizontalGyroAlerted stay as the last reading left them.
    if (!motion) {
        fnd::log("no motion?");
        return;
    }
    const int orientation = static_cast<int>(services.currentDevice().orientation());
    const bool level = capture::isDeviceLevel(orientation, motion->attitude, gyroAngleTriggerPrecision);
    if (level == horizontalGyroAlerted) return;  // only a change paints and taps
    paintTriggerBorder(level ? cg::Color::red() : cg::Color::black());
    // While a multi-photo is being taken the border still changes colour, but no tap is given.
    if (!multiPhotoTakingStarted) hapticFeedback(level ? "heavy impact" : "light impact");
    horizontalGyroAlerted = level;
}

}  // namespace app
