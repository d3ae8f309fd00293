/*
 * Keeps the table of lenses, a set of parallel lists in which one index means the same lens
 * throughout, and decides which lenses capture and which one is previewed. discoverCameras fills
 * the lists and picks the starting lenses; after that, a button press goes through
 * selectPreviewCamera, which may toggle the capture state, swap the session's input and store the
 * choice for the current preset. The free functions in front hold the rules on plain values,
 * without touching the controller. Discovery has to run first, because a lens number is accepted
 * only when the table has it.
 */
#include "capture/LensTable.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumberText.h"

namespace capture {

// The dual and TrueDepth cameras are asked for as well, but lensTypeOfDevice has no word for them,
// so discoverCameras logs them and leaves them out of the table.
const std::vector<av::DeviceType>& lensDiscoveryTypes() {
    static const std::vector<av::DeviceType> types{
        av::DeviceType::BuiltInUltraWideCamera, av::DeviceType::BuiltInWideAngleCamera,
        av::DeviceType::BuiltInTelephotoCamera, av::DeviceType::BuiltInDualCamera,
        av::DeviceType::BuiltInTrueDepthCamera};
    return types;
}

std::optional<std::string> lensTypeOfDevice(std::string_view rawTypeName) {
    if (rawTypeName == "AVCaptureDeviceTypeBuiltInTelephotoCamera") return "tele";
    if (rawTypeName == "AVCaptureDeviceTypeBuiltInWideAngleCamera") return "wide";
    if (rawTypeName == "AVCaptureDeviceTypeBuiltInUltraWideCamera") return "ultrawide";
    return std::nullopt;
}

// Any position other than the back counts as front, an unspecified one included.
std::string lensSideOfPosition(av::Position position) { return position == av::Position::Back ? "back" : "front"; }

// The stored number is compared in 64 bits before it is narrowed. With 3 lenses, 2 stays 2, while
// 5 or -1 becomes 0. With no lenses the answer is also 0, which is then no valid index, so callers
// test for an empty table first.
int previewLensOrFirst(std::int64_t stored, int lensCount) {
    return stored >= 0 && stored < lensCount ? static_cast<int>(stored) : 0;
}

bool isActive(const std::optional<std::string>& state) { return state && *state == "active"; }

int activeLensCount(const std::vector<std::optional<std::string>>& states, int count) {
    // The clamp keeps the counted range inside the list, even for a negative count or one beyond
    // its end.
    const int upTo = std::clamp(count, 0, static_cast<int>(states.size()));
    return static_cast<int>(std::count_if(states.begin(), states.begin() + upTo, isActive));
}

// The text has exactly `count` entries however short the list is: one "active" with count 3 gives
// "active,inactive,inactive". A count of 0 gives an empty text.
std::string joinedCaptureStates(const std::vector<std::optional<std::string>>& states, int count) {
    std::string joined;
    for (int n = 0; n < count; ++n) {
        if (n > 0) joined += ',';
        const bool known = n < static_cast<int>(states.size()) && states[n];
        joined += known ? *states[n] : "inactive";
    }
    return joined;
}

cg::Color lensButtonBackground(bool active, bool front, const cg::Color& activeColour,
                               const cg::Color& inactiveColour) {
    // Front lenses ignore both given colours and show their state by opacity alone.
    if (front) return cg::Color::orange().withAlpha(active ? 0.7 : 0.2);
    return active ? activeColour.withAlpha(0.5) : inactiveColour.withAlpha(0.2);
}

// Orders {2, 0, 1} with all three lenses active give 1, 2, 0. Inactive lenses drop out.
std::vector<int> activationOrderedLenses(const std::vector<int>& activationOrders,
                                         const std::vector<std::optional<std::string>>& states) {
    std::vector<int> lenses;
    for (int n = 0; n < static_cast<int>(states.size()); ++n)
        if (isActive(states[n])) lenses.push_back(n);
    // A lens without an order of its own is sorted by its number; the stable sort then leaves
    // equal orders in rising lens number.
    auto orderOf = [&](int n) { return n < static_cast<int>(activationOrders.size()) ? activationOrders[n] : n; };
    std::stable_sort(lenses.begin(), lenses.end(), [&](int a, int b) { return orderOf(a) < orderOf(b); });
    return lenses;
}

std::optional<double> formatWidthHeightRatio(double width, double height) {
    // Written as a negated comparison so that NaN is turned down along with zero and negative
    // sizes.
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
    return width / height;
}

std::string lensListText(const std::vector<int>& lenses) {
    std::string text = "[";
    for (std::size_t i = 0; i < lenses.size(); ++i) text += (i ? ", " : "") + std::to_string(lenses[i]);
    return text + "]";
}

}  // namespace capture

namespace app {

namespace {

// Writes a lens's entry when the table has it: the table's lists are filled
// by discovery and by the lens buttons, and may be shorter than a number.
template <class T>
void setLensEntry(std::vector<T>& list, int lens, T value) {
    if (lens >= 0 && lens < static_cast<int>(list.size())) list[lens] = std::move(value);
}

}  // namespace

// Appends one entry per usable device to each list, then sets the starting preview and capture
// lenses. It expects the lists to be empty, as it does not clear them.
void ViewController::discoverCameras() {
    const auto discovery = av::CaptureDeviceDiscoverySession::discoverySession(
        capture::lensDiscoveryTypes(), av::MediaType::Video, av::Position::Unspecified);
    std::string list;
    for (const auto& device : discovery.devices()) list += (list.empty() ? "" : ", ") + device->localizedName();
    fnd::log("number of devices found: " + std::to_string(discovery.devices().size()) + " - " + list);

    for (const auto& device : discovery.devices()) {
        const std::string_view rawType = av::rawName(device->deviceType());
        fnd::log("device type " + std::string(rawType) + " at position " +
                 std::to_string(static_cast<int>(device->position())));
        const std::optional<std::string> type = capture::lensTypeOfDevice(rawType);
        if (!type) continue;
        // Tested after the type, so devices that are skipped do not use up places.
        if (allCameras.size() == static_cast<std::size_t>(capture::kMaximumLenses)) {
            fnd::log("more than " + std::to_string(capture::kMaximumLenses) + " lenses: the others are left out");
            break;
        }
        // These lists must grow together; an entry missing from one would shift the later lenses
        // against the others.
        allCameras.push_back(device);
        cameraCaptureState.emplace_back("inactive");
        cameraPreviewState.emplace_back("inactive");
        cameraType.push_back(*type);
        cameraFocusPoint.push_back(capture::kNoFocusPoint);
        cameraSide.push_back(capture::lensSideOfPosition(device->position()));
    }

    if (allCameras.empty()) {
        fnd::log("there is no available camera");
        currentPreviewCameraNumber = 0;
        return;
    }
    thereIsNoCamera = false;
    // The number stored for the preset may point past the lenses found now, and falls back to the
    // first.
    const int preview = capture::previewLensOrFirst(
        appDefaults.integerForKey(presetKey(keys::activeViewfinderSourceNumber, currentPresetName())),
        static_cast<int>(allCameras.size()));
    currentPreviewCameraNumber = preview;
    previewCameraNumberBeforeCaptures = preview;
    currentPreviewCamera = allCameras[preview];
    // Capture starts with lens 0 whichever lens is previewed, and the capture sequence below gets
    // the same number.
    cameraCaptureState[0] = "active";
    cameraPreviewState[preview] = "active";
    fnd::log("append camera by default to take one pic");
    captureSequenceCameraNumbers.push_back(0);
}

// Reads currentPreviewCamera, which must be set beforehand. The old inputs go first, so the
// session holds one camera at a time; if the new device gives no input, the session is left
// without one.
void ViewController::attachPreviewCameraToSession() {
    for (const auto& input : captureSession.inputs()) captureSession.removeInput(input);
    std::string error;
    auto input = av::CaptureDeviceInput::deviceInputWithDevice(currentPreviewCamera, &error);
    if (!input) {
        fnd::log("could not attach the preview camera: " + error);
        return;
    }
    captureSession.addInput(std::move(input));
    // The photo output is made at the first attachment and stays in the session through later lens
    // changes.
    if (photoOutput) return;
    photoOutput = av::CapturePhotoOutput::create();
    photoOutput->setPreparedPhotoSettingsArray(
        {av::CapturePhotoSettings::photoSettingsWithFormat({{av::kVideoCodecKey, av::kVideoCodecTypeJPEG}})});
    captureSession.addOutput(photoOutput);
}

// Without any camera the answer is a 4:3 size, so a ratio can still be computed. A size of 0 x 0
// means unknown, and formatWidthHeightRatio rejects it.
std::pair<double, double> ViewController::currentPreviewFormatDimensions() const {
    if (thereIsNoCamera) return {4000, 3000};
    if (!currentPreviewCamera) return {0, 0};
    const std::optional<av::CaptureDeviceFormat> format = currentPreviewCamera->activeFormat();
    if (!format) return {0, 0};
    return {format->dimensions.width, format->dimensions.height};
}

// Measures the current preview camera, not the lens of that number, so the lens must already have
// been made the preview one. An unknown size is stored as zeros, but the last ratio is kept.
void ViewController::measurePreviewLensFormat(int lensNumber) {
    const auto [width, height] = currentPreviewFormatDimensions();
    setLensEntry(cameraOriginalCaptureSize, lensNumber, cg::Size{width, height});
    if (const std::optional<double> ratio = capture::formatWidthHeightRatio(width, height)) {
        setLensEntry(cameraOriginalWidthHeightRatio, lensNumber, *ratio);
    } else {
        fnd::log("the format of lens " + std::to_string(lensNumber) + " has no size; its ratio stays as it was");
    }
}

// With activateIfInactive set, choosing another lens previews it and switches its capture on,
// while choosing the previewed lens again toggles its capture. Without it, the lens is attached
// anew, even if it is the same one, and the capture states stay as they are.
void ViewController::selectPreviewCamera(int lensNumber, bool activateIfInactive) {
    if (lensNumber < 0 || lensNumber >= static_cast<int>(allCameras.size())) {
        fnd::log("no lens " + std::to_string(lensNumber) + " to preview");
        return;
    }
    const std::optional<int> previous = currentPreviewCameraNumber;
    previousPreviewCameraNumber = previous;
    currentPreviewCameraNumber = lensNumber;

    if (!previous || lensNumber != *previous || !activateIfInactive) {
        fnd::log("a new preview cam");
        // The toggle is reached only for an inactive lens, so in this branch it can switch a lens
        // on but not off.
        if (lensNumber < static_cast<int>(cameraCaptureState.size()) &&
            !capture::isActive(cameraCaptureState[lensNumber]) && activateIfInactive)
            toggleInputCaptureState(lensNumber);
        // The old lens is cleared before the new one is marked. When both are the same lens, the
        // reverse order would leave it inactive.
        if (previous) {
            paintLensButtonPreviewBorder(*previous, false);
            setLensEntry(cameraPreviewState, *previous, std::string("inactive"));
        }
        paintLensButtonPreviewBorder(lensNumber, true);
        setLensEntry(cameraPreviewState, lensNumber, std::string("active"));
        currentPreviewCamera = allCameras[lensNumber];
        attachPreviewCameraToSession();

        // Each lens keeps its own focus point, which is put back on its return; a lens without one
        // has the point removed from the camera.
        const cg::Point focus = lensNumber < static_cast<int>(cameraFocusPoint.size()) ? cameraFocusPoint[lensNumber]
                                                                                       : capture::kNoFocusPoint;
        if (focus == capture::kNoFocusPoint) {
            fnd::log("no focus set");
            RemovePointInCamera();
        } else {
            fnd::log("focus set at " + fnd::numberText(focus.x) + ", " + fnd::numberText(focus.y));
            setFocusPoint(true, focus.x, focus.y);
        }
    } else {
        fnd::log("the same preview cam " + std::to_string(lensNumber));
        toggleInputCaptureState(lensNumber);
    }

    updateViewfinderRatioGuides();
    if (appDefaults.stringForKey(presetKey(keys::outputButtonsVisible, currentPresetName())) == "hidden")
        refreshOutputDigest();
    // Comes after the switch because it measures the camera now previewed. The number stored next
    // is the one discoverCameras reads for its starting preview.
    measurePreviewLensFormat(lensNumber);
    appDefaults.setInteger(presetKey(keys::activeViewfinderSourceNumber, currentPresetName()), lensNumber);
    appDefaults.synchronize();
    setTorchMode(torchToggleState ? "on" : "off");
}

void ViewController::toggleInputCaptureState(int lensNumber) {
    fnd::log("select input capture");
    fnd::log("switching capture state");
    // A number outside the table changes no state, yet the states are still saved and the guides
    // refreshed.
    if (lensNumber >= 0 && lensNumber < static_cast<int>(cameraCaptureState.size())) {
        if (capture::isActive(cameraCaptureState[lensNumber])) {
            // The last active lens is never switched off.
            if (capture::activeLensCount(cameraCaptureState, cameraNumberForRealOrSimulator) > 1) {
                cameraCaptureState[lensNumber] = "inactive";
                paintLensButtonCaptureState(lensNumber);
            }
        } else {
            cameraCaptureState[lensNumber] = "active";
            paintLensButtonCaptureState(lensNumber);
        }
    }
    // Bounded by the list's length, so the stored text names no lens that the table lacks: a
    // camera number of 5 with 3 entries saves three words.
    const std::string states = capture::joinedCaptureStates(
        cameraCaptureState, std::min<int>(cameraNumberForRealOrSimulator, static_cast<int>(cameraCaptureState.size())));
    appDefaults.setString(presetKey(keys::inputStates, currentPresetName()), states);
    fnd::log(states);
    appDefaults.synchronize();
    updateViewfinderRatioGuides();
    if (appDefaults.stringForKey(presetKey(keys::outputButtonsVisible, currentPresetName())) == "hidden")
        refreshOutputDigest();
}

void ViewController::SelectCameraWithSender(const ui::View& sender) {
    hapticFeedback("select");
    // The button's tag is its lens number, and `true` makes a second press on the previewed lens
    // toggle its capture.
    selectPreviewCamera(sender.tag(), true);
    fnd::log("camera selected");
    updateViewfinderRatioGuides();
    dwarfUndwarfInputsWithForceUndwarf(true, false);
}

}  // namespace app
