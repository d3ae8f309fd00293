/*
 * Builds the camera screen in one pass: control frames, lens and output buttons, the live preview,
 * overlay pages, and finally the skin pictures and the frame around the preview. The order matters
 * because later steps read frames set by earlier ones, such as the indicators from the trigger and
 * the heading from the viewfinder frame. Three containers share the screen: cameraViewfinderView
 * for the preview and its skin, cameraControlsView for the controls, and overlayPageView on top
 * for messages and the info button. Within a container, z positions decide what covers what where
 * insertion order does not.
 */
#include <memory>

#include "app/ViewController.h"
#include "capture/LensTable.h"
#include "platform/camera/PreviewLayer.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Animation.h"
#include "screen/BundlePictures.h"
#include "screen/ControllerMetrics.h"
#include "screen/ControlsGeometry.h"
#include "screen/GestureBinder.h"
#include "screen/SkinGeometry.h"

namespace app {
namespace {

std::string rectText(const ui::Rect& r) {
    return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ", " + std::to_string(r.width()) + ", " +
           std::to_string(r.height()) + ")";
}

// The preview layer pulls the session's newest preview frame each time it is drawn.
std::shared_ptr<ui::VideoPreviewLayer> makeLivePreviewLayer(av::CaptureSession& session) {
    auto layer = std::make_shared<ui::VideoPreviewLayer>();
    layer->setName("cameraLivePreviewLayer");
    layer->setVideoGravity(ui::VideoGravity::ResizeAspect);
    auto source = std::make_shared<av::CaptureVideoPreviewLayer>(session);
    source->setVideoGravity(av::LayerVideoGravity::ResizeAspect);
    source->setVideoOrientation(av::CaptureVideoOrientation::Portrait);
    // The lambda holds the source by shared pointer, so the source lives as long as the layer
    // keeps this function, although the local variable is gone.
    layer->setFrameSource([source] { return source->currentFrame(); });
    return layer;
}

}  // namespace

// Dereferences the views, buttons and images without checking them, so all of them must have been
// created before this call. The layout follows the metrics read at the start; a change of screen
// size during the call is not picked up by the local g.
void ViewController::buildCameraScreen() {
    const screen::Metrics g = screen::metricsOf(*this);
    const ui::Rect root(0, 0, g.W, g.H);
    view->setFrame(root);

    cameraViewfinderView->setFrame(root);
    cameraViewfinderView->setBackgroundColor(ui::Color::clear());
    cameraControlsView->setFrame(root);

    // The trigger is set up first because the calls after it read its frame. The filter stays
    // before the timer, whose frame it reads while not yet laid out.
    setupTriggerButton();
    setupFlashToggleButton();
    setupInsaturatorButton();
    setupFilmulatorButton();
    setupFrameskinButton();
    setupFilterButton();
    setupTimerButton();
    layoutPresetPageControl();

    if (thereIsNoCamera) {
        // Without a camera the lens count is fixed: 2 when iPadFactor is exactly 2.0, otherwise 3.
        // A still picture takes the place of the live one.
        cameraNumberForRealOrSimulator = iPadFactor == 2.0 ? 2 : 3;
        // The second name of the series is used, so at least two must exist; with fewer the image
        // view keeps its content and is still placed.
        if (simulatorLensSeriesFileName.size() > 1)
            screen::showBundlePicture(*simulatorFalsePreviewFrontWideImage, bundleFolder,
                                      simulatorLensSeriesFileName[1]);
        simulatorFalsePreviewFrontWideImage->setContentMode(ui::ContentMode::ScaleAspectFit);
        simulatorFalsePreviewFrontWideImage->setFrame(root);
        simulatorFalsePreviewFrontWideImage->setBackgroundColor(ui::Color::clear());
        view->insertSubview(simulatorFalsePreviewFrontWideImage, 0);
    } else {
        // The lens table never holds more than nine lenses, whatever the rig reports.
        cameraNumberForRealOrSimulator = std::min(static_cast<int>(cameraType.size()), capture::kMaximumLenses);
    }

    buildInputLensButtons();
    buildOutputButtons();

    // This is for the log line alone. An unset preview number counts as 0, and a number outside
    // cameraSide prints "-" instead of reading past the end, which also covers an empty list.
    const int preview = currentPreviewCameraNumber.value_or(0);
    const std::string previewSide =
        preview >= 0 && static_cast<std::size_t>(preview) < cameraSide.size() ? cameraSide[preview] : "-";
    fnd::log("rr " + previewSide + " - aa " + std::to_string(cameraLensActivationButton.size()) + " - all " +
             std::to_string(cameraType.size()));

    cameraLivePreviewLayer = makeLivePreviewLayer(captureSession);
    cameraLivePreviewLayer->setFrame(cameraViewfinderView->frame());

    layoutActivityIndicators();

    cameraViewfinderView->layer().addSublayer(cameraLivePreviewLayer);
    cameraLivePreviewLayer->setZPosition(100);
    cameraViewfinderView->addSubview(viewfinderSkinImage);

    cameraControlsView->addSubview(cameraFilterButton);
    // The timer has to be in cameraControlsView before the loop below, which uses it as the
    // sibling to insert the four buttons above.
    cameraControlsView->addSubview(cameraTimerButton);
    for (const auto& button : {insaturatorButton, filmulatorButton, frameskinButton, cameraTriggerButton})
        cameraControlsView->insertSubviewAbove(button, cameraTimerButton);
    cameraControlsView->addSubview(cameraSequenceCaptureProcessActivityIndicator);
    cameraControlsView->addSubview(capturingPhotoProcessActivityIndicator);
    cameraControlsView->addSubview(cameraTimerDisplayOverlayTextView);
    cameraControlsView->addSubview(inputSwitchButtonsButton);
    cameraControlsView->addSubview(outputSwitchButtonsButton);

    // These values override insertion order. Within cameraViewfinderView the underneath picture
    // ends at 0, the live preview at 1, the skin frame at 10 and the page control at 20. That is
    // why the underneath picture can be added after the skin frame further down and still lie
    // behind it.
    viewfinderSkinUnderneathImage->layer().setZPosition(0);
    cameraTimerDisplayOverlayTextView->layer().setZPosition(60);
    cameraLivePreviewLayer->setZPosition(2);
    viewfinderSkinImage->layer().setZPosition(10);
    inputSwitchButtonsButton->layer().setZPosition(30);
    outputSwitchButtonsButton->layer().setZPosition(30);
    cameraSequenceCaptureProcessActivityIndicator->layer().setZPosition(20);

    cameraViewfinderView->addSubview(presetPageControl);
    presetPageControl->layer().setZPosition(20);

    createAppInfoButton();

    // Centres the layer vertically: 600 high on a screen of 800 gives y = 100, and a layer as high
    // as the screen gives 0. The skin frame takes the same rectangle for now and is narrowed to
    // the picture later.
    ui::Rect previewFrame = cameraLivePreviewLayer->frame();
    previewFrame.origin.y = (g.H - previewFrame.height()) / 2;
    cameraLivePreviewLayer->setFrame(previewFrame);
    viewfinderSkinImage->setFrame(previewFrame);
    fnd::log("viewfinder frame: " + rectText(previewFrame));
    // This is the value that stays; the 100 and the 2 set earlier are replaced.
    cameraLivePreviewLayer->setZPosition(1);

    view->insertSubview(cameraViewfinderView, 1);

    // Must run before the capturing indicator is moved, because it sets the frame of the alert
    // text from which the indicator's y is computed.
    createMainOverlayPageView();
    createInfoWebView();

    // Only y changes here; x remains from the centring done in layoutActivityIndicators.
    ui::Rect capturing = capturingPhotoProcessActivityIndicator->frame();
    capturing.origin.y = screen::capturingIndicatorY(g, alertTextDisplayUITextView->frame());
    capturingPhotoProcessActivityIndicator->setFrame(capturing);

    createFrameFilmPanelView();
    createFrameFilmPanelPreview();

    buildInputSubmenuButtons(cameraPresetInputRatioStrings);
    buildOutputSubmenuButtons(outputPresetSubMenuChoices1);

    // Replaces the picture from setupTriggerButton. This one is not resized beforehand, and if the
    // skin has no such file the button ends up empty and does not fall back to the earlier
    // picture.
    screen::showBundlePicture(*cameraTriggerButton, bundleFolder, "vicas/" + skinName + "/trigger.png");

    cameraViewfinderSkinImage->setFrame(root);
    screen::showBundlePicture(*cameraViewfinderSkinImage, bundleFolder, "vicas/" + skinName + "/back.jpg");
    cameraViewfinderSkinImage->setAlpha(1);
    // Inserting at 0 pushes the earlier views up, and the heading then goes in at 1. Without a
    // camera the order from the back is therefore skin background, heading, still picture,
    // viewfinder.
    view->insertSubview(cameraViewfinderSkinImage, 0);

    cameraViewfinderTitleOnSkinImage->setFrame(screen::headingFrame(g));
    screen::showBundlePicture(*cameraViewfinderTitleOnSkinImage, bundleFolder, "vordel_title.png");
    cameraViewfinderTitleOnSkinImage->setAlpha(0.8);
    view->insertSubview(cameraViewfinderTitleOnSkinImage, 1);

    // The frame view covers exactly the aspect-fit portrait picture. A format
    // without a size leaves it over the whole preview layer.
    if (std::optional<ui::Rect> picture = screen::previewPictureFrame(g, screen::previewFormatOf(*this))) {
        // Only y and height come from the picture; x and width stay those of the preview layer.
        // The underneath picture, the heading and the border are placed after this, so they follow
        // the final frame.
        viewfinderSkinImage->setFrame(
            ui::Rect(previewFrame.x(), picture->y(), previewFrame.width(), picture->height()));
    } else {
        fnd::log("the preview lens has no format size: the viewfinder frame keeps the preview's");
    }

    viewfinderSkinUnderneathImage->setFrame(viewfinderSkinImage->frame());
    screen::showBundlePicture(*viewfinderSkinUnderneathImage, bundleFolder, "vicas/" + skinName + "/underneath.jpg");
    cameraViewfinderView->addSubview(viewfinderSkinUnderneathImage);

    // The order must match screen::kFramePieces, since view i receives the file named by entry i.
    // Adding or moving a piece means changing both lists and the count of 8 in the loop.
    const std::shared_ptr<ui::ImageView> pieces[] = {viewfinderSkinTLC, viewfinderSkinTB,  viewfinderSkinTRC,
                                                     viewfinderSkinRB,  viewfinderSkinBRC, viewfinderSkinBB,
                                                     viewfinderSkinBLC, viewfinderSkinLB};
    for (std::size_t i = 0; i < 8; ++i) {
        screen::showBundlePicture(*pieces[i], bundleFolder,
                                  "vicas/" + skinName + "/viewfinder/" + screen::kFramePieces[i] + ".png");
        viewfinderSkinImage->addSubview(pieces[i]);
    }
    // Only the width is known at this point, hence the height of 0. It is set before
    // layoutViewfinderSkinBorder runs.
    viewfinderSkinTLC->setFrame(ui::Rect(0, 0, screen::framePieceWidthFor(iPadFactor), 0));
    ui::Rect heading = cameraViewfinderTitleOnSkinImage->frame();
    // The heading's top sits 50 above the viewfinder frame, so a frame starting at 160 puts it at
    // 110. A frame starting higher than 50 gives a negative y and moves the heading's top off the
    // screen.
    heading.origin.y = viewfinderSkinImage->frame().y() - 50;
    cameraViewfinderTitleOnSkinImage->setFrame(heading);
    layoutViewfinderSkinBorder();

    setupVariatorSlider();

    // The controls join the view after the viewfinder and skin, so they lie in front of them, and
    // the overlay page goes directly in front of the controls.
    view->addSubview(cameraControlsView);
    view->insertSubviewAbove(overlayPageView, cameraControlsView);
}

// Needs the indicators to have their size already, as the radius is a third of the width, and the
// trigger to be placed. The trigger's centre can be used unconverted because cameraControlsView,
// which holds both, starts at 0, 0.
void ViewController::layoutActivityIndicators() {
    for (const auto& indicator :
         {cameraSequenceCaptureProcessActivityIndicator, capturingPhotoProcessActivityIndicator}) {
        indicator->setColor(ui::Color::white());
        indicator->setBackgroundColor(ui::Color::black().withAlpha(0.3));
        indicator->layer().setCornerRadius(indicator->frame().width() / 3);
        indicator->setHidesWhenStopped(true);
        indicator->setAlpha(1);
    }
    cameraSequenceCaptureProcessActivityIndicator->setCenter(cameraTriggerButton->center());
    capturingPhotoProcessActivityIndicator->setCenter(view->frame().center());
}

void ViewController::createAppInfoButton() {
    const screen::Metrics g = screen::metricsOf(*this);
    appInfoButton->setFrame(screen::appInfoButtonFrame(g));
    appInfoButton->setBackgroundColor(ui::Color::clear());
    appInfoButton->imageView().setContentMode(ui::ContentMode::ScaleAspectFit);
    appInfoButton->layer().setCornerRadius(appInfoButton->frame().width() / 2);
    appInfoButton->imageView().layer().setCornerRadius(appInfoButton->frame().width() / 2);
    screen::showBundlePicture(*appInfoButton, bundleFolder, "preferences_300x300px.png");
    screen::bindGestures(*this, *appInfoButton, "appInfoButton");
    // Index 0 puts the button behind the other content of the overlay page, so whatever is added
    // there later can cover it.
    overlayPageView->insertSubview(appInfoButton, 0);
}

void ViewController::createMainOverlayPageView() {
    const screen::Metrics g = screen::metricsOf(*this);
    fnd::log("creating the main overlay page view");
    overlayPageView->setFrame(ui::Rect(0, 0, g.W, g.H));
    overlayPageView->setBackgroundColor(ui::Color::clear());
    ui::TextView& alert = *alertTextDisplayUITextView;
    // The alert starts invisible with its text already set; showing it takes a change of alpha.
    // Editing, selection and interaction are all off, so it does not catch touches while it lies
    // over the page.
    alert.setAlpha(0);
    alert.setText("welcome");
    alert.setFont(ui::Font::named("arial", alertTextSize));
    alert.setTextAlignment(ui::TextAlignment::Center);
    alert.setTextColor(ui::Color::black().withAlpha(0.8));
    alert.setBackgroundColor(ui::Color::white().withAlpha(0.3));
    // The frame is computed from alertTextSize, the same size given to the font, so both must
    // change together.
    alert.setFrame(screen::alertTextFrame(g, alertTextSize));
    alert.setEditable(false);
    alert.setSelectable(false);
    alert.setUserInteractionEnabled(false);
    overlayPageView->insertSubviewAbove(alertTextDisplayUITextView, wholeScreenEditorViewButton);
}

void ViewController::createFrameFilmPanelPreview() {
    const screen::Metrics g = screen::metricsOf(*this);
    fnd::log("creating frame film panel preview");
    const ui::Rect T = cameraTriggerButton->frame();
    frameskinFilmulatorPanelPreviewView->setFrame(screen::framePanelPreviewFrame(T));
    frameskinFilmulatorPanelPreviewView->setBackgroundColor(ui::Color::black());
    frameskinFilmulatorPanelPreviewView->setAlpha(0.5);
    ui::ImageView& small = *frameskinFilmulatorPreviewImageView;
    small.setFrame(screen::framePanelPreviewImageFrame(g, T));
    small.setBackgroundColor(ui::Color::black().withAlpha(0.8));
    small.setAlpha(1);
    small.layer().setBorderWidth(0);
    small.layer().setBorderColor(ui::Color::black().withAlpha(0.3));
    small.layer().setCornerRadius(0);
    // The picture is a sibling of the panel, not its child, so the panel's alpha of 0.5 does not
    // fade it.
    cameraViewfinderView->insertSubview(frameskinFilmulatorPanelPreviewView, 0);
    cameraViewfinderView->insertSubview(frameskinFilmulatorPreviewImageView, 11);
    // Logged before the assignments below, so it shows the z positions as they were until now.
    fnd::log("z positions: " + std::to_string(small.layer().zPosition()) + " and trigger " +
             std::to_string(cameraTriggerButton->layer().zPosition()));
    frameskinFilmulatorPanelPreviewView->layer().setZPosition(4);
    small.layer().setZPosition(5);
    // The trigger belongs to cameraControlsView, so 6 ranks it among the controls there: in front
    // of those left at 0, behind the sequence indicator at 20, the switch buttons at 30 and the
    // countdown at 60.
    cameraTriggerButton->layer().setZPosition(6);
}

}  // namespace app
