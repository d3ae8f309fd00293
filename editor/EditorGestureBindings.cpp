/*
 * Joins two tables: rows saying which gesture of which control runs which handler name, and a map
 * from handler name to a call on the controller. bindEditorGestures picks the rows of one control
 * and hands them, with the lookup function, to the shared binder. Both tables are built on first
 * use and then stay unchanged. The link between them is plain text, so a new gesture needs a row
 * and its handler name needs a map entry; a misspelt name still compiles and shows only as a null
 * lookup.
 */
#include "editor/EditorGestureBindings.h"

#include <map>

#include "screen/GestureBinder.h"

namespace editor {

using screen::Gesture;
using screen::GestureBinding;
using screen::HandlerCall;
using screen::Sender;

namespace {

// The three page planes of the tool bar. The row table loops over them to give each the same two
// swipes, so a fourth plane added here would get its swipes without further rows.
constexpr const char* kPlanes[] = {"currentPictureBackgroundVicaSettingsPlaneButton",
                                   "currentPictureBackgroundPreImageSettingsPlaneButton",
                                   "currentPictureBackgroundImageLayersPlaneButton"};

// The handlers that other areas build are bound as soon as the controller
// declares them; until then their rows are skipped with a log line.
template <class C>
void addHandlersOfOtherAreas(std::map<std::string, HandlerCall>& table) {
    // The requires test depends on the template parameter C, so a controller without the method
    // makes it false instead of stopping the build, and the branch is then dropped uncompiled. In
    // a function that is not a template the same test would be a compile error.
    if constexpr (requires(C & c, ui::GestureRecognizer & r) { c.revealInsaturatorSelectorForEditorWithSender(r); })
        table["revealInsaturatorSelectorForEditorWithSender"] = [](C& c, const Sender& s) {
            // The method takes the recogniser by reference, so a sender that carries none must be
            // left alone rather than dereferenced.
            if (s.recognizer) c.revealInsaturatorSelectorForEditorWithSender(*s.recognizer);
        };
    if constexpr (requires(C & c, ui::GestureRecognizer & r) { c.revealFrameskinsSelectorForEditorWithSender(r); })
        table["revealFrameskinsSelectorForEditorWithSender"] = [](C& c, const Sender& s) {
            if (s.recognizer) c.revealFrameskinsSelectorForEditorWithSender(*s.recognizer);
        };
    if constexpr (requires(C & c, ui::GestureRecognizer & r) { c.revealFilmulatorsSelectorForEditorWithSender(r); })
        table["revealFilmulatorsSelectorForEditorWithSender"] = [](C& c, const Sender& s) {
            if (s.recognizer) c.revealFilmulatorsSelectorForEditorWithSender(*s.recognizer);
        };
    // This method and the next three take no arguments, so their entries ignore the sender and run
    // for whatever gesture a row names.
    if constexpr (requires(C & c) { c.FreezeShuffleValueForInsaturator(); })
        table["FreezeShuffleValueForInsaturator"] = [](C& c, const Sender&) { c.FreezeShuffleValueForInsaturator(); };
    if constexpr (requires(C & c) { c.FreezeShuffleValueForFilmulator(); })
        table["FreezeShuffleValueForFilmulator"] = [](C& c, const Sender&) { c.FreezeShuffleValueForFilmulator(); };
    if constexpr (requires(C & c) { c.HandlePreviewButtonUpGesture(); })
        table["HandlePreviewButtonUpGesture"] = [](C& c, const Sender&) { c.HandlePreviewButtonUpGesture(); };
    if constexpr (requires(C & c) { c.HandlePreviewButtonDownGesture(); })
        table["HandlePreviewButtonDownGesture"] = [](C& c, const Sender&) { c.HandlePreviewButtonDownGesture(); };
    // The test spells out the full signature: a controller whose method takes other arguments
    // counts as not having it, and no entry is made.
    if constexpr (requires(C & c, ui::Control & sender, const ui::Event& event) {
                      c.updateEditorVariatorMetaSliderContextWithSender(sender, event);
                  })
        table["updateEditorVariatorMetaSliderContextWithSender"] = [](C& c, const Sender& s) {
            // Both are passed by reference, so the call needs a control and an event; with either
            // one absent the report is dropped.
            if (s.control && s.event) c.updateEditorVariatorMetaSliderContextWithSender(*s.control, *s.event);
        };
}

}  // namespace

// The rows are put together by a lambda that runs once, at the first call; later calls return the
// same vector. Row order matters, since it is the order in which a control gets its recognisers.
const std::vector<GestureBinding>& editorGestureBindings() {
    using G = Gesture;
    static const std::vector<GestureBinding> table = [] {
        // One handler may serve several rows: the long press on the strip and the tap on the share
        // button further down both name ShareCurrentPreviewImageToOtherApp.
        std::vector<GestureBinding> rows = {
            {"lastPictureTakenPreviewButton", G::TouchUpInside, 0, 0, "revealLastPictureWholeScreen"},
            {"lastPictureTakenPreviewButton", G::LongPress, 0, 0, "ShareCurrentPreviewImageToOtherApp"},
            {"lastPictureTakenPreviewButton", G::SwipeUp, 0, 0, "HandlePreviewButtonUpGesture"},
            {"lastPictureTakenPreviewButton", G::SwipeDown, 0, 0, "HandlePreviewButtonDownGesture"},
            {"wholeScreenEditorViewButton", G::TouchUpInside, 0, 0, "refreshLastPictureTakenTreatmentModified"},
            {"wholeScreenEditorViewButton", G::LongPressEveryReport, 0, 0, "ExportPresetToURL"},
            {"currentPictureVariatorSlider", G::AllEvents, 0, 0, "updateEditorVariatorMetaSliderContextWithSender"},
            {"editorPageControl", G::ValueChanged, 0, 0, "EditorPageControlHandleWithSender"},
            {"editorMenuAllSubBarButton", G::SwipeLeft, 0, 0, "GoToNextEditorPage"},
            {"editorMenuAllSubBarButton", G::SwipeRight, 0, 0, "GoToPreviousEditorPage"},
        };
        // The planes lie on top of the bar and cover the middle 0.8 of each page, so the bar's own
        // two swipes are repeated on them. Three planes with two rows each add six rows to the ten
        // above.
        for (const char* plane : kPlanes) {
            rows.push_back({plane, G::SwipeLeft, 0, 0, "GoToNextEditorPage"});
            rows.push_back({plane, G::SwipeRight, 0, 0, "GoToPreviousEditorPage"});
        }
        // Rows for the layers plane and the buttons on the pages. The up and down buttons of a
        // value share one long-press handler, so holding either one resets it, and the three close
        // buttons, one to a page, share one tap handler.
        const std::vector<GestureBinding> tools = {
            {"currentPictureBackgroundImageLayersPlaneButton", G::LongPressEveryReport, 0, 0,
             "ClearTransmodifierLayers"},
            {"currentPictureInsaturatorButton", G::TouchUpInside, 0, 0, "switchEditorInsaturator"},
            {"currentPictureInsaturatorButton", G::LongPress, 0, 0, "revealInsaturatorSelectorForEditorWithSender"},
            {"currentPictureInsaturatorButton", G::SwipeUp, 0, 0, "FreezeShuffleValueForInsaturator"},
            {"currentPictureFrameskinButton", G::TouchUpInside, 0, 0, "switchEditorFrameskin"},
            {"currentPictureFrameskinButton", G::LongPress, 0, 0, "revealFrameskinsSelectorForEditorWithSender"},
            {"currentPictureFilmulatorButton", G::TouchUpInside, 0, 0, "switchEditorFilmulator"},
            {"currentPictureFilmulatorButton", G::LongPress, 0, 0, "revealFilmulatorsSelectorForEditorWithSender"},
            {"currentPictureFilmulatorButton", G::SwipeUp, 0, 0, "FreezeShuffleValueForFilmulator"},
            {"currentPictureShareButton", G::TouchUpInside, 0, 0, "ShareCurrentPreviewImageToOtherApp"},
            {"currentPictureCloseButton", G::TouchUpInside, 0, 0, "hideLastPictureWholeScreen"},
            {"currentPictureUpLuminosityButton", G::TouchUpInside, 0, 0, "IncreasePreLuminosityValue"},
            {"currentPictureUpLuminosityButton", G::LongPress, 0, 0, "ResetPreLuminosityValueAndRefreshWithSender"},
            {"currentPictureDownLuminosityButton", G::TouchUpInside, 0, 0, "DecreasePreLuminosityValue"},
            {"currentPictureDownLuminosityButton", G::LongPress, 0, 0, "ResetPreLuminosityValueAndRefreshWithSender"},
            {"currentPictureUpContrastButton", G::TouchUpInside, 0, 0, "IncreasePreContrastValue"},
            {"currentPictureUpContrastButton", G::LongPress, 0, 0, "ResetPreContrastValueAndRefreshWithSender"},
            {"currentPictureDownContrastButton", G::TouchUpInside, 0, 0, "DecreasePreContrastValue"},
            {"currentPictureDownContrastButton", G::LongPress, 0, 0, "ResetPreContrastValueAndRefreshWithSender"},
            {"currentPictureCloseButton2", G::TouchUpInside, 0, 0, "hideLastPictureWholeScreen"},
            {"currentPictureLayer1Button", G::TouchUpInside, 0, 0, "SwitchLayer1Button"},
            {"currentPictureLayer1Button", G::LongPress, 0, 0, "SetLayerPicture1WithSender"},
            {"currentPictureLayer2Button", G::TouchUpInside, 0, 0, "SwitchLayer2Button"},
            {"currentPictureLayer2Button", G::LongPress, 0, 0, "SetLayerPicture2WithSender"},
            {"currentPictureLayer3Button", G::TouchUpInside, 0, 0, "SwitchLayer3Button"},
            {"currentPictureLayer3Button", G::LongPress, 0, 0, "SetLayerPicture3WithSender"},
            {"currentPictureTransmodifierButton", G::TouchUpInside, 0, 0, "SwitchTransmodifierButton"},
            {"currentPictureCloseButton3", G::TouchUpInside, 0, 0, "hideLastPictureWholeScreen"},
        };
        // The tool rows go after the swipes, so the layers plane gets its left and right swipe
        // before its long press.
        rows.insert(rows.end(), tools.begin(), tools.end());
        return rows;
    }();
    return table;
}

// Compares the full name and keeps the table's order. A control without rows gives an empty
// vector, not an error. The rows are copies, so a caller may change them without touching the
// table.
std::vector<GestureBinding> editorGestureBindingsOf(const std::string& control) {
    std::vector<GestureBinding> rows;
    for (const GestureBinding& b : editorGestureBindings())
        if (b.control == control) rows.push_back(b);
    return rows;
}

// These names repeat the keys used in addHandlersOfOtherAreas, and the two lists must be changed
// together. The list is fixed text: a name stays in it whether or not the controller has the
// method, so ask editorGestureHandler to learn if a handler is there.
const std::vector<std::string>& handlersOfOtherAreas() {
    static const std::vector<std::string> names = {"revealInsaturatorSelectorForEditorWithSender",
                                                   "revealFrameskinsSelectorForEditorWithSender",
                                                   "revealFilmulatorsSelectorForEditorWithSender",
                                                   "FreezeShuffleValueForInsaturator",
                                                   "FreezeShuffleValueForFilmulator",
                                                   "HandlePreviewButtonUpGesture",
                                                   "HandlePreviewButtonDownGesture",
                                                   "updateEditorVariatorMetaSliderContextWithSender"};
    return names;
}

// The pointer leads into a static map that is not changed once built, so it stays valid after the
// call and may be kept by the caller. The caller does not own it and must test it for null.
const HandlerCall* editorGestureHandler(const std::string& name) {
    using C = app::ViewController;
    static const std::map<std::string, HandlerCall> table = [] {
        // Each entry adapts one controller method to the common shape of controller and sender.
        // Methods without parameters ignore the sender; the others run only when the sender
        // carries what they take.
        std::map<std::string, HandlerCall> t = {
            {"revealLastPictureWholeScreen", [](C& c, const Sender&) { c.revealLastPictureWholeScreen(); }},
            {"hideLastPictureWholeScreen", [](C& c, const Sender&) { c.hideLastPictureWholeScreen(); }},
            {"ShareCurrentPreviewImageToOtherApp",
             [](C& c, const Sender& s) {
                 // The method accepts either kind of sender, as it is bound to both long presses
                 // and taps. The recogniser wins when both are set; with neither, nothing happens.
                 if (s.recognizer) c.ShareCurrentPreviewImageToOtherApp(*s.recognizer);
                 else if (s.control) c.ShareCurrentPreviewImageToOtherApp(*s.control);
             }},
            {"refreshLastPictureTakenTreatmentModified",
             [](C& c, const Sender&) { c.refreshLastPictureTakenTreatmentModified(); }},
            {"ExportPresetToURL", [](C& c, const Sender&) { c.ExportPresetToURL(); }},
            {"EditorPageControlHandleWithSender",
             [](C& c, const Sender& s) {
                 // The sender holds a general control, while the method needs the page control.
                 // The cast gives null for a null pointer as well as for another kind of control,
                 // so one test covers both cases.
                 if (auto* control = dynamic_cast<const ui::PageControl*>(s.control))
                     c.EditorPageControlHandleWithSender(*control);
             }},
            {"GoToNextEditorPage", [](C& c, const Sender&) { c.GoToNextEditorPage(); }},
            {"GoToPreviousEditorPage", [](C& c, const Sender&) { c.GoToPreviousEditorPage(); }},
            {"ClearTransmodifierLayers", [](C& c, const Sender&) { c.ClearTransmodifierLayers(); }},
            {"switchEditorInsaturator", [](C& c, const Sender&) { c.switchEditorInsaturator(); }},
            {"switchEditorFrameskin", [](C& c, const Sender&) { c.switchEditorFrameskin(); }},
            {"switchEditorFilmulator", [](C& c, const Sender&) { c.switchEditorFilmulator(); }},
            {"IncreasePreLuminosityValue", [](C& c, const Sender&) { c.IncreasePreLuminosityValue(); }},
            {"DecreasePreLuminosityValue", [](C& c, const Sender&) { c.DecreasePreLuminosityValue(); }},
            {"IncreasePreContrastValue", [](C& c, const Sender&) { c.IncreasePreContrastValue(); }},
            {"DecreasePreContrastValue", [](C& c, const Sender&) { c.DecreasePreContrastValue(); }},
            {"ResetPreLuminosityValueAndRefreshWithSender",
             [](C& c, const Sender& s) {
                 // Reached from the long press of the up button and of the down button alike; the
                 // recogniser passed on is what lets the method tell its caller.
                 if (s.recognizer) c.ResetPreLuminosityValueAndRefreshWithSender(*s.recognizer);
             }},
            {"ResetPreContrastValueAndRefreshWithSender",
             [](C& c, const Sender& s) {
                 if (s.recognizer) c.ResetPreContrastValueAndRefreshWithSender(*s.recognizer);
             }},
            {"SwitchLayer1Button", [](C& c, const Sender&) { c.SwitchLayer1Button(); }},
            {"SwitchLayer2Button", [](C& c, const Sender&) { c.SwitchLayer2Button(); }},
            {"SwitchLayer3Button", [](C& c, const Sender&) { c.SwitchLayer3Button(); }},
            {"SetLayerPicture1WithSender",
             [](C& c, const Sender& s) {
                 // The three layer entries differ only in the number, so keep row, key and method
                 // in step when adding a layer.
                 if (s.recognizer) c.SetLayerPicture1WithSender(*s.recognizer);
             }},
            {"SetLayerPicture2WithSender",
             [](C& c, const Sender& s) {
                 if (s.recognizer) c.SetLayerPicture2WithSender(*s.recognizer);
             }},
            {"SetLayerPicture3WithSender",
             [](C& c, const Sender& s) {
                 if (s.recognizer) c.SetLayerPicture3WithSender(*s.recognizer);
             }},
            {"SwitchTransmodifierButton", [](C& c, const Sender&) { c.SwitchTransmodifierButton(); }},
        };
        // Runs after the fixed entries and assigns by key, so a name present in both places would
        // end up with the call made there. At present the two sets share no name.
        addHandlersOfOtherAreas<C>(t);
        return t;
    }();
    // A find rather than an index lookup: an unknown name must give null, and it must not leave an
    // empty entry behind in the map.
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

// The rows are chosen by `control` alone, not by looking at the view, so the text must match the
// table's spelling exactly. With a name that has no rows the binder receives an empty list.
// Nothing here remembers which views were already bound.
void bindEditorGestures(app::ViewController& controller, ui::View& view, const std::string& control) {
    screen::bindGestures(controller, view, control, editorGestureBindingsOf(control), &editorGestureHandler);
}

}  // namespace editor
