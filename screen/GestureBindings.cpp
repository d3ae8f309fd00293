/*
 * Holds the table that decides what each gesture on a control does, with a filter by control and a
 * printable name for gestures. bindGestures asks for the rows of one control, turns them into
 * actions and recognisers in the order they stand, and finds each handler by its string. Those
 * strings are the only tie between the table and the code it reaches: a misspelt handler still
 * compiles and shows up only as a log line while binding, and a misspelt control name simply
 * yields no rows.
 */
#include "screen/GestureBindings.h"

namespace screen {

// The table is built on the first call and lives until the program ends, so the returned reference
// and the rows behind it stay valid and may be kept. Nothing can change it at run time, so a
// different set of bindings has to go through the bindGestures overload that takes its own rows.
const std::vector<GestureBinding>& gestureBindings() {
    using G = Gesture;
    // The two numbers in a row are taps, then waitsForTaps; swapping them still compiles. {Tap, 2,
    // 3} is a double tap that must see the three-tap recogniser of the same control fail, so three
    // quick taps do not also count as two. On cameraFilterButton this forms a chain: 2 waits for
    // 3, 3 for 4, 4 for 5 and 5 for 6, while 6 to 9 wait for nothing. A wait works only if the
    // same control has a Tap row with that count. It has no effect on TouchUpInside, AllEvents or
    // ValueChanged rows, which bindGestures finishes before it looks at waits.
    static const std::vector<GestureBinding> table = {
        {"cameraTriggerButton", G::TouchUpInside, 0, 0, "TriggerPhotoCapture"},
        {"cameraTriggerButton", G::LongPress, 0, 0, "TriggerLongPressGestureWithSender"},
        {"cameraTriggerButton", G::Tap, 2, 3, "TriggerButtonDoubleTap"},
        {"cameraTriggerButton", G::Tap, 3, 0, "TriggerButtonTripleTap"},
        {"cameraTriggerButton", G::SwipeUp, 0, 0, "TriggerButtonUpGesture"},
        {"cameraTriggerButton", G::SwipeDown, 0, 0, "TriggerButtonDownGesture"},
        {"cameraTriggerButton", G::SwipeRight, 0, 0, "TriggerButtonRightGesture"},
        {"cameraTriggerButton", G::SwipeLeft, 0, 0, "TriggerButtonLeftGesture"},
        {"flashToggleButton", G::TouchUpInside, 0, 0, "ToggleFlash"},
        {"flashToggleButton", G::LongPress, 0, 0, "ToggleTorchWithGesture"},
        {"insaturatorButton", G::TouchUpInside, 0, 0, "SwitchInsaturatorState"},
        {"insaturatorButton", G::LongPress, 0, 0, "RevealFilterCollectionViewInsaturatorsWithGesture"},
        {"filmulatorButton", G::TouchUpInside, 0, 0, "SwitchFilmulatorState"},
        {"filmulatorButton", G::LongPress, 0, 0, "RevealFilterCollectionViewFilmulatorsWithGesture"},
        {"frameskinButton", G::TouchUpInside, 0, 0, "SwitchFrameskinState"},
        {"frameskinButton", G::LongPress, 0, 0, "RevealFilterCollectionViewFrameskinsWithGesture"},
        {"cameraFilterButton", G::SwipeRight, 0, 0, "HandleFilterButtonRightGesture"},
        {"cameraFilterButton", G::SwipeLeft, 0, 0, "HandleFilterButtonLeftGesture"},
        {"cameraFilterButton", G::SwipeDown, 0, 0, "SetFilterTo0"},
        {"cameraFilterButton", G::TouchUpInside, 0, 0, "SetFilterTo1"},
        {"cameraFilterButton", G::Tap, 2, 3, "SetFilterTo2"},
        {"cameraFilterButton", G::Tap, 3, 4, "SetFilterTo3"},
        {"cameraFilterButton", G::Tap, 4, 5, "SetFilterTo4"},
        {"cameraFilterButton", G::Tap, 5, 6, "SetFilterTo5"},
        {"cameraFilterButton", G::Tap, 6, 0, "SetFilterTo6"},
        {"cameraFilterButton", G::Tap, 7, 0, "SetFilterTo7"},
        {"cameraFilterButton", G::Tap, 8, 0, "SetFilterTo8"},
        {"cameraFilterButton", G::Tap, 9, 0, "SetFilterTo9"},
        {"cameraFilterButton", G::LongPress, 0, 0, "RevealFrameskinFilmulatorPanel"},
        {"cameraTimerButton", G::SwipeRight, 0, 0, "HandleFilterButtonRightGesture"},
        {"cameraTimerButton", G::SwipeLeft, 0, 0, "HandleFilterButtonLeftGesture"},
        {"cameraTimerButton", G::SwipeDown, 0, 0, "SetFilterTo0"},
        {"cameraTimerButton", G::TouchUpInside, 0, 0, "SetFilterTo1"},
        {"cameraTimerButton", G::Tap, 2, 3, "SetFilterTo2"},
        {"cameraTimerButton", G::Tap, 3, 4, "SetFilterTo3"},
        {"cameraTimerButton", G::Tap, 4, 5, "SetFilterTo4"},
        {"cameraTimerButton", G::Tap, 5, 6, "SetFilterTo5"},
        {"cameraTimerButton", G::Tap, 6, 0, "SetFilterTo6"},
        {"cameraTimerButton", G::Tap, 7, 0, "SetFilterTo7"},
        {"cameraTimerButton", G::Tap, 8, 0, "SetFilterTo8"},
        {"cameraTimerButton", G::Tap, 9, 0, "SetFilterTo9"},
        {"cameraTimerButton", G::LongPress, 0, 0, "RevealFrameskinFilmulatorPanel"},
        {"variatorSlider", G::AllEvents, 0, 0, "updateVariatorMetaSliderContextWithSender"},
        {"cameraLensActivationButton[]", G::LongPress, 0, 0, "HandleLongPressWithSender"},
        {"cameraLensActivationButton[]", G::Tap, 1, 2, "HandleSingleTapWithSender"},
        {"cameraLensActivationButton[]", G::Tap, 2, 3, "HandleDoubleTapWithSender"},
        {"cameraLensActivationButton[]", G::Tap, 3, 0, "HandleTripleTapWithSender"},
        {"cameraLensActivationButton[]", G::SwipeUp, 0, 0, "HandleSwipeUpGestureWithSender"},
        {"cameraLensActivationButton[]", G::SwipeDown, 0, 0, "HandleSwipeDownGestureWithSender"},
        {"cameraOutputFormatButton[]", G::TouchUpInside, 0, 0, "SelectSingleOutputWithSender"},
        {"cameraOutputFormatButton[]", G::LongPress, 0, 0, "HandleLongPressWithSender"},
        {"cameraOutputFormatButton[]", G::Tap, 2, 0, "HandleDoubleTapWithSender"},
        {"cameraOutputFormatButton[]", G::Tap, 3, 0, "HandleTripleTapWithSender"},
        {"appInfoButton", G::TouchUpInside, 0, 0, "HandleAppInfoButtonTap"},
        {"appInfoButton", G::LongPress, 0, 0, "HandlePreferenceButtonLongGestureWithGestureReconizer"},
        {"appInfoButton", G::SwipeDown, 0, 0, "HandlePreferenceButtonDownGesture"},
        {"appInfoButton", G::SwipeUp, 0, 0, "HandlePreferenceButtonUpGesture"},
        {"appInfoButton", G::SwipeLeft, 0, 0, "HandlePreferenceButtonLeftGesture"},
        {"appInfoButton", G::SwipeRight, 0, 0, "HandlePreferenceButtonRightGesture"},
        {"frameskinFilmulatorExamplePhotoButton", G::TouchUpInside, 0, 0, "HideFrameFilmPanel"},
        {"frameskinFilmulatorExamplePhotoButton", G::SwipeRight, 0, 0, "FilmPanelExampleButtonRightGesture"},
        {"frameskinFilmulatorExamplePhotoButton", G::SwipeLeft, 0, 0, "FilmPanelExampleButtonLeftGesture"},
        {"filmulatorLogoButton", G::TouchUpInside, 0, 0, "HideFrameFilmPanel"},
        {"filmulatorLogoButton", G::SwipeRight, 0, 0, "FilmLogoButtonRightGesture"},
        {"filmulatorLogoButton", G::SwipeLeft, 0, 0, "FilmLogoButtonLeftGesture"},
        {"closeFrameskinFilmulatorPanelButton", G::TouchUpInside, 0, 0, "HideFrameFilmPanel"},
        {"inputButtonsDisplayButton", G::TouchUpInside, 0, 0, "HideRevealInputs"},
        {"inputButtonsDisplayButton", G::LongPress, 0, 0, "HandleLongPressWithSender"},
        {"inputButtonsDisplayButton", G::Tap, 2, 0, "HideRevealInputsAndOutputs"},
        {"outputButtonsDisplayButton", G::TouchUpInside, 0, 0, "HideRevealOutputs"},
        {"outputButtonsDisplayButton", G::LongPress, 0, 0, "HandleLongPressWithSender"},
        {"outputButtonsDisplayButton", G::Tap, 2, 0, "HideRevealOutputsAndInputs"},
        {"inputDigestButton", G::TouchUpInside, 0, 0, "HideRevealInputs"},
        {"inputDigestButton", G::Tap, 2, 0, "HideRevealInputsAndOutputs"},
        {"outputDigestButton", G::TouchUpInside, 0, 0, "HideRevealOutputs"},
        {"outputDigestButton", G::Tap, 2, 0, "HideRevealInputsAndOutputs"},
        {"inputSubmenuButton[]", G::Tap, 1, 2, "HandleSingleTapWithSender"},
        {"inputSubmenuButton[]", G::LongPress, 0, 0, "HandleLongPressWithSender"},
        {"inputSubmenuButton[]", G::Tap, 2, 3, "HandleDoubleTapWithSender"},
        {"inputSubmenuButton[]", G::Tap, 3, 0, "HandleTripleTapWithSender"},
        {"inputSubmenuButton[]", G::SwipeLeft, 0, 0, "HandleSwipeLeftGestureWithSender"},
        {"outputSubmenuButton[]", G::Tap, 1, 0, "HandleSingleTapWithSender"},
        {"outputSubmenuButton[]", G::LongPress, 0, 0, "HandleLongPressWithSender"},
        {"outputSubmenuButton[]", G::Tap, 2, 0, "HandleDoubleTapWithSender"},
        {"outputSubmenuButton[]", G::Tap, 3, 0, "HandleTripleTapWithSender"},
        {"outputSubmenuButton[]", G::SwipeRight, 0, 0, "HandleSwipeRightGestureWithSender"},
    };
    return table;
}

// Returns copies, so the caller may keep or change them without affecting the table. The match is
// exact, brackets included: "inputSubmenuButton[]" finds five rows, but "inputSubmenuButton" finds
// none. An unknown name gives an empty list, not an error.
std::vector<GestureBinding> gestureBindingsOf(const std::string& control) {
    std::vector<GestureBinding> rows;
    // A plain scan keeps the table's order, which becomes the order of the recognisers on the
    // view. For "flashToggleButton" it yields the TouchUpInside row and then the LongPress row.
    for (const GestureBinding& b : gestureBindings())
        if (b.control == control) rows.push_back(b);
    return rows;
}

// Returns string literals, which last for the whole program, so callers neither free nor copy
// them.
const char* gestureName(Gesture g) {
    // There is no default case, which lets a compiler warn when a new Gesture value has no name
    // here.
    switch (g) {
    case Gesture::TouchUpInside: return "TouchUpInside";
    case Gesture::AllEvents: return "AllEvents";
    case Gesture::ValueChanged: return "ValueChanged";
    case Gesture::Tap: return "Tap";
    case Gesture::LongPress: return "LongPress";
    case Gesture::LongPressEveryReport: return "LongPressEveryReport";
    case Gesture::SwipeUp: return "SwipeUp";
    case Gesture::SwipeDown: return "SwipeDown";
    case Gesture::SwipeLeft: return "SwipeLeft";
    case Gesture::SwipeRight: return "SwipeRight";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "?";
}

}  // namespace screen
