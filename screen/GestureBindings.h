#pragma once
// Which gesture of which control runs which handler: one table, read by the
// screen builders when they bind a control and by the tests. A control is
// named by its controller field; "[]" stands for every element of a list field.

#include <string>
#include <vector>

namespace screen {

enum class Gesture {
    TouchUpInside,  // the button's own action
    AllEvents,      // every control event (the slider)
    ValueChanged,   // the control's value-changed event (a page control)
    Tap,            // a tap recogniser of `taps` taps
    LongPress,
    LongPressEveryReport,  // a long press whose handler hears every report: began, each move, ended
    SwipeUp,
    SwipeDown,
    SwipeLeft,
    SwipeRight,
};

struct GestureBinding {
    std::string control;
    Gesture gesture;
    int taps = 0;          // tap recognisers only
    int waitsForTaps = 0;  // the control's tap recogniser that must fail first; 0 for none
    std::string handler;
    bool operator==(const GestureBinding&) const = default;
};

// Every binding, in the order the recognisers are added to each control.
const std::vector<GestureBinding>& gestureBindings();
// The rows of one control (its field name, or "field[]" for a list's elements).
std::vector<GestureBinding> gestureBindingsOf(const std::string& control);

const char* gestureName(Gesture gesture);

}  // namespace screen
