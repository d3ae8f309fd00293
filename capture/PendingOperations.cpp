// Operations the capture road calls that other areas build. Each block is
// deleted by the area that fills it; until then each does nothing, so that the capture road runs and is tested.

#include "app/ViewController.h"
#include "platform/foundation/Log.h"

namespace app {

// ---- Capture and output pipeline II: the per-image output pass ----
void ViewController::processCapturedImageSequence(double&, double&) {}

// ---- Capture and output pipeline II: the multi-photo composition and its save ----
void ViewController::composeAndSaveMultiPhoto(double, double, const std::vector<std::uint8_t>&) {}

// ---- Capture and output pipeline II: the photo library's authorisation ----
void ViewController::checkPhotoLibraryAuthorization() {}

// ---- Camera screen: touches on the viewfinder ----
void ViewController::touchesBegan(const std::vector<ui::Touch>&, const ui::Event&) {}

// ---- Gestures, menus and panels: quiescent dwarfing ----
void ViewController::dwarfUndwarfInputsWithForceUndwarf(bool, bool) {}

// ---- Picture editor: the transmodifier switch and the layer blend ----
void ViewController::deselectTransmodifierSwitch() {}
void ViewController::recalculateTransmodulatedImage(const std::string&) {}

}  // namespace app
