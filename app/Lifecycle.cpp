#include "app/SettingsKeys.h"
#include "app/ViewController.h"
#include "platform/camera/CaptureDevice.h"
#include "platform/foundation/Log.h"

namespace app {

ViewController::~ViewController() {
    for (fnd::NotificationCenter::Token token : observers_)
        fnd::NotificationCenter::defaultCenter().removeObserver(token);
    locationManager.setDelegate(nullptr);
}

void ViewController::checkCameraAuthorizationAndLocation() {
    if (av::CaptureDevice::authorizationStatusForMediaType(av::MediaType::Video) ==
        av::AuthorizationStatus::Authorized) {
        photoCameraAuthorized = true;
    } else {
        photoCameraAuthorized = false;
        // The answer may come from any thread: it is handed to the main loop
        // before it touches a field.
        av::CaptureDevice::requestAccessForMediaType(
            av::MediaType::Video, [this, loop = &runLoop, alive = std::weak_ptr<const void>(lifetime_)](bool granted) {
                loop->post([this, alive, granted] {
                    if (alive.lock()) cameraAccessAnswered(granted);
                });
            });
    }

    if (appDefaults.boolForKey(keys::saveGPSCoordinates)) {
        locationManager.setDelegate(this);
        locationManager.setDesiredAccuracy(dev::kLocationAccuracyBest);
        locationManager.requestWhenInUseAuthorization();
        locationManager.startUpdatingLocation();
    } else {
        locationManager.stopUpdatingLocation();
    }
}

void ViewController::cameraAccessAnswered(bool granted) {
    if (granted) {
        fnd::log("camera activated");
        photoCameraAuthorized = true;
        return;
    }
    fnd::log("camera disactivated");
    photoCameraAuthorized = false;
    // The second answer is only logged.
    av::CaptureDevice::requestAccessForMediaType(av::MediaType::Video, [loop = &runLoop](bool again) {
        loop->post([again] { fnd::log(again ? "granted" : "not granted"); });
    });
}

void ViewController::WillEnterForegroundAndStart() {
    fnd::log("back in app");
    noteServiceCall("setTorchMode");
    setTorchMode("off");
    noteServiceCall("checkCameraAuthorizationAndLocation");
    checkCameraAuthorizationAndLocation();
    if (appDefaults.stringForKey(presetKey(keys::inputButtonsVisible, currentPresetName())) == "hidden") return;
    noteServiceCall("dwarfUndwarfInputsWithForceUndwarf");
    dwarfUndwarfInputsWithForceUndwarf(true, false);
}

// Nothing is released: caches live on disk and the images in fields are in use.
void ViewController::didReceiveMemoryWarning() {}

void ViewController::displayAlert(const std::string& text) {
    fnd::log("alert: " + text);  // what the user was told, for the console
    alertTextDisplayUITextView->setText(text);
    alertTextDisplayUITextView->setAlpha(1.0);
    alertTimer.invalidate();
    alertTimer = runLoop.schedule(2.0, false, whileAlive([this] { DisplayAlertMakeTransparent(); }));
}

void ViewController::DisplayAlertMakeTransparent() { alertTextDisplayUITextView->setAlpha(0.0); }

}  // namespace app
