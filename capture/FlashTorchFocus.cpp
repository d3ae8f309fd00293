// Flash and torch of the flash button, and the focus and exposure point of
// the preview lens. Every device change is made under the configuration
// lock, only for what the device supports, and the lock is always released.

#include "capture/FlashTorchFocus.h"

#include <cmath>
#include <numbers>

#include "app/ViewController.h"
#include "capture/LensTable.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"

namespace capture {

// The device axes are turned against the portrait screen: x runs down the guide's height and y
// across its width. On a 400 x 800 screen with a 400 x 600 guide at (0, 100), a back-lens touch at
// (100, 250) gives px 100 and py 550, hence the point (0.25, 0.75).
std::optional<cg::Point> focusPointForTouch(cg::Point location, cg::Size screen, bool frontLens,
                                            const cg::Rect& guide) {
    const double px = frontLens ? screen.width - location.x : location.x;
    const double py = screen.height - location.y;
    // A guide without area would divide by zero. Inside the guide both results lie between 0 and
    // 1.
    if (!guide.contains(cg::Point{px, py}) || !(guide.width() > 0) || !(guide.height() > 0)) return std::nullopt;
    return cg::Point{1 - (py - guide.minY()) / guide.height(), 1 - (px - guide.minX()) / guide.width()};
}

// Undoes focusPointForTouch for a guide centred on the screen: in its example (0.25, 0.75) leads
// back to (100, 250). For a front lens y is used as it is, since the touch was mirrored on the way
// in.
cg::Point focusCircleCentre(double x, double y, bool frontLens, const cg::Rect& guide) {
    const double u = frontLens ? y : 1 - y;
    return {guide.minX() + u * guide.width(), guide.minY() + x * guide.height()};
}

// Both axes must be close: with (0.50, 0.50) stored, (0.52, 0.48) repeats it and (0.54, 0.50) does
// not.
bool repeatsFocusPoint(cg::Point stored, double x, double y) {
    return std::abs(stored.x - x) < 0.03 && std::abs(stored.y - y) < 0.03;
}

}  // namespace capture

namespace app {

namespace {

// After true the caller must unlock on every path; after false it must not touch the
// configuration. The reason text is dropped here.
bool lockDevice(av::CaptureDevice& device) {
    std::string reason;
    return device.lockForConfiguration(&reason);
}

}  // namespace

// flashToggleState records the user's choice and stays flipped even when this lens has no flash,
// so a lens switch can apply it to the next one.
void ViewController::ToggleFlash() {
    if (thereIsNoCamera || !currentPreviewCamera) {
        displayAlert("camera error");
        return;
    }
    flashToggleState = !flashToggleState;
    fnd::log("flash toggle");
    setFlashMode(flashToggleState ? "on" : "off");
}

// Any text other than "on" means off. A device that does not support flash is left alone, and so
// is the button.
void ViewController::setFlashMode(const std::string& mode) {
    if (!currentPreviewCamera) return;
    av::CaptureDevice& device = *currentPreviewCamera;
    if (!lockDevice(device)) {
        fnd::log("error");
        return;
    }
    if (!device.isFlashModeSupported(av::FlashMode::On)) {
        device.unlockForConfiguration();
        return;
    }
    const bool on = mode == "on";
    device.setFlashMode(on ? av::FlashMode::On : av::FlashMode::Off);
    // Unlocked before the torch call below, because setTorchMode takes the same device's lock
    // itself.
    device.unlockForConfiguration();
    paintFlashButtonBackground(on);
    if (on) setTorchMode("off");  // flash and torch exclude each other
}

void ViewController::ToggleTorchWithGesture(const ui::GestureRecognizer& recognizer) {
    // A continuous gesture reports several states; acting on the first alone toggles the torch
    // once per press.
    if (recognizer.state() != ui::GestureState::Began) return;
    if (thereIsNoCamera || !currentPreviewCamera) {
        displayAlert("camera error");
        return;
    }
    torchToggleState = !torchToggleState;
    fnd::log("flash toggle");
    setTorchMode(torchToggleState ? "on" : "off");
}

// torchToggleState is written only after the device has taken the mode. When the lock fails or the
// lens has no torch, the caller's value stays and can be applied to a later lens.
void ViewController::setTorchMode(const std::string& mode) {
    if (!currentPreviewCamera) return;
    av::CaptureDevice& device = *currentPreviewCamera;
    const bool on = mode == "on";
    const bool supported = device.isTorchModeSupported(av::TorchMode::On);
    if (on) fnd::log(std::string("torch mode on supported: ") + (supported ? "yes" : "no"));
    if (!lockDevice(device)) {
        fnd::log("error");
        return;
    }
    if (!supported) {
        device.unlockForConfiguration();
        return;
    }
    device.setTorchMode(on ? av::TorchMode::On : av::TorchMode::Off);
    device.unlockForConfiguration();
    paintFlashButtonBorder(on);
    torchToggleState = on;
}

void ViewController::touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event&) {
    if (touches.empty()) return;
    focusAtViewfinderPoint(touches.front().locationIn(cameraViewfinderView.get()));
}

void ViewController::focusAtViewfinderPoint(cg::Point location) {
    if (thereIsNoCamera) {
        displayAlert("camera error");
        return;
    }
    // Without a preview number lens 0 is assumed, and a lens with no entry in cameraSide counts as
    // a back lens, so its touch is not mirrored.
    const int lens = currentPreviewCameraNumber.value_or(0);
    const bool front = lens >= 0 && lens < static_cast<int>(cameraSide.size()) && cameraSide[lens] == "front";
    const cg::Rect guide = imageRatioGuideFrame();
    fnd::log("focus position : " + fnd::numberText(location.x) + ", " + fnd::numberText(location.y) +
             " - where : " + fnd::numberText(guide.minX()) + ", " + fnd::numberText(guide.minY()) + ", " +
             fnd::numberText(guide.width()) + ", " + fnd::numberText(guide.height()));
    // Not forced, so that touching the same spot twice goes back to continuous focus.
    if (const std::optional<cg::Point> point = capture::focusPointForTouch(location, screenSize, front, guide))
        setFocusPoint(false, point->x, point->y);
}

// Either locks focus and exposure on a new point and draws its circle, or, when an unforced point
// repeats the stored one, returns the lens to continuous modes at the centre.
void ViewController::setFocusPoint(bool force, double x, double y) {
    fnd::log("preview device: " + (currentPreviewCamera ? currentPreviewCamera->localizedName() : std::string("none")));
    if (!currentPreviewCamera) return;
    av::CaptureDevice& device = *currentPreviewCamera;
    const int lens = currentPreviewCameraNumber.value_or(0);
    // A lens outside the list can still be focused, but its point is neither read nor remembered.
    const bool known = lens >= 0 && lens < static_cast<int>(cameraFocusPoint.size());
    const cg::Point stored = known ? cameraFocusPoint[lens] : capture::kNoFocusPoint;

    // Each mode and point only where the device has it: a fixed-focus lens still meters.
    auto apply = [&device](av::PointOfInterest point, av::FocusMode focus, av::ExposureMode exposure) {
        // The point goes before the mode: in AVFoundation setting a point starts nothing by
        // itself, and the mode set after it makes the device use it.
        if (device.isFocusPointOfInterestSupported()) device.setFocusPointOfInterest(point);
        if (device.isFocusModeSupported(focus)) device.setFocusMode(focus);
        if (device.isExposurePointOfInterestSupported()) device.setExposurePointOfInterest(point);
        if (device.isExposureModeSupported(exposure)) device.setExposureMode(exposure);
    };

    if (!force && capture::repeatsFocusPoint(stored, x, y)) {
        fnd::log("same focus point - reset to center continuous autofocus");
        RemovePointInCamera();
        // Forgetting the point makes a third touch at the same place count as a new one.
        if (known) cameraFocusPoint[lens] = capture::kNoFocusPoint;
        if (!lockDevice(device)) return;
        apply({0.5, 0.5}, av::FocusMode::ContinuousAutoFocus, av::ExposureMode::ContinuousAutoExposure);
        device.unlockForConfiguration();
        return;
    }
    fnd::log("new focus point");
    // Stored before the lock is tried, so a later switch to this lens applies the point even if
    // the lock fails now. The circle is drawn only after the device was configured.
    if (known) cameraFocusPoint[lens] = cg::Point{x, y};
    if (!lockDevice(device)) return;
    apply({x, y}, av::FocusMode::AutoFocus, av::ExposureMode::AutoExpose);
    device.unlockForConfiguration();
    fnd::log("focus point " + fnd::numberText(x) + ", " + fnd::numberText(y));
    const bool front = lens >= 0 && lens < static_cast<int>(cameraSide.size()) && cameraSide[lens] == "front";
    const cg::Point centre = capture::focusCircleCentre(x, y, front, imageRatioGuideFrame());
    drawFocusCircle(centre.x, centre.y);
}

void ViewController::drawFocusCircle(double x, double y) {
    cg::Path circle;
    circle.addArc(cg::Point{x, y}, 30, 0, 2 * std::numbers::pi, true);
    focusCircleLayer->setPath(std::move(circle));
    focusCircleLayer->setFillColor(cg::Color::black().withAlpha(0.2));
    focusCircleLayer->setStrokeColor(cg::Color::white().withAlpha(0.5));
    focusCircleLayer->setLineWidth(0.5);
    // Inserted at each draw because RemovePointInCamera takes the layer out of its parent.
    insertFocusCircleAboveControls();
}

// Hides the circle only. The stored point stays, which lets a lens switch bring it back; whoever
// resets the focus clears it separately.
void ViewController::RemovePointInCamera() { focusCircleLayer->removeFromSuperlayer(); }

}  // namespace app
