#include "platform/camera/CaptureSession.h"

#include <algorithm>

#include "platform/camera/PhotoOutput.h"
#include "platform/foundation/Log.h"

namespace av {

struct CaptureSession::State {
    SessionPreset preset = SessionPreset::High;
    std::shared_ptr<CaptureDeviceInput> input;
    std::shared_ptr<CapturePhotoOutput> output;
    bool running = false;

    void streamInput(bool on) {
        if (!input || !running) return;
        const auto& device = input->device();
        if (on) device->backend()->startRunning(device->uniqueID());
        else device->backend()->stopRunning(device->uniqueID());
    }
};

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::deviceInputWithDevice(
    const std::shared_ptr<CaptureDevice>& device, std::string* error) {
    std::string reason = "no device";
    if (!device || !device->backend()->openInput(device->uniqueID(), reason)) {
        if (error) *error = reason;
        return nullptr;
    }
    return std::shared_ptr<CaptureDeviceInput>(new CaptureDeviceInput(device));
}

CaptureDeviceInput::~CaptureDeviceInput() { device_->backend()->closeInput(device_->uniqueID()); }

CaptureSession::CaptureSession() : state_(std::make_shared<State>()) {}

CaptureSession::~CaptureSession() { stopRunning(); }

void CaptureSession::setSessionPreset(SessionPreset preset) { state_->preset = preset; }
SessionPreset CaptureSession::sessionPreset() const { return state_->preset; }

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
    return input && !state_->input;
}

bool CaptureSession::addInput(std::shared_ptr<CaptureDeviceInput> input) {
    if (!canAddInput(input)) {
        fnd::log(input ? "the session has an input already" : "no input to add");
        return false;
    }
    state_->input = std::move(input);
    state_->streamInput(true);
    return true;
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDeviceInput>& input) {
    if (!input || input != state_->input) return;
    state_->streamInput(false);
    state_->input.reset();
}

std::vector<std::shared_ptr<CaptureDeviceInput>> CaptureSession::inputs() const {
    if (!state_->input) return {};
    return {state_->input};
}

bool CaptureSession::canAddOutput(const std::shared_ptr<CapturePhotoOutput>& output) const {
    return output && !state_->output && !output->isInSession();
}

bool CaptureSession::addOutput(std::shared_ptr<CapturePhotoOutput> output) {
    if (!canAddOutput(output)) {
        fnd::log("the photo output cannot be added to the session");
        return false;
    }
    output->attach(state_);
    state_->output = std::move(output);
    return true;
}

std::vector<std::shared_ptr<CapturePhotoOutput>> CaptureSession::outputs() const {
    if (!state_->output) return {};
    return {state_->output};
}

void CaptureSession::startRunning() {
    if (state_->running) return;
    state_->running = true;
    state_->streamInput(true);
}

void CaptureSession::stopRunning() {
    if (!state_->running) return;
    state_->streamInput(false);
    state_->running = false;
}

bool CaptureSession::isRunning() const { return state_->running; }

std::shared_ptr<CaptureDevice> CaptureSession::runningDevice(const State& state) {
    if (!state.running || !state.input) return nullptr;
    return state.input->device();
}

std::shared_ptr<CaptureDevice> CaptureSession::runningDevice() const { return runningDevice(*state_); }

}  // namespace av
