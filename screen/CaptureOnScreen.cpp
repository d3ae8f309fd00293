// What the capture road changes on the camera screen: the lens buttons'
// colours, the flash button, the trigger's border, the countdown and the
// timer button, the capturing indicator, the preset page and the focus circle.

#include "app/ViewController.h"
#include "capture/LensTable.h"
#include "screen/ControllerMetrics.h"
#include "screen/ControlsGeometry.h"
#include "screen/ListAccess.h"

namespace app {

// A lens with no button at n is skipped, so the lists may be shorter than the lens count. A
// missing cameraSide entry counts as not front, and that test has to come before cameraSide[n] is
// read. Capture shows in the background, while the preview state has the border to itself, so one
// button can show both.
void ViewController::paintLensButtonCaptureState(int n) {
    const std::shared_ptr<ui::Button>* button = screen::elementAt(cameraLensActivationButton, n);
    if (!button) return;
    const bool front = screen::elementAt(cameraSide, n) && cameraSide[n] == "front";
    (*button)->setBackgroundColor(capture::lensButtonBackground(screen::holds(cameraCaptureState, n, "active"), front,
                                                                activeCaptureButtonColor, inactiveCaptureButtonColor));
}

void ViewController::paintLensButtonPreviewBorder(int n, bool selected) {
    if (const std::shared_ptr<ui::Button>* button = screen::elementAt(cameraLensActivationButton, n))
        (*button)->layer().setBorderColor(selected ? selectedPreviewButtonColor : ui::Color::white());
}

// One button carries two states: the background follows the flash and paintFlashButtonBorder
// follows the torch, so neither call disturbs what the other has shown.
void ViewController::paintFlashButtonBackground(bool flashOn) {
    flashToggleButton->setBackgroundColor(flashOn ? ui::Color::white() : ui::Color::darkGray());
}

void ViewController::paintFlashButtonBorder(bool torchOn) {
    flashToggleButton->layer().setBorderColor(torchOn ? ui::Color::white() : ui::Color::black());
}

void ViewController::paintTriggerBorder(const cg::Color& colour) {
    cameraTriggerButton->layer().setBorderColor(colour);
}

void ViewController::showTimerOverlay(double alpha) { cameraTimerDisplayOverlayTextView->setAlpha(alpha); }

// The centring comes after the text, since the space above and below depends on how tall the new
// text is.
void ViewController::setTimerOverlayText(const std::string& text) {
    cameraTimerDisplayOverlayTextView->setText(text);
    centerTextViewContentVertically(*cameraTimerDisplayOverlayTextView);
}

void ViewController::setTimerButtonTitle(const std::string& title) { cameraTimerButton->setTitle(title); }

// Reads the trigger's present frame, so it has to run again once the trigger has moved or changed
// size.
void ViewController::placeTimerButtonOnTrigger() {
    cameraTimerButton->setFrame(screen::timerButtonFrame(screen::metricsOf(*this), cameraTriggerButton->frame()));
    // Back to its resting look: the raised mode label painted it blue and white.
    cameraTimerButton->setBackgroundColor(ui::Color::black().withAlpha(0.2));
    cameraTimerButton->setTitleColor(ui::Color::white().withAlpha(0.4));
}

void ViewController::startCaptureActivityIndicator() { capturingPhotoProcessActivityIndicator->startAnimating(); }

void ViewController::stopCaptureActivityIndicator() { capturingPhotoProcessActivityIndicator->stopAnimating(); }

void ViewController::setPresetPageControlPage(int page) { presetPageControl->setCurrentPage(page); }

// Places the circle among the root view's own sublayers, just over the controls' layer, so that
// the controls don't cover it. This relies on cameraControlsView being a direct subview of view.
void ViewController::insertFocusCircleAboveControls() {
    view->layer().insertSublayerAbove(focusCircleLayer, &cameraControlsView->layer());
}

cg::Rect ViewController::imageRatioGuideFrame() const { return imageRatioGuideView->frame(); }

bool ViewController::frameskinSwitchSelected() const { return frameskinButton->isSelected(); }

}  // namespace app
