// Which gesture of which control reaches which handler: the binding table,
// written out again here, and the recognisers the built screen carries.

#include <gtest/gtest.h>

#include <map>

#include "ScreenFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "screen/GestureBinder.h"
#include "screen/GestureBindings.h"
#include "screen/GestureHandlers.h"
#include "tests/screen/RecognizerKinds.h"

namespace screentest {
namespace {

using screen::Gesture;
using screen::GestureBinding;

// control, gesture, taps, waits for, handler
std::vector<GestureBinding> expectedBindings() {
    using G = Gesture;
    // The row order matters, because the table test compares index by index. Taps is 0 for
    // everything but Tap, and the number after it is the tap count that must fail first, with 0
    // for no wait: the trigger's double tap holds back until a triple tap is ruled out, while the
    // triple tap acts at once.
    std::vector<GestureBinding> rows = {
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
    };
    // Both buttons carry the same thirteen gestures. The loop writes all rows of the filter button
    // before those of the timer button, and the table has to keep that order too.
    for (const char* control : {"cameraFilterButton", "cameraTimerButton"}) {
        rows.push_back({control, G::SwipeRight, 0, 0, "HandleFilterButtonRightGesture"});
        rows.push_back({control, G::SwipeLeft, 0, 0, "HandleFilterButtonLeftGesture"});
        rows.push_back({control, G::SwipeDown, 0, 0, "SetFilterTo0"});
        // A single tap comes in as TouchUpInside and not as a Tap of 1, so the Tap rows of these
        // two buttons start at 2.
        rows.push_back({control, G::TouchUpInside, 0, 0, "SetFilterTo1"});
        rows.push_back({control, G::Tap, 2, 3, "SetFilterTo2"});
        rows.push_back({control, G::Tap, 3, 4, "SetFilterTo3"});
        rows.push_back({control, G::Tap, 4, 5, "SetFilterTo4"});
        // The chain of waits ends here: 2 to 5 each wait for the next count, while 6 to 9 wait for
        // nothing. Five taps therefore act only after a sixth has failed to come, but the sixth
        // acts without looking out for a seventh.
        rows.push_back({control, G::Tap, 5, 6, "SetFilterTo5"});
        rows.push_back({control, G::Tap, 6, 0, "SetFilterTo6"});
        rows.push_back({control, G::Tap, 7, 0, "SetFilterTo7"});
        rows.push_back({control, G::Tap, 8, 0, "SetFilterTo8"});
        rows.push_back({control, G::Tap, 9, 0, "SetFilterTo9"});
        rows.push_back({control, G::LongPress, 0, 0, "RevealFrameskinFilmulatorPanel"});
    }
    // A name ending in [] stands for every button of a numbered group, so one row binds them all.
    // Groups differ in their waits: a lens's single tap waits for the double and the double for
    // the triple, while the output submenu's taps wait for nothing.
    const std::vector<GestureBinding> rest = {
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
        // The logo's tap hides the panel like the photo's and the close button's.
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
        // The output digest's double tap reveals both columns, as the input digest's does.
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
    // These rows go last, after the trigger, flash, effect, filter and timer rows, which completes
    // the order the table is compared in.
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

// Puts all five fields of a row into one line of text, so that a failed comparison prints the two
// rows in readable form. A field added to GestureBinding has to be added here as well, or
// differences in it go unnoticed.
std::string describe(const GestureBinding& b) {
    return b.control + " " + screen::gestureName(b.gesture) + " " + std::to_string(b.taps) + " waits " +
           std::to_string(b.waitsForTaps) + " -> " + b.handler;
}

TEST(GestureBindings, TableMatchesTheControlsGestureMap) {
    const std::vector<GestureBinding> expected = expectedBindings();
    const std::vector<GestureBinding>& table = screen::gestureBindings();
    // The sizes must agree before the loop, because it uses the table's index to read the expected
    // rows.
    ASSERT_EQ(table.size(), expected.size());
    for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(describe(table[i]), describe(expected[i])) << "row " << i;
    // Handlers are looked up by name at run time, so a misspelt name would compile; this catches
    // it for every row. The lookup of an unknown name below shows that a missing handler really
    // yields null.
    for (const GestureBinding& row : table) EXPECT_NE(screen::gestureHandler(row.handler), nullptr) << row.handler;
    EXPECT_EQ(screen::gestureHandler("NoSuchHandler"), nullptr);
}

// Compares the recognisers found on the built controls with the table's rows. It covers kind, tap
// count and order, but not the waits, which the tap test further down exercises.
TEST_F(ScreenTest, BuiltControlsCarryTheTablesRecognisers) {
    app::ViewController& c = controller(kPhone);
    // The camera state is filled in before built() so that the screen is made for two lenses. The
    // lists run in parallel, one entry per lens, and the second entry is needed for
    // cameraLensActivationButton[1] below.
    c.thereIsNoCamera = false;
    c.cameraType = {"wide", "tele"};
    c.cameraSide = {"back", "back"};
    c.cameraCaptureState = {"active", "inactive"};
    c.cameraPreviewState = {"active", "inactive"};
    c.currentPreviewCameraNumber = 0;
    built(kPhone);
    // Both digests are refreshed before the tree is taken, since their buttons are among the names
    // looked up in it.
    c.refreshInputDigest();
    c.refreshOutputDigest();
    const nlohmann::json t = tree();
    // One button stands for each numbered group. The variatorSlider is not listed: its only row is
    // AllEvents, which the loop leaves out of the expected recognisers anyway.
    for (const char* field :
         {"cameraTriggerButton", "flashToggleButton", "insaturatorButton", "filmulatorButton", "frameskinButton",
          "cameraFilterButton", "cameraTimerButton", "appInfoButton", "frameskinFilmulatorExamplePhotoButton",
          "filmulatorLogoButton", "closeFrameskinFilmulatorPanelButton", "inputButtonsDisplayButton",
          "outputButtonsDisplayButton", "inputDigestButton", "outputDigestButton", "cameraLensActivationButton[1]",
          "cameraOutputFormatButton[0]", "inputSubmenuButton[5]", "outputSubmenuButton[3]"}) {
        SCOPED_TRACE(field);
        std::string control = field;
        // The table knows groups and not single buttons, so the index is cut out:
        // cameraLensActivationButton[1] becomes cameraLensActivationButton[]. A name without a
        // bracket stays as it is.
        if (auto bracket = control.find('['); bracket != std::string::npos) control = control.substr(0, bracket) + "[]";
        std::vector<std::pair<Gesture, int>> expected;
        // TouchUpInside and AllEvents are control events and not recognisers, so they are skipped.
        // The flash button is left with its long press alone, and the panel's close button with an
        // empty list, which means it must carry no recogniser.
        for (const GestureBinding& row : screen::gestureBindingsOf(control))
            if (row.gesture != Gesture::TouchUpInside && row.gesture != Gesture::AllEvents)
                expected.emplace_back(row.gesture, row.taps);
        ui::View* view = c.view->findViewNamed(field);
        ASSERT_NE(view, nullptr);
        // The vectors are compared in order, so recognisers have to be attached in the sequence of
        // the table's rows.
        EXPECT_EQ(recognizersOf(*view), expected);
        ASSERT_NE(findNamed(t, field), nullptr);
    }
}

// Handlers that only note their names, so a control bound by the table shows
// which of its recognisers acted.
std::vector<std::string>& heard() {
    // The list lives as long as the program and is shared by all handlers, so each case has to
    // clear it before it taps.
    static std::vector<std::string> names;
    return names;
}

// Stands in for the real handler lookup when gestures are bound. It accepts any name and hands out
// a pointer, so the calls are kept in a static map, whose entries do not move when further names
// are added.
const screen::HandlerCall* recordingHandler(const std::string& name) {
    static std::map<std::string, screen::HandlerCall> calls;
    auto [entry, made] = calls.try_emplace(name);
    // The handler is made only the first time a name is asked for. It captures the name by copy,
    // because it runs long after the argument may be gone.
    if (made) entry->second = [name](app::ViewController&, const screen::Sender&) { heard().push_back(name); };
    return &entry->second;
}

// A tap count reaches only its own handler where the table makes it wait for
// the next count to fail; without waits every count acts.
TEST_F(ScreenTest, BoundTapRecognisersWaitAsTheTableSays) {
    app::ViewController& c = controller(kPhone);
    // The handlers are listed in the order they should be heard, and a case with more than one
    // expects several recognisers to act on the same run of taps.
    struct Case {
        const char* control;
        int taps;
        std::vector<std::string> handlers;
    };
    // The two submenu rows with two taps show what the waits do: the input submenu's single tap is
    // held back and only the double tap is heard, while the output submenu has no waits and both
    // are heard. The trigger's first tap is a TouchUpInside without a wait, yet two taps are
    // expected to give the double tap alone.
    const Case cases[] = {
        {"cameraLensActivationButton[]", 1, {"HandleSingleTapWithSender"}},
        {"cameraLensActivationButton[]", 2, {"HandleDoubleTapWithSender"}},
        {"cameraLensActivationButton[]", 3, {"HandleTripleTapWithSender"}},
        {"inputSubmenuButton[]", 2, {"HandleDoubleTapWithSender"}},
        {"cameraTriggerButton", 1, {"TriggerPhotoCapture"}},
        {"cameraTriggerButton", 2, {"TriggerButtonDoubleTap"}},
        {"cameraTriggerButton", 3, {"TriggerButtonTripleTap"}},
        {"cameraFilterButton", 1, {"SetFilterTo1"}},
        {"cameraFilterButton", 4, {"SetFilterTo4"}},
        {"cameraFilterButton", 6, {"SetFilterTo6"}},
        {"outputSubmenuButton[]", 2, {"HandleSingleTapWithSender", "HandleDoubleTapWithSender"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.control) + " x" + std::to_string(k.taps));
        // Each case gets its own window and button, so no recogniser or half-counted tap is left
        // over from the case before.
        ui::Window window(ui::Rect(0, 0, 390, 844), &loop());
        auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 390, 844));
        auto control = std::make_shared<ui::Button>(ui::Rect(100, 100, 120, 120));
        root->addSubview(control);
        window.setRootView(root);
        // The rows come from the real table and only the handlers are replaced, so the waits under
        // test are the ones the app uses.
        screen::bindGestures(c, *control, k.control, screen::gestureBindingsOf(k.control), &recordingHandler);
        heard().clear();
        ui::TouchInjector touch(window);
        touch.tap(*control, k.taps);
        // A waiting recogniser acts only when the longer count has failed, which is known some
        // time after the last tap. Without settling, a single tap on a lens could be read before
        // its handler ran.
        touch.settle();
        std::vector<std::string> taps;
        // Names containing Swipe or Long are dropped, so that only tap handlers are compared.
        // SetFilterTo0 is bound to a swipe but has neither word in its name, so it would still
        // show up as a mismatch.
        for (const std::string& name : heard())
            if (name.find("Swipe") == std::string::npos && name.find("Long") == std::string::npos) taps.push_back(name);
        EXPECT_EQ(taps, k.handlers);
    }
}

}  // namespace
}  // namespace screentest
