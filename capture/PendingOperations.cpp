// Operations the capture road calls that other areas build. Each block is
// deleted by the area that fills it; until then each does nothing, so that the capture road runs and is tested.

#include "app/ViewController.h"
#include "platform/foundation/Log.h"

namespace app {

// ---- Camera screen: touches on the viewfinder ----
void ViewController::touchesBegan(const std::vector<ui::Touch>&, const ui::Event&) {}

// ---- Gestures, menus and panels: quiescent dwarfing ----
void ViewController::dwarfUndwarfInputsWithForceUndwarf(bool, bool) {}

// ---- Picture editor: the transmodifier switch and the layer blend ----
void ViewController::deselectTransmodifierSwitch() {}
void ViewController::recalculateTransmodulatedImage(const std::string&) {}

// ---- Picture editor and preview strip: the finished photo's preview (kept until the strip shows it) ----
void ViewController::setLastPictureTakenPreviewImage(const img::Image& image) { shownPreviewImage = image; }
double ViewController::lastPictureTakenPreviewButtonWidth() const { return 0.0; }
void ViewController::revealLastPictureTakenPreview() {}

}  // namespace app
