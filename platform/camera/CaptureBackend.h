#pragma once
// What the capture layer asks of the camera hardware. The virtual rig is the
// default; a V4L2 backend implements the same few calls. Devices are named by
// their unique identifier. Calls come from the main thread; answers may come
// from any thread, and the capture layer posts them to the main loop.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/camera/CaptureTypes.h"
#include "platform/image/Image.h"

namespace av {

struct DeviceCapabilities {
    std::vector<FlashMode> flashModes;  // empty: no flash
    std::vector<TorchMode> torchModes;  // empty: no torch
    std::vector<FocusMode> focusModes;
    bool focusPointOfInterest = false;
    std::vector<ExposureMode> exposureModes;
    bool exposurePointOfInterest = false;
};

struct DeviceDescription {
    std::string uniqueID;
    std::string localizedName;
    DeviceType type = DeviceType::BuiltInWideAngleCamera;
    Position position = Position::Back;
    std::optional<VideoDimensions> activeFormat;  // none: the device reports no format
    DeviceCapabilities capabilities;
};

// The settings a device is running with.
struct DeviceControls {
    FlashMode flashMode = FlashMode::Off;
    TorchMode torchMode = TorchMode::Off;
    FocusMode focusMode = FocusMode::ContinuousAutoFocus;
    PointOfInterest focusPointOfInterest;
    ExposureMode exposureMode = ExposureMode::ContinuousAutoExposure;
    PointOfInterest exposurePointOfInterest;
    bool operator==(const DeviceControls&) const = default;
};

struct PhotoRequest {
    std::int64_t settingsID = 0;
    FlashMode flashMode = FlashMode::Off;
};

struct PhotoResult {
    std::optional<std::vector<std::uint8_t>> fileData;  // the JPEG file
    std::optional<CaptureError> error;
};

class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;

    virtual AuthorizationStatus authorizationStatus() = 0;
    // Calls `answer` once.
    virtual void requestAccess(std::function<void(bool granted)> answer) = 0;

    // Every camera, in the backend's own order.
    virtual std::vector<DeviceDescription> devices() = 0;

    // A session input over the device; false with a reason when it cannot be opened.
    virtual bool openInput(const std::string& deviceID, std::string& error) = 0;
    virtual void closeInput(const std::string& deviceID) = 0;
    virtual bool lockForConfiguration(const std::string& deviceID, std::string& error) = 0;
    virtual void unlockForConfiguration(const std::string& deviceID) = 0;
    // The settings after a change made under the lock.
    virtual void applyControls(const std::string& deviceID, const DeviceControls& controls) = 0;
    virtual void startRunning(const std::string& deviceID) = 0;
    virtual void stopRunning(const std::string& deviceID) = 0;

    // Calls `done` once per shot, or never for a shot the device drops.
    virtual void capturePhoto(const std::string& deviceID, const PhotoRequest& request,
                              std::function<void(PhotoResult)> done) = 0;
    // The newest frame of a running input, its bitmap in the sensor frame
    // under the orientation that shows it as a portrait screen sees it.
    virtual std::optional<img::Image> previewFrame(const std::string& deviceID) = 0;
};

// The backend in use. Until one is set it is a rig without lenses (a machine
// without a camera): the program sets the virtual rig over its bundle's stills
// (RigConfiguration::standard), so the bundle is found in one place.
std::shared_ptr<CaptureBackend> captureBackend();
// Devices discovered afterwards belong to the new backend.
void setCaptureBackend(std::shared_ptr<CaptureBackend> backend);

}  // namespace av
