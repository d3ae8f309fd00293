#pragma once
// The frameskin and filmulator panel: a card of width a = W - 36f parked just
// above the screen, with the example photo of side c = (a - 48) / 2, the
// frameskin text beside it, the film logo and text under them and the close
// button at the bottom.

#include "screen/ScreenMetrics.h"

namespace screen {

struct PanelFrames {
    Rect panel;              // as built, above the top edge
    double finalHeight = 0;  // after the logo and close button rows are added
    Rect examplePhoto;
    Rect frameskinText;
    Rect logo;
    Rect filmulatorText;
    Rect closeButton;
};

PanelFrames framePanelFrames(const Metrics& g);

}  // namespace screen
