#include "app/ViewController.h"

namespace app {

ViewController::ViewController(const AppEnvironment& environment)
    : appDefaults(environment.defaults),
      runLoop(environment.runLoop),
      documentsFolder(environment.documents),
      bundleFolder(environment.bundle),
      randomSource(environment.random),
      services(environment.services) {
    // Handed-in devices become the platform's, so every layer below uses them.
    if (services.camera) av::setCaptureBackend(services.camera);
    if (services.haptics) dev::setFeedbackSink(services.haptics);
    const VocabularyTables& tables = vocabularyTables();
    insaturatorPresetNames = tables.insaturatorPresetNames;
    outputPresetFilmulatorTypesMatrix = tables.outputPresetFilmulatorTypesMatrix;
    cameraFrameskinMatrix = tables.cameraFrameskinMatrix;
    cameraTimerModesMatrix = tables.cameraTimerModesMatrix;
    cameraPresetNames = tables.cameraPresetNames;
    cameraOutputFormatButtonStrings = tables.cameraOutputFormatButtonStrings;
    cameraPresetInputRatioStrings = tables.cameraPresetInputRatioStrings;
    cameraPresetInputRatios = tables.cameraPresetInputRatios;
    outputPresetSubMenuChoices1 = tables.outputPresetSubMenuChoices1;
    outputPresetFileTypeStrings = tables.outputPresetFileTypeStrings;
    outputPresetBorderTypeStrings = tables.outputPresetBorderTypeStrings;
    outputPresetFilmulatorStateStrings = tables.outputPresetFilmulatorStateStrings;
    outputPresetFilmulatorCodes = tables.outputPresetFilmulatorCodes;
    outputPresetSeparateOutputMinMaxAspectRatios = tables.outputPresetSeparateOutputMinMaxAspectRatios;
    outputPresetMultiOutputMinMaxAspectRatios = tables.outputPresetMultiOutputMinMaxAspectRatios;
    activeReferenceOverlayGuideModesNames = tables.activeReferenceOverlayGuideModesNames;
    editorMenusOrder = tables.editorMenusOrder;
    simulatorLensSeries = tables.simulatorLensSeries;
    simulatorLensSeriesFileName = tables.simulatorLensSeriesFileName;
    simulatorLensSeriesSide = tables.simulatorLensSeriesSide;
    simulatorLensSeriesType = tables.simulatorLensSeriesType;

    if (std::optional<std::filesystem::path> welcome = findBundleResource(bundleFolder, "html/00_welcome", "html")) {
        theInfoWebViewURL = fnd::Url::fileUrl(welcome->string());
    }
}

const std::string& ViewController::currentPresetName() const {
    const bool known = currentCameraPresetNumber >= 0 &&
                       static_cast<std::size_t>(currentCameraPresetNumber) < cameraPresetNames.size();
    return cameraPresetNames[known ? currentCameraPresetNumber : 0];
}

}  // namespace app
