#include "platform/camera/PhotoOutput.h"

#include <algorithm>
#include <atomic>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace av {

namespace {

constexpr int kErrorNoActiveCamera = -11800;

std::int64_t nextSettingsID() {
    static std::atomic<std::int64_t> next{1};
    return next++;
}

}  // namespace

CapturePhotoSettings::CapturePhotoSettings()
    : uniqueID_(nextSettingsID()), format_{{kVideoCodecKey, kVideoCodecTypeJPEG}} {}

CapturePhotoSettings CapturePhotoSettings::photoSettings() { return CapturePhotoSettings(); }

CapturePhotoSettings CapturePhotoSettings::photoSettingsWithFormat(const std::map<std::string, std::string>& format) {
    auto codec = format.find(kVideoCodecKey);
    if (codec == format.end() || codec->second != kVideoCodecTypeJPEG)
        fnd::log("only JPEG photos are offered; JPEG used");
    return CapturePhotoSettings();
}

std::shared_ptr<CapturePhotoOutput> CapturePhotoOutput::create() {
    return std::shared_ptr<CapturePhotoOutput>(new CapturePhotoOutput());
}

void CapturePhotoOutput::attach(std::weak_ptr<CaptureSession::State> session) {
    session_ = std::move(session);
    inSession_ = true;
}

std::shared_ptr<CaptureDevice> CapturePhotoOutput::camera() const {
    auto session = session_.lock();
    return session ? CaptureSession::runningDevice(*session) : nullptr;
}

void CapturePhotoOutput::setPreparedPhotoSettingsArray(
    std::vector<CapturePhotoSettings> settings, std::function<void(bool, std::optional<CaptureError>)> completion) {
    prepared_ = std::move(settings);
    if (completion) fnd::RunLoop::main().post([completion = std::move(completion)] { completion(true, std::nullopt); });
}

std::vector<FlashMode> CapturePhotoOutput::supportedFlashModes() const {
    auto device = camera();
    if (!device) return {};
    std::vector<FlashMode> modes;
    for (FlashMode mode : {FlashMode::Off, FlashMode::On, FlashMode::Auto})
        if (mode == FlashMode::Off || device->isFlashModeSupported(mode)) modes.push_back(mode);
    return modes;
}

void CapturePhotoOutput::capturePhotoWithSettings(const CapturePhotoSettings& settings,
                                                  std::shared_ptr<PhotoCaptureDelegate> delegate) {
    fnd::RunLoop* loop = &fnd::RunLoop::main();
    auto self = shared_from_this();
    auto deliver = [loop, self, delegate](PhotoResult result, FlashMode flash) {
        if (!delegate) return;
        loop->post([self, delegate, result = std::move(result), flash]() mutable {
            delegate->captureOutputDidFinishProcessingPhoto(*self, CapturePhoto(std::move(result.fileData), flash),
                                                            result.error);
        });
    };

    auto device = camera();
    if (!device) {
        fnd::log("no photo: the output has no running camera");
        deliver({std::nullopt, CaptureError{kErrorNoActiveCamera, "No active and enabled video connection"}},
                FlashMode::Off);
        return;
    }
    PhotoRequest request{settings.uniqueID(), settings.flashMode()};
    if (request.flashMode != FlashMode::Off && !device->isFlashModeSupported(request.flashMode)) {
        fnd::log("the camera has no such flash mode; the photo is taken without flash");
        request.flashMode = FlashMode::Off;
    }
    device->backend()->capturePhoto(
        device->uniqueID(), request,
        [deliver, flash = request.flashMode](PhotoResult result) { deliver(std::move(result), flash); });
}

}  // namespace av
