#pragma once
// The trace of the gesture arenas' decisions (who recognised, why the others
// failed), one console line each, for debugging touches. Off unless turned on
// by a call or by VORDEL_GESTURE_TRACE=1 in the environment.

#include <string>
#include <string_view>

namespace ui {

class GestureRecognizer;

bool isGestureTraceEnabled();
void setGestureTraceEnabled(bool enabled);

// Writes "gesture: " and the text when the trace is on.
void traceGesture(std::string_view text);
// "tap x2 on view 7": the recogniser and the tag of its view.
std::string traceName(const GestureRecognizer& recognizer);

}  // namespace ui
