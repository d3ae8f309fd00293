// The app info button: a tap shows the last picture or the info pages, a
// long press the info pages; vertical swipes switch the composition guides on
// and off and step their mode, per preset.

#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "interaction/GuideModes.h"
#include "platform/foundation/Locale.h"
#include "platform/ui/Animation.h"

namespace app {

namespace {

constexpr double kGuideFadeSeconds = 0.5;

// A button that does not exist yet counts as holding no picture, so the pointer is tested before
// its image is read.
bool previewStripHoldsPicture(const ViewController& c) {
    return c.lastPictureTakenPreviewButton && c.lastPictureTakenPreviewButton->currentImage().hasBitmap();
}

}  // namespace

void ViewController::HandleAppInfoButtonTap() {
    logText("short press");
    if (previewStripHoldsPicture(*this)) {
        logText("image taken");
        revealLastPictureTakenPreview();
    } else {
        logText("no image taken");
        RevealInfoWebView();
    }
}

void ViewController::HandlePreferenceButtonLongGestureWithGestureReconizer(ui::GestureRecognizer& sender) {
    logText("long press");
    // The pages open when the press is recognised, not when the finger lifts. Whether a picture
    // exists changes only the log here, unlike in the tap handler.
    if (sender.state() == ui::GestureState::Began) {
        logText(previewStripHoldsPicture(*this) ? "image taken" : "no image taken");
        RevealInfoWebView();
        logText("start");
    } else if (sender.state() == ui::GestureState::Ended) {
        logText("end");
    }
}

void ViewController::HandlePreferenceButtonDownGesture() {
    logText("swiped down");
    updateReferenceOverlayGuide();
    displayAlert(fnd::localized("ref guides on"));
    const std::string& P = currentPresetName();
    // Guides that are fully visible step to their next mode. Otherwise the swipe only fades them
    // in and leaves the mode as it was.
    if (referenceOverlayGuideView->alpha() == 1.0) {
        const int count = static_cast<int>(activeReferenceOverlayGuideModesNames.size());
        // With 3 modes, index 2 goes back to 0. With no modes the result is 0 as well, which is
        // not a valid index then.
        activeReferenceOverlayGuideModeCurrentIndex =
            interaction::nextGuideModeIndex(activeReferenceOverlayGuideModeCurrentIndex, count);
        // Needed a second time because the index has changed since the call at the top.
        updateReferenceOverlayGuide();
        // The count is tested before the list is read, since index 0 of an empty list would be out
        // of bounds. An empty mode name is then shown and stored.
        const std::string mode =
            count ? activeReferenceOverlayGuideModesNames[activeReferenceOverlayGuideModeCurrentIndex] : "";
        displayAlert(mode + " " + fnd::localized("ref"));
        appDefaults.setString(presetKey(keys::referenceOverlayGuide, P), mode);
        appDefaults.synchronize();
    } else {
        // The block holds its own copy of the preset name, so it does not depend on this method's
        // local reference when it runs.
        ui::animate(kGuideFadeSeconds, [this, P] {
            referenceOverlayGuideView->setAlpha(1.0);
            appDefaults.setString(referenceOverlayGuideVisibilityKey(P), "visible");
            appDefaults.synchronize();
        });
    }
}

// Only the visibility is changed and stored. The mode index and the stored mode name are left
// alone, so hiding the guides does not step them.
void ViewController::HandlePreferenceButtonUpGesture() {
    logText("swiped up");
    updateReferenceOverlayGuide();
    displayAlert(fnd::localized("ref guides off"));
    // Taken before the animation starts, so the visibility is stored under the preset that was
    // current at the swipe.
    const std::string P = currentPresetName();
    ui::animate(kGuideFadeSeconds, [this, P] {
        referenceOverlayGuideView->setAlpha(0.0);
        appDefaults.setString(referenceOverlayGuideVisibilityKey(P), "invisible");
        appDefaults.synchronize();
    });
}

void ViewController::HandlePreferenceButtonLeftGesture() { logText("swiped left"); }
void ViewController::HandlePreferenceButtonRightGesture() { logText("swiped right"); }

bool ViewController::prefersHomeIndicatorAutoHidden() const { return true; }

// The window of this program has no home indicator to refresh: only the background changes.
void ViewController::viewDidAppear(bool) { view->setBackgroundColor(ui::Color::clear()); }

}  // namespace app
