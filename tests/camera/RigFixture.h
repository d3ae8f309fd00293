/*
 * Gives camera tests a complete virtual setup: stills in a temporary folder, a rig configuration
 * over them, and a run loop that stands in as the main loop. A test edits the configuration, calls
 * install(), fetches cameras or a running session, and then turns the loop so that posted answers
 * reach a recording delegate. The capture backend is state shared beyond the fixture, so install()
 * sets it and the destructor clears it.
 */
#pragma once
// A virtual rig over tiny stills in a temporary folder, on a virtual clock.

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/camera/CaptureDevice.h"
#include "platform/camera/CaptureSession.h"
#include "platform/camera/PhotoOutput.h"
#include "platform/camera/PreviewLayer.h"
#include "platform/camera/VirtualRig.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "tests/camera/QuadrantScene.h"
#include "tests/foundation/TempFolder.h"

namespace av::testing {

// Allows for JPEG loss: each colour channel may differ by at most 39, and alpha is ignored. The
// quadrant colours differ by 255 in at least one channel, so they cannot be confused.
inline bool near(img::Pixel p, img::Pixel q) {
    return std::abs(p.r - q.r) < 40 && std::abs(p.g - q.g) < 40 && std::abs(p.b - q.b) < 40;
}

// Records what reaches the delegate, and when.
struct RecordingDelegate : PhotoCaptureDelegate {
    struct Delivery {
        std::optional<std::vector<std::uint8_t>> data;
        std::optional<CaptureError> error;
        FlashMode flash;
    };
    std::vector<Delivery> deliveries;
    void captureOutputDidFinishProcessingPhoto(CapturePhotoOutput&, const CapturePhoto& photo,
                                               const std::optional<CaptureError>& error) override {
        deliveries.push_back({photo.fileDataRepresentation(), error, photo.flashUsed()});
    }
};

class RigTest : public ::testing::Test {
protected:
    // Unequal sides let a test recognise a quarter turn by the dimensions alone.
    static constexpr VideoDimensions kSensor{32, 24};

    RigTest() {
        auto png = img::encodePNG(quadrantScene(48));
        for (const char* name : {"back_ultrawide.jpg", "back_wide.jpg", "back_tele.jpg", "front_wide_1000xpx.jpg"})
            fnd::writeFileAtomically(folder / name,
                                     std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
        configuration = RigConfiguration::standard(folder.path(), kSensor);
        configuration.jpegQuality = 1.0;
        // Reads `held` at each call, so a test may turn the device after install().
        configuration.deviceOrientation = [this] { return held; };
    }
    ~RigTest() override { setCaptureBackend(nullptr); }

    // Installs the rig of `configuration`.
    VirtualRig& install() {
        rig = std::make_shared<VirtualRig>(configuration);
        setCaptureBackend(rig);
        return *rig;
    }

    std::shared_ptr<CaptureDevice> device(const std::string& id) {
        auto found = CaptureDeviceDiscoverySession::discoverySession(
            {DeviceType::BuiltInUltraWideCamera, DeviceType::BuiltInWideAngleCamera,
             DeviceType::BuiltInTelephotoCamera},
            MediaType::Video, Position::Unspecified);
        for (auto& d : found.devices())
            if (d->uniqueID() == id) return d;
        return nullptr;
    }

    // A running session on the device, with a photo output.
    std::shared_ptr<CapturePhotoOutput> runningSession(const std::string& id) {
        auto input = CaptureDeviceInput::deviceInputWithDevice(device(id));
        // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_TRUE(input);
        session.addInput(input);
        auto output = CapturePhotoOutput::create();
        session.addOutput(output);
        session.startRunning();
        return output;
    }

    fnd::RunLoop loop;
    // Declared after the loop it refers to, so it is destroyed first.
    fnd::RunLoop::ScopedMain scopedMain{loop};
    fnd::testing::TempFolder folder;
    RigConfiguration configuration;
    dev::DeviceOrientation held = dev::DeviceOrientation::Portrait;
    std::shared_ptr<VirtualRig> rig;
    CaptureSession session;
};

}  // namespace av::testing
