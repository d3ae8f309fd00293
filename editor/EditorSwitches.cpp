// The editor's three treatment switches.

#include "app/ViewController.h"
#include "platform/foundation/Log.h"

namespace app {

void ViewController::switchEditorInsaturator() { toggleEditorTreatmentButton(*currentPictureInsaturatorButton); }
void ViewController::switchEditorFilmulator() { toggleEditorTreatmentButton(*currentPictureFilmulatorButton); }
void ViewController::switchEditorFrameskin() { toggleEditorTreatmentButton(*currentPictureFrameskinButton); }

// The button is recognised by address, and one that is neither of the first two is logged as the
// frameskin. The selection is flipped before the render is scheduled, so the button already holds
// the new choice when that call is made.
void ViewController::toggleEditorTreatmentButton(ui::Button& button) {
    if (&button == currentPictureInsaturatorButton.get()) fnd::log("switching editor insaturator");
    else if (&button == currentPictureFilmulatorButton.get()) fnd::log("switching editor filmulator");
    else fnd::log("switching editor frameskin");
    button.setSelected(!button.isSelected());
    scheduleLastPictureRender("modified", false);
}

}  // namespace app
