#pragma once
// The devices the controller works with, handed in rather than found, so
// that tests give it a virtual rig, a recording haptic sink, a screen and a
// device of their own. An empty entry means the platform's own.

#include <memory>

#include "platform/camera/CaptureBackend.h"
#include "platform/device/Device.h"
#include "platform/device/Haptics.h"
#include "platform/device/Location.h"
#include "platform/device/Motion.h"

namespace app {

struct DeviceServices {
    // The cameras; lens discovery installs it as the platform's backend.
    std::shared_ptr<av::CaptureBackend> camera;
    // Where the feedback generators play; installed when the controller is made.
    std::shared_ptr<dev::FeedbackSink> haptics;
    // How the device is held (dev::Device::current() when none).
    dev::Device* device = nullptr;
    // The screen whose brightness a dark capture lowers (dev::Screen::main() when none).
    dev::Screen* screen = nullptr;
    // Where the location and the motion sensors come from (the shared simulations when none).
    dev::LocationSimulation* location = nullptr;
    const dev::MotionSimulation* motion = nullptr;

    dev::Device& currentDevice() const { return device ? *device : dev::Device::current(); }
    dev::Screen& mainScreen() const { return screen ? *screen : dev::Screen::main(); }
};

}  // namespace app
