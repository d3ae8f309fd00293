#include "app/PickerGeometry.h"
#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "platform/device/Device.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"

namespace app {

void ViewController::viewDidLoad() {
    appDefaults.synchronize();

    locationManager.requestWhenInUseAuthorization();
    // The one manager of the controller takes the place of the fresh one the
    // phone makes here: the same delegate, accuracy, level and updates.
    if (locationManager.locationServicesEnabled()) {
        locationManager.setDelegate(this);
        locationManager.setDesiredAccuracy(dev::kLocationAccuracyBest);
        locationManager.requestAlwaysAuthorization();
        locationManager.startUpdatingLocation();
    }

    iPadFactor = services.currentDevice().userInterfaceIdiom() == dev::UserInterfaceIdiom::Pad ? 2.0 : 1.0;

    fnd::NotificationCenter& centre = fnd::NotificationCenter::defaultCenter();
    observers_.push_back(centre.addObserver(
        fnd::kApplicationWillEnterForeground,
        [run = whileAlive([this] { WillEnterForegroundAndStart(); })](const fnd::Notification&) mutable { run(); }));
    observers_.push_back(
        centre.addObserver(fnd::kApplicationWillResignActive,
                           [this, alive = std::weak_ptr<const void>(lifetime_)](const fnd::Notification& n) {
                               if (alive.lock()) ApplicationWillResignActiveWithNotification(n);
                           }));
    observers_.push_back(centre.addObserver(
        fnd::kDeviceOrientationDidChange,
        [run = whileAlive([this] { DeviceChangedOrientation(); })](const fnd::Notification&) mutable { run(); }));

    const cg::Rect frame = view->frame();
    screenSize = frame.size;
    view->setBackgroundColor(cg::Color::clear());
    menusButtonSize = menusButtonSizeFor(screenSize.width, iPadFactor);

    noteServiceCall("checkCameraAuthorizationAndLocation");
    checkCameraAuthorizationAndLocation();
    captureSession.setSessionPreset(av::SessionPreset::Photo);
    noteServiceCall("discoverCameras");
    discoverCameras();

    if (thereIsNoCamera) {
        fnd::log("you will need another device with a camera attached");
        multiPhotoTakingStarted = true;  // the trigger never starts a sequence
        if (activateSimulator) {
            noteServiceCall("buildCameraScreen");
            buildCameraScreen();
            noteServiceCall("setupInputOutputDisplayButtons");
            setupInputOutputDisplayButtons();
        }
        // Shown once the screen is built: building it resets the alert view.
        noteServiceCall("displayAlert");
        displayAlert("camera error");
    } else {
        noteServiceCall("attachPreviewCameraToSession");
        attachPreviewCameraToSession();
        noteServiceCall("buildCameraScreen");
        buildCameraScreen();
        noteServiceCall("setupInputOutputDisplayButtons");
        setupInputOutputDisplayButtons();
        captureSession.startRunning();
        noteServiceCall("loadAppPreferences");
        loadAppPreferences();

        for (const AspectRatioRange& row : outputPresetSeparateOutputMinMaxAspectRatios)
            outputPresetSeparateOutputRatioStrings.push_back(row.label);
        for (const AspectRatioRange& row : outputPresetMultiOutputMinMaxAspectRatios)
            outputPresetMultiOutputRatioStrings.push_back(row.label);

        if (appDefaults.stringForKey(keys::appVersion) != appVersion) {
            noteServiceCall("displayAlert");
            displayAlert(fnd::localized("new version"));
            delayTimer.invalidate();
            delayTimer = runLoop.schedule(0.5, false, whileAlive([this] { RevealInfoWebView(); }));
            appDefaults.setString(keys::appVersion, appVersion);
            appDefaults.synchronize();
        }

        noteServiceCall("refreshOutputButtonTitles");
        refreshOutputButtonTitles();
        noteServiceCall("startMotionManager");
        startMotionManager();
        noteServiceCall("setupLastPicturePreviewButton");
        setupLastPicturePreviewButton();
        noteServiceCall("applyInsaturatorPreset");
        applyInsaturatorPreset(currentFilterPresetNumber);

        if (appDefaults.stringForKey(presetKey(keys::inputButtonsVisible, currentPresetName())) != "hidden") {
            lastTouchedTimerForDwarf =
                runLoop.schedule(static_cast<double>(quiescentUITimerDuration), false,
                                 whileAlive([this] { dwarfUndwarfInputsWithForceUndwarf(false, false); }));
        }
        outputPresetFilmulatorCodes = outputPresetFilmulatorStateStrings;
    }

    createBottomCollectionView();
}

// The bottom picker waits just below the bottom edge until a picker slides it in.
void ViewController::createBottomCollectionView() {
    const double f = iPadFactor;
    const cg::Rect frame = view->frame();
    ui::FlowLayout layout;
    layout.minimumLineSpacing = 3 * f;
    layout.minimumInteritemSpacing = 3 * f;
    layout.itemSize = {frame.size.width / 5, frame.size.height / 5};
    collectionView = std::make_shared<ui::CollectionView>(cg::Rect(), layout);
    // Both go just above the editor button once the editor has placed it.
    const bool editorPlaced = wholeScreenEditorViewButton && wholeScreenEditorViewButton->superview() == view.get();
    if (editorPlaced) {
        view->insertSubviewAbove(collectionView, wholeScreenEditorViewButton);
    } else {
        view->addSubview(collectionView);
    }
    collectionView->setFrame(bottomPickerFrame(screenSize.width, f, 0));
    collectionView->setContentInset({12 * f, 12 * f, 0, 12 * f});
    cg::Rect below = collectionView->frame();
    below.origin.y = frame.size.height;
    collectionView->setFrame(below);
    collectionView->layer().setCornerRadius(12);
    collectionView->layer().setBorderWidth(1);
    collectionView->layer().setBorderColor(cg::Color::white().withAlpha(0.3));

    wholeScreenMenuInterpositionButton->setFrame({{0, 0}, screenSize});
    wholeScreenMenuInterpositionButton->setBackgroundColor(cg::Color::black().withAlpha(0.1));
    wholeScreenMenuInterpositionButton->setAlpha(0);
    wholeScreenMenuInterpositionButton->addTarget(
        ui::ControlEvents::TouchUpInside,
        [run = whileAlive([this] { HideFilterCollectionView(); })](ui::Control&) mutable { run(); });
    if (editorPlaced) {
        view->insertSubviewAbove(wholeScreenMenuInterpositionButton, wholeScreenEditorViewButton);
    } else {
        view->insertSubviewBelow(wholeScreenMenuInterpositionButton, collectionView);
    }
    connectFilterCollectionView();
}

}  // namespace app
