// What the capture road changes on the built screen.

#include <gtest/gtest.h>

#include "ScreenFixture.h"

namespace screentest {
namespace {

// Each painter runs on a phone-sized screen and the result is read back from the control itself or
// from the tree, so a painter that touches the wrong control or property fails here.
TEST_F(ScreenTest, CaptureRoadPaintsTheBuiltControls) {
    app::ViewController& c = built(kPhone);
    // Simulated lenses: 0 back, 1 front, 2 back.
    c.cameraCaptureState = {"active", "active", "inactive"};
    c.paintLensButtonCaptureState(0);
    c.paintLensButtonCaptureState(1);
    c.paintLensButtonCaptureState(2);
    c.paintLensButtonCaptureState(7);  // no such lens: nothing happens
    // Side and state pick the fill together: an active back lens turns blue, an active front lens
    // orange, and the inactive lens 2 black, back lens or not.
    EXPECT_EQ(c.cameraLensActivationButton[0]->backgroundColor(), ui::Color::blue().withAlpha(0.5));
    EXPECT_EQ(c.cameraLensActivationButton[1]->backgroundColor(), ui::Color::orange().withAlpha(0.7));
    EXPECT_EQ(c.cameraLensActivationButton[2]->backgroundColor(), ui::Color::black().withAlpha(0.2));
    // Lens 2 is still inactive for capture, so this also shows that the yellow preview border does
    // not depend on the capture state.
    c.paintLensButtonPreviewBorder(2, true);
    EXPECT_EQ(c.cameraLensActivationButton[2]->layer().borderColor(), ui::Color::yellow());
    c.paintLensButtonPreviewBorder(2, false);
    EXPECT_EQ(c.cameraLensActivationButton[2]->layer().borderColor(), ui::Color::white());

    c.paintFlashButtonBackground(true);
    c.paintFlashButtonBorder(true);
    EXPECT_EQ(c.flashToggleButton->backgroundColor(), ui::Color::white());
    EXPECT_EQ(c.flashToggleButton->layer().borderColor(), ui::Color::white());
    c.paintTriggerBorder(ui::Color::red());
    EXPECT_EQ(c.cameraTriggerButton->layer().borderColor(), ui::Color::red());

    c.showTimerOverlay(0.5);
    c.setTimerOverlayText("3");
    c.setTimerButtonTitle("3s");
    // The tree is taken after all three timer calls, because the checks below read the text and
    // alpha stored in it.
    const nlohmann::json t = tree();
    EXPECT_EQ(findNamed(t, "cameraTimerDisplayOverlayTextView")->at("text"), "3");
    EXPECT_EQ(findNamed(t, "cameraTimerDisplayOverlayTextView")->at("alpha"), 0.5);
    EXPECT_EQ(findNamed(t, "cameraTimerButton")->at("text"), "3s");
    // The frame is spoilt on purpose, so that the check after placeTimerButtonOnTrigger() can pass
    // only if that call sets it again.
    c.cameraTimerButton->setFrame(ui::Rect(0, 0, 10, 10));
    c.cameraTimerButton->setBackgroundColor(ui::Color::blue().withAlpha(0.2));  // as a raised mode label leaves it
    c.cameraTimerButton->setTitleColor(ui::Color::white());
    c.placeTimerButtonOnTrigger();
    // The button is centred on the trigger's middle: 162.5 + 65 / 2 = 195.
    EXPECT_TRUE(sameRect(c.cameraTimerButton->frame(), {162.5, 652.5, 65, 77}));
    EXPECT_EQ(c.cameraTimerButton->backgroundColor(), ui::Color::black().withAlpha(0.2));
    EXPECT_EQ(c.cameraTimerButton->currentTitleColor(), ui::Color::white().withAlpha(0.4));

    c.startCaptureActivityIndicator();
    EXPECT_FALSE(c.capturingPhotoProcessActivityIndicator->isHidden());
    c.stopCaptureActivityIndicator();
    EXPECT_TRUE(c.capturingPhotoProcessActivityIndicator->isHidden());
    c.setPresetPageControlPage(2);
    EXPECT_EQ(c.presetPageControl->currentPage(), 2);

    c.insertFocusCircleAboveControls();
    const auto& rootLayers = c.view->layer().sublayers();
    // The layer is found by address, since its index depends on what else the root view holds.
    const auto controls = std::find_if(rootLayers.begin(), rootLayers.end(),
                                       [&](const auto& l) { return l.get() == &c.cameraControlsView->layer(); });
    // Both asserts must come before the dereference: the first proves that controls can be
    // advanced, the second that a layer follows it.
    ASSERT_NE(controls, rootLayers.end());
    ASSERT_NE(controls + 1, rootLayers.end());
    // The next sublayer is the one drawn directly above, so the circle has to sit right after the
    // controls and not merely somewhere later.
    EXPECT_EQ((controls + 1)->get(), c.focusCircleLayer.get());
    EXPECT_EQ(c.imageRatioGuideFrame(), c.imageRatioGuideView->frame());
    c.frameskinButton->setSelected(true);
    EXPECT_TRUE(c.frameskinSwitchSelected());
}

}  // namespace
}  // namespace screentest
