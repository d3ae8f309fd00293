#pragma once
// Motion sensors, read by polling as the level indicator does. A desktop has
// no sensors: the simulation stands for a phone held upright in portrait
// (pitch a quarter turn, no roll, no yaw), and tests script other attitudes.

#include <optional>

namespace dev {

// Radians.
struct Attitude {
    double pitch = 0, roll = 0, yaw = 0;
};

// Radians a second.
struct RotationRate {
    double x = 0, y = 0, z = 0;
};

struct GyroData {
    RotationRate rotationRate;
};

struct DeviceMotion {
    Attitude attitude;
    RotationRate rotationRate;
};

class MotionSimulation;

class MotionManager {
public:
    // Reads `world`, or the shared simulation when none is given; it must outlive the manager.
    explicit MotionManager(const MotionSimulation* world = nullptr) : world_(world) {}

    bool isGyroAvailable() const;
    bool isDeviceMotionAvailable() const;

    void setGyroUpdateInterval(double seconds) { gyroInterval_ = seconds; }
    double gyroUpdateInterval() const { return gyroInterval_; }
    void setDeviceMotionUpdateInterval(double seconds) { motionInterval_ = seconds; }
    double deviceMotionUpdateInterval() const { return motionInterval_; }

    // Starting what is not available does nothing.
    void startGyroUpdates();
    void stopGyroUpdates() { gyroActive_ = false; }
    bool isGyroActive() const { return gyroActive_; }
    void startDeviceMotionUpdates();
    void stopDeviceMotionUpdates() { motionActive_ = false; }
    bool isDeviceMotionActive() const { return motionActive_; }

    // The latest sample while the updates run; none otherwise.
    std::optional<GyroData> gyroData() const;
    std::optional<DeviceMotion> deviceMotion() const;

private:
    const MotionSimulation& world() const;

    const MotionSimulation* world_;
    double gyroInterval_ = 0.01;
    double motionInterval_ = 0.01;
    bool gyroActive_ = false;
    bool motionActive_ = false;
};

// The sensors the managers read: the shared ones, or their own. Main thread.
class MotionSimulation {
public:
    static MotionSimulation& shared();

    void setGyroAvailable(bool available) { gyroAvailable_ = available; }
    bool gyroAvailable() const { return gyroAvailable_; }
    void setDeviceMotionAvailable(bool available) { motionAvailable_ = available; }
    bool deviceMotionAvailable() const { return motionAvailable_; }

    void setAttitude(Attitude attitude) { attitude_ = attitude; }
    const Attitude& attitude() const { return attitude_; }
    void setRotationRate(RotationRate rate) { rate_ = rate; }
    const RotationRate& rotationRate() const { return rate_; }

    // The phone held still, upright in portrait, both sensors present.
    void reset();

private:
    bool gyroAvailable_ = true;
    bool motionAvailable_ = true;
    Attitude attitude_ = uprightPortrait();
    RotationRate rate_;

    static Attitude uprightPortrait();
};

}  // namespace dev
