// Each photo request gets a number and a watchdog: exactly one callback per
// shot continues the sequence, and a shot that fails (no answer in time, no
// data, data that is no picture) drops its lens instead of stalling it.

#include "app/ViewController.h"
#include "capture/ImageHelpers.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"

namespace app {

namespace {

// Hands the photo of one request back to the controller on the main loop,
// while the controller lives.
class PhotoRequestDelegate final : public av::PhotoCaptureDelegate {
public:
    explicit PhotoRequestDelegate(
        std::function<void(const av::CapturePhoto&, const std::optional<av::CaptureError>&)> deliver)
        : deliver_(std::move(deliver)) {}
    // Passes photo and error on unchanged; the request number they answer is held by the function
    // in deliver_.
    void captureOutputDidFinishProcessingPhoto(av::CapturePhotoOutput&, const av::CapturePhoto& photo,
                                               const std::optional<av::CaptureError>& error) override {
        deliver_(photo, error);
    }

private:
    std::function<void(const av::CapturePhoto&, const std::optional<av::CaptureError>&)> deliver_;
};

}  // namespace

// Starts one shot. The number in awaitedPhotoRequest is a claim that both the photo and the
// watchdog must match; the first to arrive clears it, so the other does nothing.
void ViewController::requestPhoto(const av::CapturePhotoSettings& settings) {
    const int request = ++photoRequestsMade;
    // Set before the timer and the capture start, so that an answer that comes at once already
    // finds its number.
    awaitedPhotoRequest = request;
    photoCallbackWatchdogTimer.invalidate();
    photoCallbackWatchdogTimer =
        runLoop.schedule(photoCallbackTimeout, false, whileAlive([this, request] { photoCallbackTimedOut(request); }));
    auto alive = std::weak_ptr<const void>(lifetime_);
    photoOutput->capturePhotoWithSettings(
        settings,
        std::make_shared<PhotoRequestDelegate>(
            [this, alive, request](const av::CapturePhoto& photo, const std::optional<av::CaptureError>& error) {
                // The token is tested before `this` is used, since the photo may arrive after the
                // controller is gone.
                if (alive.lock()) captureOutputDidFinishProcessingPhoto(request, photo, error);
            }));
}

void ViewController::captureOutputDidFinishProcessingPhoto(int photoRequest, const av::CapturePhoto& photo,
                                                           const std::optional<av::CaptureError>&) {
    // If shot 3 timed out and shot 4 is awaited, a late photo 3 ends here and leaves the claim and
    // timer of shot 4 alone. An empty claim differs from any number too.
    if (awaitedPhotoRequest != photoRequest) {
        fnd::log("photo " + std::to_string(photoRequest) + " came after its shot was given up; ignored");
        return;
    }
    // Cleared before the photo is handled, because storeCapturedPhoto and dropFailedShot can both
    // go on to the next shot, which may set a claim of its own.
    awaitedPhotoRequest.reset();
    photoCallbackWatchdogTimer.invalidate();

    const std::optional<std::vector<std::uint8_t>>& data = photo.fileDataRepresentation();
    if (!data) {
        dropFailedShot("the photo has no data");
        return;
    }
    fnd::log("photo data of " + std::to_string(data->size()) + " bytes, no depth data");
    std::optional<img::Image> image = capture::imageFromData(*data);
    if (!image) {
        dropFailedShot("the photo data is no picture");
        return;
    }
    storeCapturedPhoto(*image);
}

void ViewController::photoCallbackTimedOut(int photoRequest) {
    // A timer that fires after its photo was taken in finds the claim empty or newer.
    if (awaitedPhotoRequest != photoRequest) return;
    awaitedPhotoRequest.reset();
    dropFailedShot("no photo within " + fnd::numberText(photoCallbackTimeout) + " s");
}

// Takes the failed lens off the front of the sequence, as storeCapturedPhoto does for a good shot;
// without that the same lens would stay next in line.
void ViewController::dropFailedShot(const std::string& reason) {
    const std::string lens =
        captureSequenceCameraNumbers.empty() ? "?" : std::to_string(captureSequenceCameraNumbers.front());
    fnd::log("shot of lens " + lens + " failed: " + reason);
    if (!captureSequenceCameraNumbers.empty()) captureSequenceCameraNumbers.erase(captureSequenceCameraNumbers.begin());
    CaptureNextPhotoInSequence();
}

}  // namespace app
