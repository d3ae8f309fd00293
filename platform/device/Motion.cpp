#include "platform/device/Motion.h"

#include <numbers>

namespace dev {

const MotionSimulation& MotionManager::world() const { return world_ ? *world_ : MotionSimulation::shared(); }

bool MotionManager::isGyroAvailable() const { return world().gyroAvailable(); }
bool MotionManager::isDeviceMotionAvailable() const { return world().deviceMotionAvailable(); }

void MotionManager::startGyroUpdates() {
    if (isGyroAvailable()) gyroActive_ = true;
}

void MotionManager::startDeviceMotionUpdates() {
    if (isDeviceMotionAvailable()) motionActive_ = true;
}

std::optional<GyroData> MotionManager::gyroData() const {
    const MotionSimulation& world = this->world();
    if (!gyroActive_ || !world.gyroAvailable()) return std::nullopt;
    return GyroData{world.rotationRate()};
}

std::optional<DeviceMotion> MotionManager::deviceMotion() const {
    const MotionSimulation& world = this->world();
    if (!motionActive_ || !world.deviceMotionAvailable()) return std::nullopt;
    return DeviceMotion{world.attitude(), world.rotationRate()};
}

MotionSimulation& MotionSimulation::shared() {
    static MotionSimulation simulation;
    return simulation;
}

Attitude MotionSimulation::uprightPortrait() { return {std::numbers::pi / 2, 0, 0}; }

void MotionSimulation::reset() { *this = MotionSimulation(); }

}  // namespace dev
