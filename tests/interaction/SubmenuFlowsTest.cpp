// Submenu flows that span more than one choice: every lens at once, the
// expiry left to a second level, and a border that survives a preset switch.

#include "InteractionFixture.h"
#include "platform/foundation/Locale.h"
#include "platform/ui/LongPressGestureRecognizer.h"

namespace interactiontest {
namespace {

// Opens the submenus by long press, taps their entries and checks what a choice leaves behind:
// controller state, alert text, submenu position and stored strings. Each test starts its own
// controller and moves the loop's clock between touches, so that one step has taken effect before
// the next tap. The same clock measures the submenu's expiry. An output submenu counts as closed
// once its x is back at 390, the right edge of the window.
TEST_F(InteractionTest, TheInputTriangleSubmenuSetsEveryLens) {
    app::ViewController& c = start({0, 1});
    touch().longPress(*c.inputButtonsDisplayButton);
    loop.runFor(0.6);
    touch().tap(*c.inputSubmenuButton[0]);  // "square"
    touch().settle();
    touch().settle();
    for (int lens = 0; lens < 4; ++lens) EXPECT_EQ(c.cameraCaptureWidthHeightRatio[lens], 1.0) << lens;
    for (const auto& button : c.cameraLensActivationButton)
        EXPECT_EQ(button->currentAttributedTitle()->string().substr(0, 4), "1.0\n");
    // One string holds the ratios of all four lenses, so the lenses that were not started with are
    // stored too.
    EXPECT_EQ(defaults.stringForKey(key(app::keys::cameraCaptureWidthHeightRatio)), "1.0,1.0,1.0,1.0");
}

TEST_F(InteractionTest, ATopicLateInTheSubmenuLeavesTheRestOfTheFiveSeconds) {
    app::ViewController& c = start();
    // The open position is the right edge less the submenu's width, worked out before the press
    // while the submenu is still outside.
    const double open = 390 - c.outputSubmenuButtonsView->frame().width();
    // The submenu opens when the press is recognised, not when the finger lands, so the five
    // seconds count from there. The moment is taken beforehand because the press itself moves the
    // clock.
    const double opened = loop.now() + ui::kLongPressMinimumDuration;
    touch().longPress(*c.cameraOutputFormatButton[0]);
    loop.runUntil(opened + 4.5);
    touch().tap(*c.outputSubmenuButton[1]);  // "file": not restarting the expiry
    touch().settle();
    // The second level is recognised by its number of choices, which equals the number of file
    // types.
    ASSERT_EQ(c.currentOutputPresetSubMenuChoicesStrings.size(), c.outputPresetFileTypeStrings.size());
    EXPECT_EQ(c.outputSubmenuButtonsView->frame().x(), open);
    // The checks at 4.95 s and 5.05 s bracket the expiry. Had the tap at 4.5 s restarted it, the
    // submenu would stay open until 9.5 s.
    loop.runUntil(opened + 4.95);
    EXPECT_EQ(c.outputSubmenuButtonsView->frame().x(), open) << "half a second left for the second level";
    loop.runUntil(opened + 5.05);
    EXPECT_EQ(c.outputSubmenuButtonsView->frame().x(), 390) << "expired five seconds after it opened";
    loop.runFor(0.6);
    EXPECT_EQ(c.currentOutputPresetSubMenuChoicesStrings[0], "ratio") << "back at the topics";
}

TEST_F(InteractionTest, SelectingTheFilmulatorPanelWritesNothingAndClosesTheSubmenu) {
    app::ViewController& c = start();
    touch().longPress(*c.cameraOutputFormatButton[0]);  // "multi"
    loop.runFor(0.6);
    touch().tap(*c.outputSubmenuButton[3]);  // "filmulator"
    touch().settle();
    loop.runFor(0.6);
    // Remembers whatever is stored, possibly nothing, as the test is about the absence of a
    // change.
    const auto before = defaults.stringForKey("multiPhotoFilmulatorState_preset1");
    touch().tap(*c.outputSubmenuButton[2]);  // "select"
    touch().settle();
    EXPECT_EQ(c.alertTextDisplayUITextView->text(), "set frameskin filmulator");
    EXPECT_EQ(defaults.stringForKey("multiPhotoFilmulatorState_preset1"), before);
    loop.runFor(0.6);
    EXPECT_EQ(c.outputSubmenuButtonsView->frame().x(), 390);
}

// The switch stored with the border: the next preset application keeps the border drawn.
TEST_F(InteractionTest, ASubmenuBorderKeepsTheFrameskinSwitchOnAcrossPresetSwitches) {
    app::ViewController& c = start();
    // The switch must start off, otherwise finding it on at the end would prove nothing.
    ASSERT_FALSE(c.frameskinButton->isSelected());
    touch().longPress(*c.cameraOutputFormatButton[1]);  // "separate"
    loop.runFor(0.6);
    touch().tap(*c.outputSubmenuButton[2]);  // "frameskin"
    touch().settle();
    loop.runFor(0.6);
    touch().tap(*c.outputSubmenuButton[0]);  // "simple"
    touch().settle();
    EXPECT_EQ(defaults.stringForKey("separatePhotoBorder_preset1"), "simple");
    EXPECT_EQ(c.alertTextDisplayUITextView->text(), fnd::localized("simple border"));
    loop.runFor(1.0);
    // Going to the next preset and back applies the first one anew, so the switch seen at the end
    // comes from storage and not from leftover state.
    touch().swipe(*c.cameraTriggerButton, SwipeDirection::Left);
    loop.runFor(1.0);
    touch().swipe(*c.cameraTriggerButton, SwipeDirection::Right);
    loop.runFor(1.0);
    ASSERT_EQ(c.currentCameraPresetNumber, 0);
    EXPECT_TRUE(c.frameskinButton->isSelected()) << "the preset's switch was stored on with its border";
}

}  // namespace
}  // namespace interactiontest
