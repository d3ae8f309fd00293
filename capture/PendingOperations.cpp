// Operations the capture road calls that other areas build. Each block is
// deleted by the area that fills it; until then each does nothing, so that the capture road runs and is tested.

#include "app/ViewController.h"
#include "platform/foundation/Log.h"

namespace app {

// ---- Camera screen: touches on the viewfinder ----
void ViewController::touchesBegan(const std::vector<ui::Touch>&, const ui::Event&) {}

// ---- Gestures, menus and panels: quiescent dwarfing ----
void ViewController::dwarfUndwarfInputsWithForceUndwarf(bool, bool) {}

}  // namespace app
