/*
 * Translates handler names from the binding rows into calls on the controller. bindGestures looks
 * a name up once, keeps the returned pointer in the closure of the recogniser or control action,
 * and calls through it with a Sender each time the gesture fires. Entries that need no details
 * ignore the Sender; the others check that the part they need is present before dereferencing it.
 * A row that pairs a handler with the wrong sort of gesture therefore does nothing when it fires.
 */
#include "screen/GestureHandlers.h"

#include <map>

namespace screen {

// The pointer leads into a static table that is never changed, so it stays valid for the rest of
// the program and closures may hold it. Names are compared exactly, including case, which matters
// because some begin with "Reveal" and others with "reveal".
const HandlerCall* gestureHandler(const std::string& name) {
    using C = app::ViewController;
    // Filled on the first call. If a name were entered twice, std::map would keep one entry and
    // drop the other without notice, so a new handler needs a name not yet used.
    static const std::map<std::string, HandlerCall> table = {
        {"FilmLogoButtonLeftGesture", [](C& c, const Sender&) { c.FilmLogoButtonLeftGesture(); }},
        {"FilmLogoButtonRightGesture", [](C& c, const Sender&) { c.FilmLogoButtonRightGesture(); }},
        {"FilmPanelExampleButtonLeftGesture", [](C& c, const Sender&) { c.FilmPanelExampleButtonLeftGesture(); }},
        {"FilmPanelExampleButtonRightGesture", [](C& c, const Sender&) { c.FilmPanelExampleButtonRightGesture(); }},
        {"HandleAppInfoButtonTap", [](C& c, const Sender&) { c.HandleAppInfoButtonTap(); }},
        {"HandleDoubleTapWithSender",
         [](C& c, const Sender& s) {
             // Control events arrive with a null recogniser, and the controller method takes a
             // reference, so this test must stand before the dereference.
             if (s.recognizer) c.HandleDoubleTapWithSender(*s.recognizer);
         }},
        {"HandleFilterButtonLeftGesture", [](C& c, const Sender&) { c.HandleFilterButtonLeftGesture(); }},
        {"HandleFilterButtonRightGesture", [](C& c, const Sender&) { c.HandleFilterButtonRightGesture(); }},
        {"HandleLongPressWithSender",
         [](C& c, const Sender& s) {
             // One name serves several controls, among them the lens, output format and submenu
             // buttons. The recogniser is all that is passed on, so it is what can tell the method
             // where the press came from.
             if (s.recognizer) c.HandleLongPressWithSender(*s.recognizer);
         }},
        {"HandlePreferenceButtonDownGesture", [](C& c, const Sender&) { c.HandlePreferenceButtonDownGesture(); }},
        {"HandlePreferenceButtonLeftGesture", [](C& c, const Sender&) { c.HandlePreferenceButtonLeftGesture(); }},
        {"HandlePreferenceButtonLongGestureWithGestureReconizer",
         [](C& c, const Sender& s) {
             // A LongPress row calls this twice for one press, at the beginning and at the end,
             // with the recogniser's state telling the two apart.
             if (s.recognizer) c.HandlePreferenceButtonLongGestureWithGestureReconizer(*s.recognizer);
         }},
        {"HandlePreferenceButtonRightGesture", [](C& c, const Sender&) { c.HandlePreferenceButtonRightGesture(); }},
        {"HandlePreferenceButtonUpGesture", [](C& c, const Sender&) { c.HandlePreferenceButtonUpGesture(); }},
        {"HandleSingleTapWithSender",
         [](C& c, const Sender& s) {
             // On the lens and input submenu buttons this runs only after the double tap has
             // failed; the output submenu's row has no such wait.
             if (s.recognizer) c.HandleSingleTapWithSender(*s.recognizer);
         }},
        {"HandleSwipeDownGestureWithSender",
         [](C& c, const Sender& s) {
             if (s.recognizer) c.HandleSwipeDownGestureWithSender(*s.recognizer);
         }},
        {"HandleSwipeLeftGestureWithSender",
         [](C& c, const Sender& s) {
             if (s.recognizer) c.HandleSwipeLeftGestureWithSender(*s.recognizer);
         }},
        {"HandleSwipeRightGestureWithSender",
         [](C& c, const Sender& s) {
             if (s.recognizer) c.HandleSwipeRightGestureWithSender(*s.recognizer);
         }},
        {"HandleSwipeUpGestureWithSender",
         [](C& c, const Sender& s) {
             // Swipes are discrete, so one swipe gives one call, unlike the long presses.
             if (s.recognizer) c.HandleSwipeUpGestureWithSender(*s.recognizer);
         }},
        {"HandleTripleTapWithSender",
         [](C& c, const Sender& s) {
             if (s.recognizer) c.HandleTripleTapWithSender(*s.recognizer);
         }},
        {"HideFrameFilmPanel", [](C& c, const Sender&) { c.HideFrameFilmPanel(); }},
        {"HideRevealInputs", [](C& c, const Sender&) { c.HideRevealInputs(); }},
        {"HideRevealInputsAndOutputs", [](C& c, const Sender&) { c.HideRevealInputsAndOutputs(); }},
        {"HideRevealOutputs", [](C& c, const Sender&) { c.HideRevealOutputs(); }},
        {"HideRevealOutputsAndInputs", [](C& c, const Sender&) { c.HideRevealOutputsAndInputs(); }},
        {"RevealFilterCollectionViewFilmulatorsWithGesture",
         [](C& c, const Sender& s) {
             if (s.recognizer) c.RevealFilterCollectionViewFilmulatorsWithGesture(*s.recognizer);
         }},
        {"RevealFilterCollectionViewFrameskinsWithGesture",
         [](C& c, const Sender& s) {
             if (s.recognizer) c.RevealFilterCollectionViewFrameskinsWithGesture(*s.recognizer);
         }},
        {"RevealFilterCollectionViewInsaturatorsWithGesture",
         [](C& c, const Sender& s) {
             if (s.recognizer) c.RevealFilterCollectionViewInsaturatorsWithGesture(*s.recognizer);
         }},
        {"RevealFrameskinFilmulatorPanel", [](C& c, const Sender&) { c.RevealFrameskinFilmulatorPanel(); }},
        {"SelectSingleOutputWithSender",
         [](C& c, const Sender& s) {
             // The reverse of the recogniser entries: it needs the control, which only the
             // control-event gestures supply. Bound to a Tap or LongPress row it would do nothing.
             if (s.control) c.SelectSingleOutputWithSender(*s.control);
         }},
        {"SetFilterTo0", [](C& c, const Sender&) { c.SetFilterTo0(); }},
        {"SetFilterTo1", [](C& c, const Sender&) { c.SetFilterTo1(); }},
        {"SetFilterTo2", [](C& c, const Sender&) { c.SetFilterTo2(); }},
        {"SetFilterTo3", [](C& c, const Sender&) { c.SetFilterTo3(); }},
        {"SetFilterTo4", [](C& c, const Sender&) { c.SetFilterTo4(); }},
        {"SetFilterTo5", [](C& c, const Sender&) { c.SetFilterTo5(); }},
        {"SetFilterTo6", [](C& c, const Sender&) { c.SetFilterTo6(); }},
        {"SetFilterTo7", [](C& c, const Sender&) { c.SetFilterTo7(); }},
        {"SetFilterTo8", [](C& c, const Sender&) { c.SetFilterTo8(); }},
        {"SetFilterTo9", [](C& c, const Sender&) { c.SetFilterTo9(); }},
        {"SwitchFilmulatorState", [](C& c, const Sender&) { c.SwitchFilmulatorState(); }},
        {"SwitchFrameskinState", [](C& c, const Sender&) { c.SwitchFrameskinState(); }},
        {"SwitchInsaturatorState", [](C& c, const Sender&) { c.SwitchInsaturatorState(); }},
        {"ToggleFlash", [](C& c, const Sender&) { c.ToggleFlash(); }},
        {"ToggleTorchWithGesture",
         [](C& c, const Sender& s) {
             // Shares flashToggleButton with ToggleFlash, which is bound to TouchUpInside, while
             // this one hears the start and end of a long press.
             if (s.recognizer) c.ToggleTorchWithGesture(*s.recognizer);
         }},
        {"TriggerButtonDoubleTap", [](C& c, const Sender&) { c.TriggerButtonDoubleTap(); }},
        {"TriggerButtonDownGesture", [](C& c, const Sender&) { c.TriggerButtonDownGesture(); }},
        {"TriggerButtonLeftGesture", [](C& c, const Sender&) { c.TriggerButtonLeftGesture(); }},
        {"TriggerButtonRightGesture", [](C& c, const Sender&) { c.TriggerButtonRightGesture(); }},
        {"TriggerButtonTripleTap", [](C& c, const Sender&) { c.TriggerButtonTripleTap(); }},
        {"TriggerButtonUpGesture", [](C& c, const Sender&) { c.TriggerButtonUpGesture(); }},
        {"TriggerLongPressGestureWithSender",
         [](C& c, const Sender& s) {
             // Called at the start and again at the end of a press on the trigger; the end call
             // must get through, since the handler clears its once-per-press flag then.
             if (s.recognizer) c.TriggerLongPressGestureWithSender(*s.recognizer);
         }},
        {"TriggerPhotoCapture", [](C& c, const Sender&) { c.TriggerPhotoCapture(); }},
        {"revealFilmulatorsSelectorForEditorWithSender",
         [](C& c, const Sender& s) {
             // The three selector entries for the editor have no row in gestureBindings. Rows
             // handed directly to bindGestures can reach them through this same lookup.
             if (s.recognizer) c.revealFilmulatorsSelectorForEditorWithSender(*s.recognizer);
         }},
        {"revealFrameskinsSelectorForEditorWithSender",
         [](C& c, const Sender& s) {
             if (s.recognizer) c.revealFrameskinsSelectorForEditorWithSender(*s.recognizer);
         }},
        {"revealInsaturatorSelectorForEditorWithSender",
         [](C& c, const Sender& s) {
             if (s.recognizer) c.revealInsaturatorSelectorForEditorWithSender(*s.recognizer);
         }},
        {"updateVariatorMetaSliderContextWithSender",
         [](C& c, const Sender& s) {
             // Needs both parts, as the method takes references to each. Its row listens to
             // AllEvents, so it runs for every event of the slider and the event itself tells
             // which one it was.
             if (s.control && s.event) c.updateVariatorMetaSliderContextWithSender(*s.control, *s.event);
         }},
    };
    auto it = table.find(name);
    // The address of the stored function is returned, not a copy, and a null result is what makes
    // bindGestures log and skip the row.
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace screen
