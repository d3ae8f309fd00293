#include "platform/camera/CaptureDevice.h"

#include <algorithm>
#include <map>

#include "platform/camera/VirtualRig.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace av {

namespace {

// The backend and the device objects it has handed out.
struct Registry {
    std::shared_ptr<CaptureBackend> backend;
    std::map<std::string, std::shared_ptr<CaptureDevice>> devices;
};

Registry& registry() {
    static Registry current;
    if (!current.backend) current.backend = std::make_shared<VirtualRig>(RigConfiguration{});
    return current;
}

template <typename Mode>
bool contains(const std::vector<Mode>& modes, Mode mode) {
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

bool isNormalised(PointOfInterest p) { return p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1; }

int positionRank(Position p) { return p == Position::Back ? 0 : p == Position::Front ? 1 : 2; }

}  // namespace

std::shared_ptr<CaptureBackend> captureBackend() { return registry().backend; }

void setCaptureBackend(std::shared_ptr<CaptureBackend> backend) { registry() = Registry{std::move(backend), {}}; }

CaptureDevice::CaptureDevice(std::shared_ptr<CaptureBackend> backend, DeviceDescription description)
    : backend_(std::move(backend)), description_(std::move(description)) {
    // A fixed-focus lens starts in a mode it has.
    const auto& capabilities = description_.capabilities;
    if (!isFocusModeSupported(controls_.focusMode) && !capabilities.focusModes.empty())
        controls_.focusMode = capabilities.focusModes.back();
    if (!isExposureModeSupported(controls_.exposureMode) && !capabilities.exposureModes.empty())
        controls_.exposureMode = capabilities.exposureModes.back();
}

AuthorizationStatus CaptureDevice::authorizationStatusForMediaType(MediaType) {
    return captureBackend()->authorizationStatus();
}

void CaptureDevice::requestAccessForMediaType(MediaType, std::function<void(bool granted)> handler) {
    fnd::RunLoop* loop = &fnd::RunLoop::main();
    captureBackend()->requestAccess([loop, handler = std::move(handler)](bool granted) {
        if (handler) loop->post([handler, granted] { handler(granted); });
    });
}

std::optional<CaptureDeviceFormat> CaptureDevice::activeFormat() const {
    if (!description_.activeFormat) return std::nullopt;
    return CaptureDeviceFormat{*description_.activeFormat};
}

bool CaptureDevice::lockForConfiguration(std::string* error) {
    std::string reason;
    if (!backend_->lockForConfiguration(uniqueID(), reason)) {
        if (error) *error = reason;
        return false;
    }
    locked_ = true;
    return true;
}

void CaptureDevice::unlockForConfiguration() {
    if (!locked_) return;
    locked_ = false;
    backend_->unlockForConfiguration(uniqueID());
}

bool CaptureDevice::change(const char* what, bool supported, const std::function<void(DeviceControls&)>& apply) {
    if (!locked_) {
        fnd::log(std::string(what) + " changed without a configuration lock on " + localizedName() + "; ignored");
        return false;
    }
    if (!supported) {
        fnd::log(std::string(what) + " not supported by " + localizedName() + "; ignored");
        return false;
    }
    apply(controls_);
    backend_->applyControls(uniqueID(), controls_);
    return true;
}

bool CaptureDevice::isFlashModeSupported(FlashMode mode) const {
    return contains(description_.capabilities.flashModes, mode);
}

bool CaptureDevice::setFlashMode(FlashMode mode) {
    return change("flash mode", isFlashModeSupported(mode), [mode](DeviceControls& c) { c.flashMode = mode; });
}

bool CaptureDevice::isTorchModeSupported(TorchMode mode) const {
    return contains(description_.capabilities.torchModes, mode);
}

bool CaptureDevice::setTorchMode(TorchMode mode) {
    return change("torch mode", isTorchModeSupported(mode), [mode](DeviceControls& c) { c.torchMode = mode; });
}

bool CaptureDevice::isFocusModeSupported(FocusMode mode) const {
    return contains(description_.capabilities.focusModes, mode);
}

bool CaptureDevice::setFocusMode(FocusMode mode) {
    return change("focus mode", isFocusModeSupported(mode), [mode](DeviceControls& c) { c.focusMode = mode; });
}

bool CaptureDevice::setFocusPointOfInterest(PointOfInterest point) {
    return change("focus point of interest", isFocusPointOfInterestSupported() && isNormalised(point),
                  [point](DeviceControls& c) { c.focusPointOfInterest = point; });
}

bool CaptureDevice::isExposureModeSupported(ExposureMode mode) const {
    return contains(description_.capabilities.exposureModes, mode);
}

bool CaptureDevice::setExposureMode(ExposureMode mode) {
    return change("exposure mode", isExposureModeSupported(mode), [mode](DeviceControls& c) { c.exposureMode = mode; });
}

bool CaptureDevice::setExposurePointOfInterest(PointOfInterest point) {
    return change("exposure point of interest", isExposurePointOfInterestSupported() && isNormalised(point),
                  [point](DeviceControls& c) { c.exposurePointOfInterest = point; });
}

CaptureDeviceDiscoverySession CaptureDeviceDiscoverySession::discoverySession(
    const std::vector<DeviceType>& deviceTypes, MediaType, Position position) {
    Registry& known = registry();
    struct Candidate {
        std::size_t typeRank;
        int positionRank;
        std::shared_ptr<CaptureDevice> device;
    };
    std::vector<Candidate> found;
    for (auto& description : known.backend->devices()) {
        auto type = std::find(deviceTypes.begin(), deviceTypes.end(), description.type);
        if (type == deviceTypes.end()) continue;
        if (position != Position::Unspecified && description.position != position) continue;
        auto& device = known.devices[description.uniqueID];
        if (!device) device = std::make_shared<CaptureDevice>(known.backend, description);
        found.push_back(
            {static_cast<std::size_t>(type - deviceTypes.begin()), positionRank(description.position), device});
    }
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        return a.typeRank != b.typeRank ? a.typeRank < b.typeRank : a.positionRank < b.positionRank;
    });
    CaptureDeviceDiscoverySession session;
    for (auto& candidate : found) session.devices_.push_back(std::move(candidate.device));
    return session;
}

}  // namespace av
