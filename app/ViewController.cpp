#include "app/ViewController.h"

namespace app {
namespace {

// A new inert view that answers to its field's name.
template <class T>
std::shared_ptr<T> named(std::shared_ptr<T> view, const char* name) {
    view->setName(name);
    return view;
}

}  // namespace

ViewController::ViewController(const AppEnvironment& environment)
    : VocabularyTables(vocabularyTables()), appDefaults(environment.defaults), runLoop(environment.runLoop),
      documentsFolder(environment.documents), bundleFolder(environment.bundle), randomSource(environment.random),
      services(environment.services) {
    // Handed-in devices become the platform's, so every layer below uses them.
    if (services.camera) av::setCaptureBackend(services.camera);
    if (services.haptics) dev::setFeedbackSink(services.haptics);

    createInertViews();
    // The editor starts closed.
    wholeScreenEditorViewButton->setAlpha(0);
    setUpEditorPageControl();

    if (std::optional<std::filesystem::path> welcome = findBundleResource(bundleFolder, "html/00_welcome", "html")) {
        theInfoWebViewURL = fnd::Url::fileUrl(welcome->string());
    }
}

void ViewController::createInertViews() {
    view = named(std::make_shared<ui::View>(), "view");
    cameraViewfinderView = named(std::make_shared<ui::View>(), "cameraViewfinderView");
    cameraControlsView = named(std::make_shared<ui::PassThroughUIView>(), "cameraControlsView");
    overlayPageView = named(std::make_shared<ui::PassThroughUIView>(), "overlayPageView");
    infoWindowWebView->setName("infoWindowWebView");
    cameraViewfinderSkinImage = named(std::make_shared<ui::ImageView>(), "cameraViewfinderSkinImage");
    cameraViewfinderTitleOnSkinImage = named(std::make_shared<ui::ImageView>(), "cameraViewfinderTitleOnSkinImage");
    viewfinderSkinImage = named(std::make_shared<ui::ImageView>(), "viewfinderSkinImage");
    viewfinderSkinTLC = named(std::make_shared<ui::ImageView>(), "viewfinderSkinTLC");
    viewfinderSkinTB = named(std::make_shared<ui::ImageView>(), "viewfinderSkinTB");
    viewfinderSkinTRC = named(std::make_shared<ui::ImageView>(), "viewfinderSkinTRC");
    viewfinderSkinRB = named(std::make_shared<ui::ImageView>(), "viewfinderSkinRB");
    viewfinderSkinBRC = named(std::make_shared<ui::ImageView>(), "viewfinderSkinBRC");
    viewfinderSkinBB = named(std::make_shared<ui::ImageView>(), "viewfinderSkinBB");
    viewfinderSkinBLC = named(std::make_shared<ui::ImageView>(), "viewfinderSkinBLC");
    viewfinderSkinLB = named(std::make_shared<ui::ImageView>(), "viewfinderSkinLB");
    viewfinderSkinUnderneathImage = named(std::make_shared<ui::ImageView>(), "viewfinderSkinUnderneathImage");
    simulatorFalsePreviewFrontWideImage =
        named(std::make_shared<ui::ImageView>(), "simulatorFalsePreviewFrontWideImage");
    cameraSequenceCaptureProcessActivityIndicator =
        named(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::Medium),
              "cameraSequenceCaptureProcessActivityIndicator");
    capturingPhotoProcessActivityIndicator =
        named(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::Large),
              "capturingPhotoProcessActivityIndicator");
    alertTextDisplayUITextView = named(std::make_shared<ui::TextView>(), "alertTextDisplayUITextView");
    appInfoButton = named(std::make_shared<ui::Button>(), "appInfoButton");
    frameskinFilmulatorPanelPreviewView = named(std::make_shared<ui::View>(), "frameskinFilmulatorPanelPreviewView");
    frameskinFilmulatorPreviewImageView =
        named(std::make_shared<ui::ImageView>(), "frameskinFilmulatorPreviewImageView");
    cameraTriggerButton = named(std::make_shared<ui::Button>(), "cameraTriggerButton");
    flashToggleButton = named(std::make_shared<ui::Button>(), "flashToggleButton");
    insaturatorButton = named(std::make_shared<ui::Button>(), "insaturatorButton");
    filmulatorButton = named(std::make_shared<ui::Button>(), "filmulatorButton");
    frameskinButton = named(std::make_shared<ui::Button>(), "frameskinButton");
    cameraFilterButton = named(std::make_shared<ui::Button>(), "cameraFilterButton");
    cameraTimerButton = named(std::make_shared<ui::Button>(), "cameraTimerButton");
    cameraTimerDisplayOverlayTextView = named(std::make_shared<ui::TextView>(), "cameraTimerDisplayOverlayTextView");
    presetPageControl = named(std::make_shared<ui::PageControl>(), "presetPageControl");
    variatorSlider = named(std::make_shared<ui::Slider>(), "variatorSlider");
    inputSwitchButtonsButton = named(std::make_shared<ui::Button>(), "inputSwitchButtonsButton");
    outputSwitchButtonsButton = named(std::make_shared<ui::Button>(), "outputSwitchButtonsButton");
    frameskinFilmulatorPanelView = named(std::make_shared<ui::View>(), "frameskinFilmulatorPanelView");
    frameskinFilmulatorExamplePhotoButton =
        named(std::make_shared<ui::Button>(), "frameskinFilmulatorExamplePhotoButton");
    frameskinDescriptionTextView = named(std::make_shared<ui::TextView>(), "frameskinDescriptionTextView");
    filmulatorLogoButton = named(std::make_shared<ui::Button>(), "filmulatorLogoButton");
    filmulatorDescriptionTextView = named(std::make_shared<ui::TextView>(), "filmulatorDescriptionTextView");
    closeFrameskinFilmulatorPanelButton = named(std::make_shared<ui::Button>(), "closeFrameskinFilmulatorPanelButton");
    inputButtonsDisplayButton = named(std::make_shared<ui::Button>(), "inputButtonsDisplayButton");
    outputButtonsDisplayButton = named(std::make_shared<ui::Button>(), "outputButtonsDisplayButton");
    inputDigestButton = named(std::make_shared<ui::Button>(), "inputDigestButton");
    outputDigestButton = named(std::make_shared<ui::Button>(), "outputDigestButton");
    inputDigestTextView = named(std::make_shared<ui::TextView>(), "inputDigestTextView");
    outputDigestTextView = named(std::make_shared<ui::TextView>(), "outputDigestTextView");
    viewfinderGuidesView = named(std::make_shared<ui::PassThroughUIView>(), "viewfinderGuidesView");
    imageRatioGuideView = named(std::make_shared<ui::View>(), "imageRatioGuideView");
    imageRatioCacheGuideView = named(std::make_shared<ui::View>(), "imageRatioCacheGuideView");
    imageRatioGuideCacheShape = std::make_shared<ui::ShapeLayer>();
    imageRatioGuideCacheShape->setName("imageRatioGuideCacheShape");
    referenceOverlayGuideView = named(std::make_shared<ui::ImageView>(), "referenceOverlayGuideView");
    teleOnWideInfiniteGuideView = named(std::make_shared<ui::View>(), "teleOnWideInfiniteGuideView");
    teleOnWideInfiniteGuideRatioView = named(std::make_shared<ui::View>(), "teleOnWideInfiniteGuideRatioView");
    teleOnWideCurrentFocusGuideRatioView = named(std::make_shared<ui::View>(), "teleOnWideCurrentFocusGuideRatioView");
    teleOnUltrawideInfiniteGuideView = named(std::make_shared<ui::View>(), "teleOnUltrawideInfiniteGuideView");
    teleOnUltrawideInfiniteGuideRatioView =
        named(std::make_shared<ui::View>(), "teleOnUltrawideInfiniteGuideRatioView");
    teleOnUltrawideCurrentFocusGuideRatioView =
        named(std::make_shared<ui::View>(), "teleOnUltrawideCurrentFocusGuideRatioView");
    inputSubmenuButtonsButton = named(std::make_shared<ui::Button>(), "inputSubmenuButtonsButton");
    outputSubmenuButtonsView = named(std::make_shared<ui::View>(), "outputSubmenuButtonsView");
    wholeScreenEditorViewButton = named(std::make_shared<ui::Button>(), "wholeScreenEditorViewButton");
    editorPageControl = named(std::make_shared<ui::PageControl>(), "editorPageControl");
    editorProcessActivityIndicator =
        named(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::Large),
              "editorProcessActivityIndicator");
    currentPictureFrameskinButton = named(std::make_shared<ui::Button>(), "currentPictureFrameskinButton");
    currentPictureInsaturatorButton = named(std::make_shared<ui::Button>(), "currentPictureInsaturatorButton");
    currentPictureFilmulatorButton = named(std::make_shared<ui::Button>(), "currentPictureFilmulatorButton");
    currentPictureTransmodifierButton = named(std::make_shared<ui::Button>(), "currentPictureTransmodifierButton");
    currentPictureVariatorSlider = named(std::make_shared<ui::Slider>(), "currentPictureVariatorSlider");
    currentPictureUpLuminosityButton = named(std::make_shared<ui::Button>(), "currentPictureUpLuminosityButton");
    currentPictureDownLuminosityButton = named(std::make_shared<ui::Button>(), "currentPictureDownLuminosityButton");
    currentPictureUpContrastButton = named(std::make_shared<ui::Button>(), "currentPictureUpContrastButton");
    currentPictureDownContrastButton = named(std::make_shared<ui::Button>(), "currentPictureDownContrastButton");
    lastPictureTakenPreviewButton = named(std::make_shared<ui::Button>(), "lastPictureTakenPreviewButton");
    editorMenuAllSubBarButton = named(std::make_shared<ui::Button>(), "editorMenuAllSubBarButton");
    currentPictureLayer1Button = named(std::make_shared<ui::Button>(), "currentPictureLayer1Button");
    currentPictureLayer2Button = named(std::make_shared<ui::Button>(), "currentPictureLayer2Button");
    currentPictureLayer3Button = named(std::make_shared<ui::Button>(), "currentPictureLayer3Button");
    for (const auto& layer : {currentPictureLayer1Button, currentPictureLayer2Button, currentPictureLayer3Button})
        layer->setBackgroundColor(cg::Color::white(1.0, 0.2));
    currentPictureBackgroundVicaSettingsPlaneButton =
        named(std::make_shared<ui::Button>(), "currentPictureBackgroundVicaSettingsPlaneButton");
    currentPictureBackgroundPreImageSettingsPlaneButton =
        named(std::make_shared<ui::Button>(), "currentPictureBackgroundPreImageSettingsPlaneButton");
    currentPictureBackgroundImageLayersPlaneButton =
        named(std::make_shared<ui::Button>(), "currentPictureBackgroundImageLayersPlaneButton");
    currentPictureShareButton = named(std::make_shared<ui::Button>(), "currentPictureShareButton");
    currentPictureCloseButton = named(std::make_shared<ui::Button>(), "currentPictureCloseButton");
    currentPictureCloseButton2 = named(std::make_shared<ui::Button>(), "currentPictureCloseButton2");
    currentPictureCloseButton3 = named(std::make_shared<ui::Button>(), "currentPictureCloseButton3");
}

const std::string& ViewController::currentPresetName() const {
    const bool known = currentCameraPresetNumber >= 0 &&
                       static_cast<std::size_t>(currentCameraPresetNumber) < cameraPresetNames.size();
    return cameraPresetNames[known ? currentCameraPresetNumber : 0];
}

}  // namespace app
