#pragma once
// Where the camera controls stand: the trigger and the buttons around it, the
// countdown, the preset page control, the variator slider, the lens and output
// columns, the preferences button, the alert text and the indicators.

#include <optional>

#include "screen/ScreenMetrics.h"

namespace screen {

Rect triggerFrame(const Metrics& g);
Rect flashButtonFrame(const Metrics& g, const Rect& trigger);
Rect insaturatorButtonFrame(const Metrics& g, const Rect& trigger);
Rect filmulatorButtonFrame(const Metrics& g, const Rect& trigger);
// The frameskin button is turned by -pi/4: its bounds' size and its centre.
Size effectButtonSize(const Metrics& g);
Point frameskinButtonCentre(const Rect& trigger);
inline constexpr double kFrameskinButtonTurn = -0.7853981633974483;
Rect filterButtonFrame(const Metrics& g, const Rect& trigger);
Rect timerButtonFrame(const Metrics& g, const Rect& trigger);
Rect presetPageControlFrame(const Metrics& g, const Rect& trigger);
// The slider's frame once turned upright: flush with the right edge, standing on the output column.
Rect variatorSliderFrame(const Metrics& g, const Rect& outputColumn);
inline constexpr double kVariatorSliderLength = 200;

Rect lensButtonFrame(const Metrics& g, int lens);
Rect lensOrderBadgeFrame(const Metrics& g, const Rect& lensButton);
Rect inputColumnFrame(const Metrics& g, int lenses);
Rect outputButtonFrame(const Metrics& g, int output);
Rect outputColumnFrame(const Metrics& g, int outputs);

Rect appInfoButtonFrame(const Metrics& g);
Rect alertTextFrame(const Metrics& g, int alertTextSize);
// The capturing indicator's y, under the alert text.
double capturingIndicatorY(const Metrics& g, const Rect& alertText);
Rect headingFrame(const Metrics& g);
Rect framePanelPreviewFrame(const Rect& trigger);
Rect framePanelPreviewImageFrame(const Metrics& g, const Rect& trigger);

// The rectangle the aspect-fit portrait video takes for a format fw x fh: full
// width, I = fw W / fh high, centred. None for a format without a size.
std::optional<Rect> previewPictureFrame(const Metrics& g, Size format);

}  // namespace screen
