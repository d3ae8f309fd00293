#include "platform/camera/VirtualRig.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/RigPicture.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace av {

namespace {

constexpr int kErrorNoData = -11803;

DeviceCapabilities fullCapabilities() {
    return {{FlashMode::Off, FlashMode::On, FlashMode::Auto},
            {TorchMode::Off, TorchMode::On, TorchMode::Auto},
            {FocusMode::Locked, FocusMode::AutoFocus, FocusMode::ContinuousAutoFocus},
            true,
            {ExposureMode::Locked, ExposureMode::AutoExpose, ExposureMode::ContinuousAutoExposure},
            true};
}

// A fixed-focus lens: it meters where it is told but does not focus.
DeviceCapabilities fixedFocus(DeviceCapabilities capabilities) {
    capabilities.focusModes = {FocusMode::Locked};
    capabilities.focusPointOfInterest = false;
    return capabilities;
}

VideoDimensions scaledToLongSide(VideoDimensions size, int longSide) {
    const double factor = static_cast<double>(longSide) / std::max(size.width, size.height);
    if (factor >= 1) return size;
    return {std::max(1, static_cast<int>(std::lround(size.width * factor))),
            std::max(1, static_cast<int>(std::lround(size.height * factor)))};
}

}  // namespace

RigConfiguration RigConfiguration::standard(const std::filesystem::path& stillsFolder, VideoDimensions sensor) {
    RigConfiguration rig;
    auto lens = [&](const char* id, const char* name, DeviceType type, Position position, const char* still,
                    DeviceCapabilities capabilities) {
        rig.lenses.push_back({id, name, type, position, stillsFolder / still, sensor, std::move(capabilities)});
    };
    DeviceCapabilities front = fixedFocus(fullCapabilities());
    front.flashModes.clear();
    front.torchModes.clear();
    lens("rig-back-ultrawide", "Back Ultra Wide Camera", DeviceType::BuiltInUltraWideCamera, Position::Back,
         "back_ultrawide.jpg", fixedFocus(fullCapabilities()));
    lens("rig-back-wide", "Back Camera", DeviceType::BuiltInWideAngleCamera, Position::Back, "back_wide.jpg",
         fullCapabilities());
    lens("rig-back-tele", "Back Telephoto Camera", DeviceType::BuiltInTelephotoCamera, Position::Back, "back_tele.jpg",
         fullCapabilities());
    lens("rig-front-wide", "Front Camera", DeviceType::BuiltInWideAngleCamera, Position::Front,
         "front_wide_1000xpx.jpg", front);
    return rig;
}

VirtualRig::VirtualRig(RigConfiguration configuration) : configuration_(std::move(configuration)) {}

VirtualRig::~VirtualRig() = default;

void VirtualRig::record(RigCall::Kind kind, const std::string& device) { calls_.push_back({kind, device, {}, {}}); }

RigLens* VirtualRig::lens(const std::string& deviceID) {
    auto found = std::find_if(configuration_.lenses.begin(), configuration_.lenses.end(),
                              [&](const RigLens& lens) { return lens.uniqueID == deviceID; });
    return found == configuration_.lenses.end() ? nullptr : &*found;
}

void VirtualRig::requestAccess(std::function<void(bool granted)> answer) {
    record(RigCall::Kind::RequestAccess, "");
    if (configuration_.authorization == AuthorizationStatus::NotDetermined)
        configuration_.authorization = configuration_.grantsAccess ? AuthorizationStatus::Authorized
                                                                   : AuthorizationStatus::Denied;
    if (answer) answer(configuration_.authorization == AuthorizationStatus::Authorized);
}

void VirtualRig::setAuthorization(AuthorizationStatus status, bool grantsAccess) {
    configuration_.authorization = status;
    configuration_.grantsAccess = grantsAccess;
}

std::vector<DeviceDescription> VirtualRig::devices() {
    std::vector<DeviceDescription> found;
    for (const auto& lens : configuration_.lenses)
        found.push_back({lens.uniqueID, lens.localizedName, lens.type, lens.position, lens.format, lens.capabilities});
    return found;
}

bool VirtualRig::openInput(const std::string& deviceID, std::string& error) {
    record(RigCall::Kind::OpenInput, deviceID);
    const RigLens* lens = this->lens(deviceID);
    if (!lens || lens->failsInput) {
        error = "Cannot use " + (lens ? lens->localizedName : deviceID);
        return false;
    }
    return true;
}

void VirtualRig::closeInput(const std::string& deviceID) {
    record(RigCall::Kind::CloseInput, deviceID);
    streaming_[deviceID] = false;
}

bool VirtualRig::lockForConfiguration(const std::string& deviceID, std::string& error) {
    record(RigCall::Kind::Lock, deviceID);
    const RigLens* lens = this->lens(deviceID);
    if (!lens || lens->failsLock) {
        error = "Cannot lock " + (lens ? lens->localizedName : deviceID) + " for configuration";
        return false;
    }
    return true;
}

void VirtualRig::unlockForConfiguration(const std::string& deviceID) { record(RigCall::Kind::Unlock, deviceID); }

void VirtualRig::applyControls(const std::string& deviceID, const DeviceControls& controls) {
    calls_.push_back({RigCall::Kind::ApplyControls, deviceID, controls, {}});
    controls_[deviceID] = controls;
}

void VirtualRig::startRunning(const std::string& deviceID) {
    record(RigCall::Kind::StartRunning, deviceID);
    streaming_[deviceID] = true;
    if (const RigLens* lens = this->lens(deviceID)) warm(*lens);
}

void VirtualRig::stopRunning(const std::string& deviceID) {
    record(RigCall::Kind::StopRunning, deviceID);
    streaming_[deviceID] = false;
}

bool VirtualRig::isStreaming(const std::string& deviceID) const {
    auto found = streaming_.find(deviceID);
    return found != streaming_.end() && found->second;
}

DeviceControls VirtualRig::controls(const std::string& deviceID) const {
    auto found = controls_.find(deviceID);
    return found == controls_.end() ? DeviceControls{} : found->second;
}

std::vector<RigCall> VirtualRig::calls(RigCall::Kind kind) const {
    std::vector<RigCall> matching;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(matching),
                 [kind](const RigCall& call) { return call.kind == kind; });
    return matching;
}

void VirtualRig::scriptShots(const std::vector<ShotOutcome>& outcomes) {
    script_.insert(script_.end(), outcomes.begin(), outcomes.end());
}

dev::DeviceOrientation VirtualRig::heldAs() const {
    return configuration_.deviceOrientation ? configuration_.deviceOrientation() : dev::Device::current().orientation();
}

void VirtualRig::capturePhoto(const std::string& deviceID, const PhotoRequest& request,
                              std::function<void(PhotoResult)> done) {
    calls_.push_back({RigCall::Kind::Capture, deviceID, {}, request});
    ShotOutcome outcome = ShotOutcome::Photo;
    if (!script_.empty()) {
        outcome = script_.front();
        script_.pop_front();
    }
    if (outcome == ShotOutcome::Dropped) return;
    // The shutter fires after the latency; the picture is of the world at that moment.
    fnd::RunLoop::main().after(configuration_.captureLatency, [this, alive = std::weak_ptr<int>(alive_), deviceID,
                                                               outcome, done = std::move(done)] {
        if (alive.expired()) return;
        const RigLens* lens = this->lens(deviceID);
        done(lens ? shoot(*lens, outcome) : PhotoResult{std::nullopt, CaptureError{kErrorNoData, "no such camera"}});
    });
}

std::shared_future<std::vector<std::uint8_t>>& VirtualRig::photoRender(
    const RigLens& lens, dev::DeviceOrientation held, std::launch how,
    std::shared_future<std::optional<img::Image>> after) {
    auto& render = photos_[{lens.uniqueID, static_cast<int>(held)}];
    if (!render.valid())
        render = std::async(how, [still = lens.still, size = lens.format.value_or(kRigSensorSize), side = lens.position,
                                  held, quality = configuration_.jpegQuality, after = std::move(after)] {
                     if (after.valid()) after.wait();
                     auto picture = rig::renderSensorPicture(still, size, side, held);
                     auto jpeg = picture ? img::encodeJPEG(*picture, quality) : std::nullopt;
                     return jpeg.value_or(std::vector<std::uint8_t>{});
                 }).share();
    return render;
}

std::shared_future<std::optional<img::Image>>& VirtualRig::frameRender(const RigLens& lens, dev::DeviceOrientation held,
                                                                       std::launch how) {
    const Key key{lens.uniqueID, static_cast<int>(held)};
    if (auto cached = frames_.find(key); cached != frames_.end()) return cached->second;
    // One frame per lens is kept, for the way the device is held now; a
    // failed render is kept too, so that it is logged once.
    std::erase_if(frames_, [&](const auto& entry) { return entry.first.first == lens.uniqueID; });
    const VideoDimensions size = scaledToLongSide(lens.format.value_or(kRigSensorSize), configuration_.previewLongSide);
    return frames_[key] = std::async(how, [still = lens.still, size, side = lens.position, held] {
                              return rig::renderSensorPicture(still, size, side, held);
                          }).share();
}

void VirtualRig::warm(const RigLens& lens) {
    const dev::DeviceOrientation held = heldAs();
    // The preview frame first, alone: the screen's first frame waits for it,
    // while the full-size photo is needed only at the first shot.
    photoRender(lens, held, std::launch::async, frameRender(lens, held, std::launch::async));
}

PhotoResult VirtualRig::shoot(const RigLens& lens, ShotOutcome outcome) {
    if (outcome == ShotOutcome::NoData) return {std::nullopt, CaptureError{kErrorNoData, "The photo has no data"}};
    if (outcome == ShotOutcome::Undecodable) {
        const std::string junk = "this is no picture";
        return {std::vector<std::uint8_t>(junk.begin(), junk.end()), std::nullopt};
    }
    auto& render = photoRender(lens, heldAs(), std::launch::deferred);
    const std::vector<std::uint8_t>& photo = render.get();
    if (photo.empty()) {
        render = {};  // tried again at the next shot
        return {std::nullopt, CaptureError{kErrorNoData, "The camera produced no picture"}};
    }
    return {photo, std::nullopt};
}

std::optional<img::Image> VirtualRig::previewFrame(const std::string& deviceID) {
    const RigLens* lens = this->lens(deviceID);
    if (!lens || !isStreaming(deviceID)) return std::nullopt;
    return frameRender(*lens, heldAs(), std::launch::deferred).get();
}

}  // namespace av
