#pragma once
// The virtual rig: cameras that shoot still pictures, so that the whole camera
// road runs on any machine. Each lens shoots its scene at a real sensor size
// as a phone's photo arrives (see RigPicture.h). Tests script what a real
// camera can do wrong, and read back what was asked of the rig. An empty
// configuration is a machine without a camera.

#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/camera/CaptureBackend.h"
#include "platform/device/Device.h"

namespace av {

inline constexpr VideoDimensions kRigSensorSize{4032, 3024};

struct RigLens {
    std::string uniqueID;
    std::string localizedName;
    DeviceType type = DeviceType::BuiltInWideAngleCamera;
    Position position = Position::Back;
    std::filesystem::path still;                             // the scene
    std::optional<VideoDimensions> format = kRigSensorSize;  // none: the lens reports no format
    DeviceCapabilities capabilities;
    bool failsInput = false;  // opening it as an input fails
    bool failsLock = false;   // locking it for configuration fails
};

struct RigConfiguration {
    std::vector<RigLens> lenses;
    double captureLatency = 0.05;  // seconds from the request to the shutter, on the main loop
    AuthorizationStatus authorization = AuthorizationStatus::Authorized;
    bool grantsAccess = true;  // the answer to a request not yet determined
    int previewLongSide = 1440;
    double jpegQuality = 0.92;
    // How the device is held; by default dev::Device::current().
    std::function<dev::DeviceOrientation()> deviceOrientation;

    // Back ultra-wide, back wide, back tele and front wide, shooting
    // "back_ultrawide.jpg", "back_wide.jpg", "back_tele.jpg" and
    // "front_wide_1000xpx.jpg" of `stillsFolder`.
    static RigConfiguration standard(const std::filesystem::path& stillsFolder,
                                     VideoDimensions sensor = kRigSensorSize);
};

// What a scripted shot does.
enum class ShotOutcome {
    Photo,
    NoData,       // answers without file data, with an error
    Dropped,      // never answers
    Undecodable,  // answers with data that is no image
};

// One thing asked of the rig.
struct RigCall {
    enum class Kind {
        RequestAccess,
        OpenInput,
        CloseInput,
        Lock,
        Unlock,
        ApplyControls,
        StartRunning,
        StopRunning,
        Capture
    };
    Kind kind;
    std::string device;
    DeviceControls controls;  // ApplyControls
    PhotoRequest request;     // Capture
};

class VirtualRig final : public CaptureBackend {
public:
    explicit VirtualRig(RigConfiguration configuration);
    ~VirtualRig() override;

    AuthorizationStatus authorizationStatus() override { return configuration_.authorization; }
    void requestAccess(std::function<void(bool granted)> answer) override;
    std::vector<DeviceDescription> devices() override;
    bool openInput(const std::string& deviceID, std::string& error) override;
    void closeInput(const std::string& deviceID) override;
    bool lockForConfiguration(const std::string& deviceID, std::string& error) override;
    void unlockForConfiguration(const std::string& deviceID) override;
    void applyControls(const std::string& deviceID, const DeviceControls& controls) override;
    void startRunning(const std::string& deviceID) override;
    void stopRunning(const std::string& deviceID) override;
    void capturePhoto(const std::string& deviceID, const PhotoRequest& request,
                      std::function<void(PhotoResult)> done) override;
    std::optional<img::Image> previewFrame(const std::string& deviceID) override;

    // Outcomes of the next shots, one each, in order; afterwards shots give photos.
    void scriptShots(const std::vector<ShotOutcome>& outcomes);
    void setAuthorization(AuthorizationStatus status, bool grantsAccess);
    // A lens to change as a test goes (its faults); none for an unknown identifier.
    RigLens* lens(const std::string& deviceID);

    const std::vector<RigCall>& calls() const { return calls_; }
    std::vector<RigCall> calls(RigCall::Kind kind) const;
    void clearCalls() { calls_.clear(); }
    bool isStreaming(const std::string& deviceID) const;
    // The settings the lens runs with.
    DeviceControls controls(const std::string& deviceID) const;

private:
    using Key = std::pair<std::string, int>;  // a lens and how the device is held
    dev::DeviceOrientation heldAs() const;
    PhotoResult shoot(const RigLens& lens, ShotOutcome outcome);
    void record(RigCall::Kind kind, const std::string& device);
    // Starts the renders of a lens for the way the device is held, aside.
    void warm(const RigLens& lens);
    // The photo, started once `after` (when given) is done.
    std::shared_future<std::vector<std::uint8_t>>& photoRender(
        const RigLens& lens, dev::DeviceOrientation held, std::launch how,
        std::shared_future<std::optional<img::Image>> after = {});
    std::shared_future<std::optional<img::Image>>& frameRender(const RigLens& lens, dev::DeviceOrientation held,
                                                               std::launch how);

    RigConfiguration configuration_;
    std::deque<ShotOutcome> script_;
    std::vector<RigCall> calls_;
    std::map<std::string, DeviceControls> controls_;
    std::map<std::string, bool> streaming_;
    // Renders per lens and orientation: a still scene gives the same picture.
    // A full-size render takes a good part of a second, so a lens starting to
    // stream renders aside while the camera "prepares"; a shot waits for it.
    std::map<Key, std::shared_future<std::vector<std::uint8_t>>> photos_;
    std::map<Key, std::shared_future<std::optional<img::Image>>> frames_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace av
