#pragma once
// The one controller of the application: the whole run-time state lives in
// its fields, and every subsystem's operations are its members. Each
// operation is defined in the folder of its subsystem, and that subsystem
// declares it here when it defines it: no declaration waits for its body.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/BundleFiles.h"
#include "app/CacheFiles.h"
#include "app/DeviceServices.h"
#include "app/Md5Names.h"
#include "app/SettingsPageView.h"
#include "app/VocabularyTables.h"
#include "platform/camera/CaptureDevice.h"
#include "platform/camera/CaptureSession.h"
#include "platform/camera/PhotoOutput.h"
#include "platform/device/ImagePicker.h"
#include "platform/device/Location.h"
#include "platform/device/Motion.h"
#include "platform/foundation/DateStamp.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RandomSource.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/image/Image.h"
#include "platform/image/Metadata.h"
#include "platform/photos/PhotoTypes.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PassThroughUIView.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/VideoPreviewLayer.h"
#include "platform/ui/View.h"
#include "platform/web/WebView.h"

namespace capture {
class EncodingMemo;
class FrameskinArt;
}  // namespace capture

namespace editor {
class PictureMemo;
struct BlendInputs;
}  // namespace editor

namespace app {

// What the controller is given instead of finding it: the settings store, the
// run loop its timers run on, the two folders it reads and writes, the
// source of its random draws and the devices it works with. Tests hand in a
// temporary home, a loop on a virtual clock, where a draw matters a scripted
// source, and a virtual rig with simulated sensors.
struct AppEnvironment {
    fnd::UserDefaults& defaults;
    fnd::RunLoop& runLoop;
    std::filesystem::path documents;  // every file the program writes lives below it
    std::filesystem::path bundle;     // read-only resources; the one place the program finds its bundle
    fnd::RandomSource& random = fnd::systemRandomSource();
    DeviceServices services{};  // cameras, haptics, device, screen, location and motion
};

// The vocabulary tables are fields of the controller like any other; the base
// gives them their first values.
class ViewController : public dev::LocationManagerDelegate, public VocabularyTables {
public:
    // Gives every field its default; asks no platform service for anything.
    explicit ViewController(const AppEnvironment& environment);
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // ---- Application and settings ----
    std::string appVersion = "1.7.9";
    fnd::UserDefaults& appDefaults;
    fnd::RunLoop& runLoop;
    const std::filesystem::path documentsFolder;
    const std::filesystem::path bundleFolder;
    fnd::RandomSource& randomSource;  // every draw of the treatments
    // The single info window, created empty with the controller; styled and
    // first filled once while the camera screen is built.
    std::shared_ptr<web::WebView> infoWindowWebView = std::make_shared<web::WebView>(bundleFolder);
    // Answers the web view's questions with webViewShouldStartLoadWithRequest;
    // set when the info web view is created.
    std::shared_ptr<web::WebViewDelegate> infoWebViewDelegate;
    // The address of the page last loaded by request or by name (none when
    // its file is missing); the welcome page until then.
    std::optional<fnd::Url> theInfoWebViewURL;
    // The program's own settings page (the bundle's settings_page.json), hidden
    // until opened; built by its accessor, which the program calls to place it
    // above the screen.
    std::shared_ptr<SettingsPageView> applicationSettingsPage;
    const std::shared_ptr<SettingsPageView>& applicationSettingsPageView();
    // Shows the page over the whole screen with the store's values; its "Done" hides it.
    void openApplicationSettingsPage();

    // ---- Screen metrics ----
    cg::Size screenSize{0, 0};
    double iPadFactor = 1.0;
    double menusButtonSize = 0.0;
    int alertTextSize = 40;

    // ---- Timers (never scheduled until their operation starts them) ----
    fnd::Timer alertTimer;
    fnd::Timer delayTimer;
    fnd::Timer waitForPreferencesToLoadTimer;
    fnd::Timer waitToShootTimer;
    fnd::Timer triggerTimer;
    fnd::Timer triggerCountdownTimer;
    fnd::Timer submenuExpirationTimer;
    fnd::Timer lastTouchedTimerForDwarf;
    fnd::Timer bottomCollectionMenuTimer;
    fnd::Timer lastPictureTakenPreviewTimer;
    fnd::Timer gyroTimer;
    fnd::Timer motionTimer;

    // ---- Timing and tuning values ----
    double timingForCameraToPrepare = 0.5;
    int quiescentUITimerDuration = 3;
    int lastPictureTakenPreviewTimerDelay = 5;
    double gyroAngleTriggerPrecision = 1.0;
    double howManyEditorSubMenus = 3.0;
    bool dwarfedInterface = false;
    bool activateSimulator = true;

    // ---- Lens table: parallel lists indexed by lens number ----
    // The capture states may hold no value: the preset application copies a
    // stored list that can be shorter than the lens table.
    std::vector<std::string> cameraType;                         // "wide", "ultrawide", "tele"
    std::vector<std::string> cameraSide;                         // "back", "front"
    std::vector<std::optional<std::string>> cameraCaptureState;  // "active", "inactive"
    std::vector<std::string> cameraPreviewState;                 // "active" for the preview lens
    std::vector<cg::Point> cameraFocusPoint;                     // (-10, -10) for none
    std::vector<double> cameraOriginalWidthHeightRatio;
    std::vector<double> cameraCaptureWidthHeightRatio;
    std::vector<cg::Size> cameraOriginalCaptureSize;
    std::vector<int> cameraLensActivationOrder;

    // ---- Camera state ----
    std::optional<int> currentPreviewCameraNumber;
    std::optional<int> previousPreviewCameraNumber;
    std::optional<int> previewCameraNumberBeforeCaptures;
    bool thereIsNoCamera = true;
    bool photoCameraAuthorized = false;
    int cameraNumberForRealOrSimulator = 0;
    bool flashToggleState = false;
    bool torchToggleState = false;
    bool darkCamState = false;
    double screenBrightness = 0.0;
    bool horizontalGyroAlerted = true;
    // The devices handed in by the environment.
    const DeviceServices services;
    // The one session; exactly one lens (the preview lens, or the lens a
    // sequence shoots) feeds it at a time. Lens n's device is allCameras[n].
    av::CaptureSession captureSession;
    std::shared_ptr<av::CapturePhotoOutput> photoOutput;  // made by the first attach, kept for good
    std::shared_ptr<av::CaptureDevice> currentPreviewCamera;
    std::vector<std::shared_ptr<av::CaptureDevice>> allCameras;
    dev::LocationManager locationManager{services.location};
    dev::MotionManager motionManager{services.motion};
    // The drawn focus point; one layer for the controller's life, its path replaced on each draw.
    std::shared_ptr<ui::ShapeLayer> focusCircleLayer = std::make_shared<ui::ShapeLayer>();

    // ---- Capture sequence ----
    std::vector<int> captureSequenceCameraNumbers;
    img::Image capturedImage;
    std::vector<img::Image> capturedImageSequence;
    std::vector<fnd::WallTime> capturedImageSequenceCaptureDate;
    std::vector<int> capturedImageOriginCameraNumber;
    std::vector<std::optional<dev::Location>> capturedImageSequenceGPSCoordinates;  // none without a fix
    bool multiPhotoTakingStarted = false;
    bool singleCaptureFlag = false;
    bool noRatioTriggerFlag = false;
    int currentCameraTimerModeIndex = 0;
    int triggerCountdownSecondsLeft = 0;
    int howManyDelayedGatedTriggersLeft = 0;
    int tempForDoubleAndTripleTriggerCameraPresetNumber = 0;
    bool longPressStarted = false;
    bool triggerLongPressStarted = false;
    bool photoAlbumAccessAuthorized = false;
    // Each photo request gets the next number; the callback of any other
    // request than the awaited one (a shot already given up) is ignored.
    int photoRequestsMade = 0;
    std::optional<int> awaitedPhotoRequest;
    fnd::Timer photoCallbackWatchdogTimer;
    double photoCallbackTimeout = 10.0;  // seconds a shot may take before it counts as failed
    // The names of the sequence's photos, first the folder's (stamps, suffixed within one second).
    std::vector<std::string> capturedImageSequenceStamps;

    // ---- Selection state ----
    int currentCameraPresetNumber = 0;  // never restored at launch
    int currentFilterPresetNumber = 0;  // row of insaturatorPresetNames; 0 is "none"
    bool inputSaturatorBypass = false;
    std::string lastShuffleInsaturatorName;
    int currentFilmulatorIndex = 0;  // row of outputPresetFilmulatorTypesMatrix
    std::string lastShuffleFilmulatorName;
    int currentFrameskinSelectionNumber = 1;  // row of cameraFrameskinMatrix; 1 is the first after "none"
    float variatorSliderValue = 1.0f;
    // Parallel to cameraOutputFormatButtonStrings; no value where the stored list is short.
    std::vector<std::optional<std::string>> cameraOutputModesState;
    int currentPresetSeparateOutputRatioNumber = 0;
    int currentPresetMultiOutputRatioNumber = 0;
    int activeReferenceOverlayGuideModeCurrentIndex = 0;
    std::string activeReferenceOverlayGuideMode = "thirds";
    std::string skinName = "vordel";
    std::string currentFilterCollectionMode = "insaturators";
    std::vector<std::optional<std::string>> currentOutputPresetSubMenuChoicesStrings;
    int longPressInputButtonTapped = 0;
    bool setAllInputs = false;
    int longPressOutputButtonTapped = 0;

    // ---- Vocabulary tables: those of the base (rows in VocabularyTables.cpp), and the ratio texts ----
    StringList outputPresetSeparateOutputRatioStrings;  // empty until start-up fills it
    StringList outputPresetMultiOutputRatioStrings;     // empty until start-up fills it

    // ---- Editor state ----
    double currentPreLuminosityValue = 0.0;
    double currentPreContrastValue = 0.0;
    std::string layer1FileName;
    std::string layer2FileName;
    std::string layer3FileName;
    cg::Color layer1ButtonColor = cg::Color::black();
    cg::Color layer2ButtonColor = cg::Color::black();
    cg::Color layer3ButtonColor = cg::Color::black();
    std::string lastEditorCacheFileName;
    bool loadingFromLibrary = false;

    // ---- Colours ----
    cg::Color activeCaptureButtonColor = cg::Color::blue();
    cg::Color inactiveCaptureButtonColor = cg::Color::black();
    cg::Color selectedPreviewButtonColor = cg::Color::yellow();
    cg::Color imageRatioBorderColor = cg::Color::yellow();
    cg::Color inputDigestStrokeColor = cg::Color::blue();
    cg::Color inputDigestStrokeSelectedColor = cg::Color::yellow();
    cg::Color inputDigestFillColor = cg::Color::blue();
    cg::Color outputDigestStrokeColor = cg::Color::yellow();
    cg::Color outputDigestStrokeSelectedColor = cg::Color::yellow();
    cg::Color outputDigestFillColor = cg::Color::blue();
    cg::Color presetTextBackgroundColor = cg::Color::blue();

    // ---- Views, layers and platform objects ----
    // Created inert (no frame, no content, no target) with the controller and
    // named after their fields; the screen builders size, style and place them.
    std::shared_ptr<ui::View> view;  // the controller's main view, the root of the screen
    // Camera screen
    std::shared_ptr<ui::View> cameraViewfinderView;
    // The controls lie over the whole screen; a touch where none of them is goes on below.
    std::shared_ptr<ui::PassThroughUIView> cameraControlsView;
    std::shared_ptr<ui::PassThroughUIView> overlayPageView;
    std::shared_ptr<ui::VideoPreviewLayer> cameraLivePreviewLayer;  // none until the screen is built
    std::shared_ptr<ui::ImageView> cameraViewfinderSkinImage;
    std::shared_ptr<ui::ImageView> cameraViewfinderTitleOnSkinImage;
    std::shared_ptr<ui::ImageView> viewfinderSkinImage;
    std::shared_ptr<ui::ImageView> viewfinderSkinTLC;
    std::shared_ptr<ui::ImageView> viewfinderSkinTB;
    std::shared_ptr<ui::ImageView> viewfinderSkinTRC;
    std::shared_ptr<ui::ImageView> viewfinderSkinRB;
    std::shared_ptr<ui::ImageView> viewfinderSkinBRC;
    std::shared_ptr<ui::ImageView> viewfinderSkinBB;
    std::shared_ptr<ui::ImageView> viewfinderSkinBLC;
    std::shared_ptr<ui::ImageView> viewfinderSkinLB;
    std::shared_ptr<ui::ImageView> viewfinderSkinUnderneathImage;
    std::shared_ptr<ui::ImageView> simulatorFalsePreviewFrontWideImage;
    std::shared_ptr<ui::ActivityIndicatorView> cameraSequenceCaptureProcessActivityIndicator;
    std::shared_ptr<ui::ActivityIndicatorView> capturingPhotoProcessActivityIndicator;
    std::shared_ptr<ui::TextView> alertTextDisplayUITextView;
    std::shared_ptr<ui::Button> appInfoButton;
    std::shared_ptr<ui::View> frameskinFilmulatorPanelPreviewView;
    std::shared_ptr<ui::ImageView> frameskinFilmulatorPreviewImageView;
    // Camera controls
    std::shared_ptr<ui::Button> cameraTriggerButton;
    std::shared_ptr<ui::Button> flashToggleButton;
    std::shared_ptr<ui::Button> insaturatorButton;
    std::shared_ptr<ui::Button> filmulatorButton;
    std::shared_ptr<ui::Button> frameskinButton;
    std::shared_ptr<ui::Button> cameraFilterButton;
    std::shared_ptr<ui::Button> cameraTimerButton;
    std::shared_ptr<ui::TextView> cameraTimerDisplayOverlayTextView;
    std::shared_ptr<ui::PageControl> presetPageControl;
    std::shared_ptr<ui::Slider> variatorSlider;
    std::string variatorCurrentPosition;
    std::shared_ptr<ui::Button> inputSwitchButtonsButton;
    std::shared_ptr<ui::Button> outputSwitchButtonsButton;
    std::vector<std::shared_ptr<ui::Button>> cameraLensActivationButton;
    std::vector<std::shared_ptr<ui::TextView>> inputSwitchButtonOrderNumberTextView;
    std::vector<std::shared_ptr<ui::Button>> cameraOutputFormatButton;
    // Frameskin and filmulator panel
    std::shared_ptr<ui::View> frameskinFilmulatorPanelView;
    std::shared_ptr<ui::Button> frameskinFilmulatorExamplePhotoButton;
    std::shared_ptr<ui::TextView> frameskinDescriptionTextView;
    std::shared_ptr<ui::Button> filmulatorLogoButton;
    std::shared_ptr<ui::TextView> filmulatorDescriptionTextView;
    std::shared_ptr<ui::Button> closeFrameskinFilmulatorPanelButton;
    // Input and output digests
    std::shared_ptr<ui::Button> inputButtonsDisplayButton;
    std::shared_ptr<ui::Button> outputButtonsDisplayButton;
    std::shared_ptr<ui::Button> inputDigestButton;
    std::shared_ptr<ui::Button> outputDigestButton;
    std::shared_ptr<ui::TextView> inputDigestTextView;
    std::shared_ptr<ui::TextView> outputDigestTextView;
    // Guides and the capture-ratio mask
    std::shared_ptr<ui::PassThroughUIView> viewfinderGuidesView;
    std::shared_ptr<ui::View> imageRatioGuideView;
    std::shared_ptr<ui::View> imageRatioCacheGuideView;
    ui::Path imageRatioGuideCachePath;
    std::shared_ptr<ui::ShapeLayer> imageRatioGuideCacheShape;
    std::shared_ptr<ui::ImageView> referenceOverlayGuideView;
    std::shared_ptr<ui::View> teleOnWideInfiniteGuideView;
    std::shared_ptr<ui::View> teleOnWideInfiniteGuideRatioView;
    std::shared_ptr<ui::View> teleOnWideCurrentFocusGuideRatioView;
    std::shared_ptr<ui::View> teleOnUltrawideInfiniteGuideView;
    std::shared_ptr<ui::View> teleOnUltrawideInfiniteGuideRatioView;
    std::shared_ptr<ui::View> teleOnUltrawideCurrentFocusGuideRatioView;
    // Submenu columns
    std::shared_ptr<ui::Button> inputSubmenuButtonsButton;
    std::vector<std::shared_ptr<ui::Button>> inputSubmenuButton;
    std::shared_ptr<ui::View> outputSubmenuButtonsView;
    std::vector<std::shared_ptr<ui::Button>> outputSubmenuButton;
    // The editor's views that the camera screen places and turns
    std::shared_ptr<ui::Button> wholeScreenEditorViewButton;
    std::shared_ptr<ui::PageControl> editorPageControl;
    std::shared_ptr<ui::ActivityIndicatorView> editorProcessActivityIndicator;
    std::shared_ptr<ui::Button> currentPictureFrameskinButton;
    // The editor's treatment switches, slider, pre-adjustment buttons and the strip picture
    std::shared_ptr<ui::Button> currentPictureInsaturatorButton;
    std::shared_ptr<ui::Button> currentPictureFilmulatorButton;
    std::shared_ptr<ui::Button> currentPictureTransmodifierButton;
    std::shared_ptr<ui::Slider> currentPictureVariatorSlider;
    std::shared_ptr<ui::Button> currentPictureUpLuminosityButton;
    std::shared_ptr<ui::Button> currentPictureDownLuminosityButton;
    std::shared_ptr<ui::Button> currentPictureUpContrastButton;
    std::shared_ptr<ui::Button> currentPictureDownContrastButton;
    std::shared_ptr<ui::Button> lastPictureTakenPreviewButton;
    std::shared_ptr<ui::Button> editorMenuAllSubBarButton;
    std::shared_ptr<ui::Button> currentPictureLayer1Button;
    std::shared_ptr<ui::Button> currentPictureLayer2Button;
    std::shared_ptr<ui::Button> currentPictureLayer3Button;
    std::shared_ptr<ui::Button> currentPictureBackgroundVicaSettingsPlaneButton;
    std::shared_ptr<ui::Button> currentPictureBackgroundPreImageSettingsPlaneButton;
    std::shared_ptr<ui::Button> currentPictureBackgroundImageLayersPlaneButton;
    std::shared_ptr<ui::Button> currentPictureShareButton;
    std::shared_ptr<ui::Button> currentPictureCloseButton;
    std::shared_ptr<ui::Button> currentPictureCloseButton2;
    std::shared_ptr<ui::Button> currentPictureCloseButton3;

    // The views start-up builds itself.
    std::shared_ptr<ui::CollectionView> collectionView;  // the bottom picker, built at start-up
    std::shared_ptr<ui::Button> wholeScreenMenuInterpositionButton = std::make_shared<ui::Button>();

    // Runs of the preset application, for the timing tests.
    int presetApplicationRuns = 0;
    // Told the name of each service that start-up and the preset application
    // call, just before the call; tests read the order from it.
    std::function<void(std::string_view)> serviceCallObserver;

    // ---- Application core ----
    // Entry and lifecycle.
    void viewDidLoad();
    void checkCameraAuthorizationAndLocation();
    void WillEnterForegroundAndStart();
    void didReceiveMemoryWarning();
    void displayAlert(const std::string& text);
    void DisplayAlertMakeTransparent();
    // Preset links: the export opens the web link outside the program; the
    // import takes the query items of an opened link.
    void ExportPresetToURL();
    void LoadPresetFromURLParametersWithPresetValues(const std::vector<fnd::QueryItem>& items);
    // The current preset's name P; a number outside the table reads as the first preset.
    const std::string& currentPresetName() const;
    // Writes every missing default, recomputes the frameskin and filmulator
    // selections and schedules the preset application 0.2 s later. A run still
    // pending from an earlier call is not cancelled.
    void loadAppPreferences();
    void DoThingsOnceAppPreferencesAreLoaded();
    // The bottom picker and the button behind it, below the screen until a picker slides them in.
    void createBottomCollectionView();

    // Documents, cache and bundle files (the free functions, on this controller's folders).
    bool cachedFileExistsAndNotEmpty(std::string_view name, std::string_view folder) const {
        return app::cachedFileExistsAndNotEmpty(documentsFolder, name, folder);
    }
    img::Image loadCachedImage(std::string_view name, std::string_view folder) const {
        return app::loadCachedImage(documentsFolder, name, folder);
    }
    bool saveImageToCache(const img::Image& image, std::string_view name, std::string_view folder) const {
        return app::saveImageToCache(documentsFolder, image, name, folder);
    }
    std::string readCachedTextFile(std::string_view name, std::string_view folder) const {
        return app::readCachedTextFile(documentsFolder, name, folder);
    }
    void writeCachedTextFile(std::string_view name, std::string_view text, std::string_view folder) const {
        app::writeCachedTextFile(documentsFolder, name, text, folder);
    }
    void removeAllCachedFiles(std::string_view folder) const { app::removeAllCachedFiles(documentsFolder, folder); }
    bool cachedFileExistsLocally(std::string_view name, std::string_view folder) const {
        return app::cachedFileExistsLocally(documentsFolder, name, folder);
    }
    std::string readBundleTextFile(std::string_view name) const { return app::readBundleTextFile(bundleFolder, name); }
    std::string bundleResourcePath(std::string_view name, std::string_view type) const {
        return app::bundleResourcePath(bundleFolder, name, type);
    }
    static Md5Digest md5OfBytes(std::span<const std::uint8_t> bytes) { return fnd::md5OfBytes(bytes); }
    static void appendHexByte(std::string& text, int index, const Md5Digest& digest) {
        fnd::appendHexByte(text, index, digest);
    }
    static std::string hexStringOfDigest(const Md5Digest& digest) { return fnd::hexStringOfDigest(digest); }

    // ---- Image treatment engines ----
    img::Image applyInsaturator(const std::string& name, const img::Image& image, float modulation);
    img::Image filmulateImage(const img::Image& image, const std::string& code, float modulation);

    // ---- Capture and output pipeline ----
    // Lens table and camera session.
    void discoverCameras();
    void attachPreviewCameraToSession();
    void selectPreviewCamera(int lensNumber, bool activateIfInactive);
    void toggleInputCaptureState(int lensNumber);
    void SelectCameraWithSender(const ui::View& sender);
    // The pixel size of the preview lens's active format: 4000 x 3000 without a
    // camera, 0 x 0 without a preview lens or a format.
    std::pair<double, double> currentPreviewFormatDimensions() const;
    // Measures lens n's format into the lens table; a format without a size keeps the old ratio.
    void measurePreviewLensFormat(int lensNumber);
    // Timer modes and the capture sequence.
    void TriggerPhotoCapture();
    void DisplayCountdownMinusOne();
    void CaptureMultiPhoto();
    void CaptureNextPhotoInSequence();
    void CapturePhoto();
    void requestPhoto(const av::CapturePhotoSettings& settings);
    void finishCaptureSequence();
    // Dims the screen for a dark capture, keeping the brightness to restore.
    void darkenScreenForCapture();
    void restoreScreenAfterDarkCapture();
    // The photo callback and its watchdog.
    void captureOutputDidFinishProcessingPhoto(int photoRequest, const av::CapturePhoto& photo,
                                               const std::optional<av::CaptureError>& error);
    void photoCallbackTimedOut(int photoRequest);
    void storeCapturedPhoto(const img::Image& photo);
    void dropFailedShot(const std::string& reason);
    // Flash, torch and focus.
    void ToggleFlash();
    void ToggleTorchWithGesture(const ui::GestureRecognizer& recognizer);
    void setFlashMode(const std::string& mode);
    void setTorchMode(const std::string& mode);
    void focusAtViewfinderPoint(cg::Point location);
    // The touches no control took: focus by touch.
    void touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event& event);
    void setFocusPoint(bool force, double x, double y);
    void drawFocusCircle(double x, double y);
    void RemovePointInCamera();
    // Level indicator.
    void startMotionManager();
    void ManageMotionPosition();
    void ManageGyroPosition();
    // Output and border sizes.
    std::pair<double, double> computePhotoOutputSize(double width, double height) const;
    int computeFrameSize(double width, double height) const;
    // The per-image output pass: crops, sizes and turns every capture, makes
    // and saves the separate photos and measures the multi strip.
    void processCapturedImageSequence(double& maxHeight, double& totalWidth);
    void saveOriginalCopy(const img::Image& copy, const std::optional<dev::Location>& location);
    img::Image finishSeparatePhoto(const img::Image& photo, double workingRatio);
    void saveSeparatePhoto(const img::Image& photo);
    // The multi-photo: composed, sized, treated, bordered, padded, cached, saved and shown.
    void composeAndSaveMultiPhoto(double maxHeight, double totalWidth);
    // The strip of the captured images at height maxHeight, scaled to the canvas's height.
    img::Image composeMultiPhotoSideBySide(cg::Size canvasSize, const cg::Color& fill, double maxHeight);
    img::Image addSimpleBorderToMultiPhoto(const img::Image& image, int border);
    img::Image padMultiPhotoHorizontally(const img::Image& image, const cg::Color& colour, double newWidth,
                                         double height, double leftMargin);
    img::Image padMultiPhotoVertically(const img::Image& image, const cg::Color& colour, double width, double newHeight,
                                       double topMargin);
    void saveMultiPhoto(const img::Image& multiPhoto);
    // Frameskin rendering.
    img::Image renderFrameskin(const std::string& cacheName, const std::string& frameskinName,
                               const std::string& variant, int borderSize, const img::Image& photo,
                               const std::string& mode);
    // Renders are written to the image cache off the main thread, one at a
    // time; this waits for the write in flight and logs how it went.
    void waitForFrameskinCacheWrite();
    std::future<bool> frameskinCacheWrite;
    // The frame art of the frameskin drawn last, kept decoded (capture/FrameskinArt.h).
    std::shared_ptr<capture::FrameskinArt> frameskinArt;
    // The best JPEG of the picture framed last, shared by its saves (capture/EncodingMemo.h).
    capture::EncodingMemo& encodings();
    std::shared_ptr<capture::EncodingMemo> encodingMemo;
    // The photo library: authorisation, the application's albums, the saves.
    void checkPhotoLibraryAuthorization();
    void photoLibraryAuthorizationHandler(photos::AuthorizationStatus status);
    bool fetchOrCreatePhotoAlbum(const std::string& title);
    // The first regular album of that title, or none.
    std::optional<photos::AssetCollection> photoAlbumWithTitle(const std::string& title);
    // The photo metadata for a photo saved now, with that location.
    img::PhotoProperties photoMetadata(const std::optional<dev::Location>& location) const;
    using ImageSaveCompletion = std::function<void(bool success, const std::optional<photos::Error>& error)>;
    void saveImageWithMetadata(const img::Image& image, const img::PhotoProperties& metadata,
                               ImageSaveCompletion completion);
    // saveImageWithMetadata in two halves: the bytes made (no log, no
    // library), then the lines logged and the asset committed, so that the
    // encoding can run while other work of the output goes on.
    struct PreparedPhotoSave {
        int failure = 0;  // 101, 102, 103: the error the save reports
        bool gpsWritten = false, saveLocations = false;
        std::vector<std::uint8_t> bytes;
    };
    PreparedPhotoSave preparePhotoSave(const img::Image& image, const img::PhotoProperties& metadata) const;
    void commitPhotoSave(PreparedPhotoSave prepared, ImageSaveCompletion completion);
    void saveImageToAlbum(const img::Image& image, const std::optional<photos::AssetCollection>& album);
    bool addCachedImageFileToAlbum(const std::string& fileName, const std::string& folder,
                                   const std::string& albumTitle);
    void logImageSaveResult(bool success, const std::optional<photos::Error>& error);
    // The current album: where the next save adds its photo.
    std::optional<photos::AssetCollection> assetCollection;
    photos::FetchOptions fetchOptions;
    // Titles whose creation is started and not yet answered: a lookup meanwhile creates none again.
    std::set<std::string> photoAlbumCreationsPending;

    // ---- Camera screen ----
    void buildCameraScreen();
    void layoutActivityIndicators();
    void createAppInfoButton();
    void createMainOverlayPageView();
    void createFrameFilmPanelPreview();
    void setupTriggerButton();
    void setupFlashToggleButton();
    void setupInsaturatorButton();
    void setupFilmulatorButton();
    void setupFrameskinButton();
    void setupFilterButton();
    void setupTimerButton();
    void centerTextViewContentVertically(ui::TextView& view);
    void layoutPresetPageControl();
    void setupVariatorSlider();
    void buildInputLensButtons();
    void buildOutputButtons();
    // The order badges show the lenses' activation orders (after the orders are loaded).
    void refreshLensOrderBadges();
    void applyViCaSkin(const std::string& skin);
    void layoutViewfinderSkinBorder();
    void createFrameFilmPanelView();
    void refreshFilmulatorPanelInfo();
    void refreshFrameskinFilmulatorExample();
    void refreshFrameskinButtons();
    void setupInputOutputDisplayButtons();
    void refreshInputDigest();
    void refreshOutputDigest();
    void fadeInInputDigest();
    void fadeInOutputDigest();
    void refreshOutputButtonTitles();
    void buildTeleFieldGuides();
    void buildImageRatioGuide();
    void setupReferenceOverlayGuideView();
    void updateViewfinderRatioGuides();
    void updateReferenceOverlayGuide();
    void buildInputSubmenuButtons(const StringList& labels);
    void buildOutputSubmenuButtons(const StringList& choices);
    void refreshOutputSubmenuButtons(const StringList& choices, bool redisplay);
    void layoutDwarfedLensButtons(double shrink);
    void layoutNormalLensButtons(double length);
    void dwarfUndwarfOutputs();
    void logText(const std::string& text);
    void DeviceChangedOrientation();
    // What the capture road shows on the screen.
    void paintLensButtonCaptureState(int lensNumber);
    void paintLensButtonPreviewBorder(int lensNumber, bool selected);
    void paintFlashButtonBackground(bool flashOn);
    void paintFlashButtonBorder(bool torchOn);
    void paintTriggerBorder(const cg::Color& colour);
    void showTimerOverlay(double alpha);
    void setTimerOverlayText(const std::string& text);
    void setTimerButtonTitle(const std::string& title);
    void placeTimerButtonOnTrigger();
    void startCaptureActivityIndicator();
    void stopCaptureActivityIndicator();
    void setPresetPageControlPage(int page);
    void insertFocusCircleAboveControls();
    cg::Rect imageRatioGuideFrame() const;
    bool frameskinSwitchSelected() const;

    // ---- Gestures, menus and panels ----
    void hapticFeedback(const std::string& kind);
    void RedisplayOutputSubmenu();
    // Gesture and action handlers bound by the screen builders.
    void FilmLogoButtonLeftGesture();
    void FilmLogoButtonRightGesture();
    void FilmPanelExampleButtonLeftGesture();
    void FilmPanelExampleButtonRightGesture();
    void HandleAppInfoButtonTap();
    void HandleDoubleTapWithSender(ui::GestureRecognizer& sender);
    void HandleFilterButtonLeftGesture();
    void HandleFilterButtonRightGesture();
    void HandleLongPressWithSender(ui::GestureRecognizer& sender);
    void HandlePreferenceButtonDownGesture();
    void HandlePreferenceButtonLeftGesture();
    void HandlePreferenceButtonLongGestureWithGestureReconizer(ui::GestureRecognizer& sender);
    void HandlePreferenceButtonRightGesture();
    void HandlePreferenceButtonUpGesture();
    void HandlePreviewButtonDownGesture();
    void HandlePreviewButtonUpGesture();
    void HandleSingleTapWithSender(ui::GestureRecognizer& sender);
    void HandleSwipeDownGestureWithSender(ui::GestureRecognizer& sender);
    void HandleSwipeLeftGestureWithSender(ui::GestureRecognizer& sender);
    void HandleSwipeRightGestureWithSender(ui::GestureRecognizer& sender);
    void HandleSwipeUpGestureWithSender(ui::GestureRecognizer& sender);
    void HandleTripleTapWithSender(ui::GestureRecognizer& sender);
    void HideFrameFilmPanel();
    void HideRevealInputs();
    void HideRevealInputsAndOutputs();
    void HideRevealOutputs();
    void HideRevealOutputsAndInputs();
    void RevealFilterCollectionViewFilmulatorsWithGesture(ui::GestureRecognizer& sender);
    void RevealFilterCollectionViewFrameskinsWithGesture(ui::GestureRecognizer& sender);
    void RevealFilterCollectionViewInsaturatorsWithGesture(ui::GestureRecognizer& sender);
    void RevealFrameskinFilmulatorPanel();
    void SelectSingleOutputWithSender(ui::Control& sender);
    void SetFilterTo0();
    void SetFilterTo1();
    void SetFilterTo2();
    void SetFilterTo3();
    void SetFilterTo4();
    void SetFilterTo5();
    void SetFilterTo6();
    void SetFilterTo7();
    void SetFilterTo8();
    void SetFilterTo9();
    void SwitchFilmulatorState();
    void SwitchFrameskinState();
    void SwitchInsaturatorState();
    void TriggerButtonDoubleTap();
    void TriggerButtonDownGesture();
    void TriggerButtonLeftGesture();
    void TriggerButtonRightGesture();
    void TriggerButtonTripleTap();
    void TriggerButtonUpGesture();
    void TriggerLongPressGestureWithSender(ui::GestureRecognizer& sender);
    void updateVariatorMetaSliderContextWithSender(ui::Control& sender, const ui::Event& event);
    // Trigger gestures.
    // Set while a double or triple tap's sequence is to return to the preset it left.
    bool presetReturnPending = false;
    void shootOnceWithPreset(int presetNumber);
    void stepPreset(bool toPrevious);
    void alignTimerButtonWithTrigger();
    void showTimerModeLabel(const std::string& label);
    void raiseTimerButtonAboveTrigger();
    // Lens and output button gestures.
    void soloLens(int lens);
    void toggleOutput(int output);
    void paintOutputButton(std::size_t output);
    void storeOutputStates();
    void reorderLens(int lens, bool up);
    // Input and output rows and submenus.
    void HideInputsDownAndShowInputSubmenu();
    void UnhideInputsUp();
    void HideOutputsDownAndShowOutputSubmenu();
    void UnhideOutputsUp();
    void RefreshOutputSubmenuWithShowMenu(bool show);
    StringList shownOutputSubmenuList() const;
    void chooseInputRatio(int row);
    void chooseOutputSetting(int row);
    void HideInputs();
    void RevealInputs();
    void HideOutputs();
    void RevealOutputs();
    void storeColumnVisibility(const char* key, bool visible);
    // The lens column and its triangle where `HideInputs` leaves them.
    void placeLensColumnHidden();
    // Quiescent dwarfing and leaving the application.
    void dwarfUndwarfInputsWithForceUndwarf(bool forceUndwarf, bool noAnimForceDwarf);
    void goToQuiescentUI();
    bool lensColumnStoredHidden() const;
    void ApplicationWillResignActiveWithNotification(const fnd::Notification& notification);
    // Quick insaturator selection.
    void applyInsaturatorPreset(int row);
    void storeAndApplyInsaturator(int row);
    void quickSelectInsaturator(int row);
    void switchSkinBorders(bool on);
    void SetFilterTo10();
    // The bottom picker of insaturators, filmulators and frameskins.
    void revealInsaturatorSelectorForEditorWithSender(ui::GestureRecognizer& sender);
    void revealFilmulatorsSelectorForEditorWithSender(ui::GestureRecognizer& sender);
    void revealFrameskinsSelectorForEditorWithSender(ui::GestureRecognizer& sender);
    void showFilterCollectionView(const std::string& mode);
    void HideFilterCollectionView();
    // Registers the picker's cell and answers for it (the controller is its data source and delegate).
    void connectFilterCollectionView();
    int collectionViewNumberOfItemsInSection(ui::CollectionView& view, int section);
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                 const ui::IndexPath& path);
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path);
    // The picker's data source and delegate, forwarding to the three above.
    std::shared_ptr<ui::CollectionViewDataSource> filterCollectionViewSource;
    // Controller overrides: the home indicator hides itself; the root view turns clear once shown.
    bool prefersHomeIndicatorAutoHidden() const;
    void viewDidAppear(bool animated);
    // Effect switches: the buttons drawn from the state, the frameskin switch flipped and stored.
    void refreshInsaturatorBypassButton();
    void refreshFilmulatorButtonState();
    void toggleFrameskinButtonSelection();
    // The frameskin and filmulator panel: its slides, its steps (run 0.1 s
    // after their gesture, the activity indicator turning meanwhile) and what closing it stores.
    void slideFrameFilmPanelDown();
    void slideFrameFilmPanelUp();
    void storePanelFilmulatorForActiveOutputs();
    void runAfterShortDelayWithIndicator(std::function<void()> work);
    void runAfterShortDelayWithHapticAndIndicator(std::function<void()> work);
    void selectPreviousFrameskin();
    void selectNextFrameskin();
    void stepFrameskin(int step);
    void selectPreviousFilmulator();
    void selectNextFilmulator();
    void stepFilmulator(int step);
    // The variator's two sliders and the shuffle freeze.
    void updateEditorVariatorMetaSliderContextWithSender(ui::Control& sender, const ui::Event& event);
    void applyVariatorSliderValue(float raw);
    void applyEditorVariatorSliderValue(float raw);
    void applyVariatorValue(float raw, const std::string& logLead);
    void refreshVariatorSliderColors();
    void FreezeShuffleValueForInsaturator();
    void FreezeShuffleValueForFilmulator();

    // ---- Picture editor ----
    // Builds the strip and the editor once, at start-up with a camera.
    void setupLastPicturePreviewButton();
    void setupWholeScreenEditorView();
    void buildEditorMenuBar();
    void buildVicaSettingsPage();
    void buildPreImageSettingsPage();
    void buildImageLayersPage();
    void buildEditorCloseButton(const std::shared_ptr<ui::Button>& button, ui::Button& plane);
    // Styles a round tool button, places it in its plane at a slot and binds it by its field name.
    void buildEditorToolButton(const std::shared_ptr<ui::Button>& button, ui::Button& plane, int slot);
    void MoveEditorToolsToNumber(int page);
    void setUpEditorPageControl();
    void revealLastPictureWholeScreen();
    void hideLastPictureWholeScreen();
    void GoToNextEditorPage();
    void GoToPreviousEditorPage();
    void EditorPageControlHandleWithSender(const ui::PageControl& sender);
    // Pre-adjustments: one step of 0.1 and a refresh; a long press resets.
    void IncreasePreLuminosityValue();
    void DecreasePreLuminosityValue();
    void IncreasePreContrastValue();
    void DecreasePreContrastValue();
    void decreasePreAdjustValue(double& field);
    void ResetPreLuminosityValueAndRefreshWithSender(const ui::GestureRecognizer& sender);
    void ResetPreContrastValueAndRefreshWithSender(const ui::GestureRecognizer& sender);
    void resetPreAdjustValue(const ui::GestureRecognizer& gesture, double& field, double value);
    // Re-render of the last capture and its cache.
    void switchEditorInsaturator();
    void switchEditorFilmulator();
    void switchEditorFrameskin();
    void toggleEditorTreatmentButton(ui::Button& button);
    void refreshLastPictureTakenTreatmentModified();
    void scheduleLastPictureRender(const std::string& treatment, bool force);
    void renderLastPictureFromSources(const std::string& treatment, bool force);
    static std::string md5HexString(const std::string& text);
    img::Image applyPreColorControls(const img::Image& image, double contrast) const;
    // Image layers and the transmodifier blend.
    std::array<std::shared_ptr<ui::Button>, 3> layerButtons() const;
    void SetLayerPicture1WithSender(const ui::GestureRecognizer& sender);
    void SetLayerPicture2WithSender(const ui::GestureRecognizer& sender);
    void SetLayerPicture3WithSender(const ui::GestureRecognizer& sender);
    void setLayerPicture(const ui::GestureRecognizer& gesture, int n);
    void storeEditorImageAsLayer(int n);
    void SwitchLayer1Button();
    void SwitchLayer2Button();
    void SwitchLayer3Button();
    void switchLayerButton(ui::Button& button);
    void SwitchTransmodifierButton();
    void ClearTransmodifierLayers();
    void deselectTransmodifierSwitch();
    void recalculateTransmodulatedImage(const std::string& baseFileName);
    void blendLayersIntoMultiImage(const std::string& name, double alpha);
    // Caches the picture shown as the blend's base under `baseName`.
    void cacheShownPictureAsBase(const img::Image& shown, const std::string& baseName);
    // The cache files the blend over `name` is drawn from: the base, the file
    // that gives the canvas height, the selected layers in order.
    std::vector<std::string> blendFiles(const std::string& name) const;
    // Their stamps; nothing when one is missing.
    std::optional<editor::BlendInputs> blendInputs(const std::vector<std::string>& files, double alpha) const;
    // The bytes of the blend file drawn from those files.
    std::optional<std::vector<std::uint8_t>> blendBytes(const std::vector<std::string>& files, double alpha);
    // The last-picture strip: the finished photo's preview, and the width it is made for.
    void setLastPictureTakenPreviewImage(const img::Image& image);
    double lastPictureTakenPreviewButtonWidth() const;
    void revealLastPictureTakenPreview();
    void HideLastPictureTakenPreview();
    void slideInLastPicturePreview();
    void slideOutLastPicturePreview();
    // Library picture and sharing.
    void LoadImageWithPicker();
    void imagePickerControllerDidFinishPickingMediaWithInfo(dev::ImagePickerController& picker,
                                                            const dev::PickedMediaInfo& info);
    void imagePickerControllerDidCancel(dev::ImagePickerController& picker);
    void ShareCurrentPreviewImageToOtherApp(const ui::GestureRecognizer& sender);
    void ShareCurrentPreviewImageToOtherApp(const ui::Control& sender);
    void shareEditorPicture();
    std::shared_ptr<dev::ImagePickerController> imagePicker = std::make_shared<dev::ImagePickerController>();
    std::shared_ptr<dev::ImagePickerControllerDelegate> imagePickerDelegate;
    // Renders that computed a picture rather than loading it from the cache.
    int editorRendersComputed = 0;
    // The editor's decoded cache files and recent layer blends (editor/PictureMemo.h).
    std::shared_ptr<editor::PictureMemo> editorPictureMemo;
    editor::PictureMemo& pictureMemo();
    // loadCachedImage, without decoding a file read before that has not changed since.
    img::Image loadRememberedImage(const std::string& name, const std::string& folder);
    // The same for several files, those not in memory decoded side by side.
    std::vector<img::Image> loadRememberedImages(const std::vector<std::string>& names, const std::string& folder);
    // documents/folder/name, unless it would leave the documents folder.
    std::optional<std::filesystem::path> cacheFilePath(const std::string& name, const std::string& folder) const;

    // ---- Info pages ----
    // Makes the controller the info web view's delegate, styles the view,
    // loads the welcome page raw into it (hidden) and adds it to the overlay page view.
    void createInfoWebView();
    // Fades the info window in over 0.5 s and shows the welcome page.
    void RevealInfoWebView();
    // Fades it out over 0.5 s; the page stays loaded.
    void HideInfoWebView();
    // Loads "html/" + name (its French file for French) as text; fades in when `reveal`.
    void LoadHTMLPageWithPageFileNameEN(const std::string& name, bool reveal);
    // The two ways a page reaches the web view, by its resource path without
    // extension ("html/04_vicas_fr"): read and expanded as text, or requested raw.
    // A page missing from the bundle logs one line and the page shown stays.
    void loadInfoPageAsText(const std::string& path);
    void loadInfoPageByRequest(const std::string& path);
    // The page markers, with the device language and the bundle's notes read anew.
    std::string expandInAppIncludes(const std::string& text) const;
    std::string expandNamedIncludes(const std::string& text) const;
    // Opens the program's own page of the settings application.
    void StartAppPreferences();
    // The link protocol, asked by the info web view before each load: true
    // lets it load; every link click with an address runs its key's action and is refused.
    bool webViewShouldStartLoadWithRequest(web::WebView& webView, const web::UrlRequest& request,
                                           web::NavigationType navigationType);

    // Wraps a timer or deferred action so that it does nothing once the
    // controller is gone: the run loop may outlive it in tests.
    template <class Action>
    std::function<void()> whileAlive(Action action) const {
        return [alive = std::weak_ptr<const void>(lifetime_), action = std::move(action)]() mutable {
            if (alive.lock()) action();
        };
    }

private:
    void noteServiceCall(std::string_view name) const {
        if (serviceCallObserver) serviceCallObserver(name);
    }
    void cameraAccessAnswered(bool granted);
    void createInertViews();

    std::vector<fnd::NotificationCenter::Token> observers_;
    std::shared_ptr<const void> lifetime_ = std::make_shared<int>(0);
};

}  // namespace app
