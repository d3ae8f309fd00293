// The lens and output columns and their submenus, played as touches.

#include "InteractionFixture.h"
#include "interaction/ButtonTags.h"
#include "interaction/OutputStates.h"
#include "platform/foundation/Locale.h"

namespace interactiontest {
namespace {

using interaction::TagKind;

// Pins how a tag becomes a control. The expected indexes put the lenses from tag 0, the outputs
// from 10, the input choices from 20 and the output topics from 30, with 9 and 19 for the two
// triangles. Tag 25 is thus input choice 5, while 26 runs past the six ratios and gives None with
// index 0.
TEST(ButtonRules, TagsAreCheckedAgainstTheirLists) {
    struct Case {
        int tag;
        TagKind kind;
        int index;
    };
    // Four lenses, two outputs, six input ratios, four topics.
    for (const Case& k : std::vector<Case>{{0, TagKind::Lens, 0},
                                           {3, TagKind::Lens, 3},
                                           {5, TagKind::None, 0},
                                           {9, TagKind::InputTriangle, 0},
                                           {11, TagKind::Output, 1},
                                           {12, TagKind::None, 0},
                                           {19, TagKind::OutputTriangle, 0},
                                           {25, TagKind::InputSubmenu, 5},
                                           {26, TagKind::None, 0},
                                           {33, TagKind::OutputSubmenu, 3},
                                           {34, TagKind::None, 0},
                                           {-1, TagKind::None, 0},
                                           {40, TagKind::None, 0}}) {
        // The counts decide where each range ends: with two outputs, 11 is the last valid output
        // tag and 12 already gives None.
        const interaction::TaggedControl t = interaction::taggedControl(k.tag, 4, 2, 6, 4);
        EXPECT_EQ(t.kind, k.kind) << k.tag;
        EXPECT_EQ(t.index, k.index) << k.tag;
    }
}

TEST(ButtonRules, OutputTogglesAndReorderNeighbours) {
    using S = interaction::OutputStates;
    struct Case {
        S states;
        std::size_t i;
        std::string text;
    };
    // Empty states read as off for both outputs, so toggling output 1 from nothing gives "off,on".
    for (const Case& k : std::vector<Case>{{{"on", "off"}, 0, "on,off"},  // the only one on stays on
                                           {{"on", "off"}, 1, "on,on"},
                                           {{"on", "on"}, 0, "off,on"},
                                           {{}, 1, "off,on"}})
        EXPECT_EQ(interaction::outputStatesText(interaction::toggledOutput(k.states, 2, k.i), 2), k.text);
    EXPECT_EQ(interaction::outputStatesText(interaction::singleOutput(2, 1), 2), "off,on");
    // The arguments are a position, the count and whether to go up. Position 0 has no neighbour
    // above and position 2 of 3 none below, so both give nullopt instead of wrapping round. The
    // two moves after these meet at position 1.
    EXPECT_EQ(interaction::reorderNeighbour(0, 3, true), std::nullopt);
    EXPECT_EQ(interaction::reorderNeighbour(2, 3, false), std::nullopt);
    EXPECT_EQ(interaction::reorderNeighbour(0, 3, false), 1);
    EXPECT_EQ(interaction::reorderNeighbour(2, 3, true), 1);
}

// The upward swipe must change nothing, so the downward one starts from the untouched order. It
// trades the entries of lenses 0 and 1 and leaves those of 2 and 3 alone.
TEST_F(InteractionTest, ASwipeDownOnALensExchangesItsOrderWithTheNextOne) {
    app::ViewController& c = start();
    touch().swipe(*c.cameraLensActivationButton[0], SwipeDirection::Up);  // nothing above lens 0
    EXPECT_EQ(c.cameraLensActivationOrder, (std::vector<int>{0, 1, 2, 3}));
    touch().swipe(*c.cameraLensActivationButton[0], SwipeDirection::Down);
    EXPECT_EQ(c.cameraLensActivationOrder, (std::vector<int>{1, 0, 2, 3}));
    // Each changed entry has a key of its own, so both must be written; with one missing, the
    // stored order would hold the same position twice.
    EXPECT_EQ(defaults.integerForKey("cameraLensActivationOrder0_preset1"), 1);
    EXPECT_EQ(defaults.integerForKey("cameraLensActivationOrder1_preset1"), 0);
    // The label counts from one and the stored order from zero, so order 1 shows as "2".
    EXPECT_EQ(c.inputSwitchButtonOrderNumberTextView[0]->text(), "2");
    EXPECT_EQ(c.inputSwitchButtonOrderNumberTextView[1]->text(), "1");
    EXPECT_EQ(selections(), 0) << "swipes play no haptic";
}

// The steps run on one controller, each starting from the state the step before left. A single tap
// leaves that output alone on; a double tap toggles it, except that the last output still on stays
// on. So the double tap on output 1 keeps "off,on", and the next one on output 0 gives "on,on".
TEST_F(InteractionTest, OutputTapsAndDoubleTapsStoreTheOutputStates) {
    app::ViewController& c = start();
    struct Step {
        int output;
        int taps;
        std::string stored;
    };
    const std::vector<Step> steps = {
        {1, 1, "off,on"}, {1, 2, "off,on"}, {0, 2, "on,on"}, {1, 2, "on,off"}, {1, 1, "off,on"}};
    for (const Step& s : steps) {
        touch().tap(*c.cameraOutputFormatButton[s.output], s.taps);
        // A single tap can still be waiting to see whether a second follows, so the store is read
        // only after settling.
        touch().settle();
        EXPECT_EQ(defaults.stringForKey(key(app::keys::outputStates)), s.stored) << s.output << " x" << s.taps;
    }
    EXPECT_EQ(c.cameraOutputFormatButton[1]->backgroundColor(), c.activeCaptureButtonColor.withAlpha(0.5));
    EXPECT_EQ(c.cameraOutputFormatButton[0]->backgroundColor(), ui::Color::black().withAlpha(0.5));
}

TEST_F(InteractionTest, AnInputRatioChoiceSetsThePressedLensAndClosesASecondLater) {
    app::ViewController& c = start({0, 1, 2});
    // The entries differ on purpose: after the choice, entry 1 alone may have changed, from 1.33
    // to 1.5, and the stored text must still carry the 1.0 of lens 2.
    c.cameraCaptureWidthHeightRatio = {1.33, 1.33, 1.0, 1.33};
    touch().longPress(*c.cameraLensActivationButton[1]);
    EXPECT_EQ(c.currentPreviewCameraNumber, 1);
    EXPECT_EQ(c.alertTextDisplayUITextView->text(), fnd::localized("input ratio"));
    loop.runFor(0.6);
    // The submenu is open at x 0 and closed at minus its width, just off the left edge. The wait
    // before this lets it finish sliding in.
    EXPECT_EQ(c.inputSubmenuButtonsButton->frame().x(), 0);
    touch().tap(*c.inputSubmenuButton[3]);  // "3/2"
    touch().settle();
    touch().settle();  // the tap waits for the double and the triple tap to fail
    EXPECT_EQ(c.cameraCaptureWidthHeightRatio[1], 1.5);
    EXPECT_EQ(defaults.stringForKey(key(app::keys::cameraCaptureWidthHeightRatio)), "1.33,1.5,1.0,1.33");
    EXPECT_EQ(c.cameraLensActivationButton[1]->currentAttributedTitle()->string().substr(0, 4), "1.5\n");
    EXPECT_EQ(c.inputSubmenuButtonsButton->frame().x(), 0) << "open until a second after the choice";
    loop.runFor(1.0);
    EXPECT_EQ(c.inputSubmenuButtonsButton->frame().x(), -c.menusButtonSize);
}

TEST_F(InteractionTest, SubmenusExpireAfterFiveSecondsAndOnASwipe) {
    app::ViewController& c = start();
    touch().longPress(*c.inputButtonsDisplayButton);
    EXPECT_TRUE(c.setAllInputs);
    // The two waits bracket the expiry: the submenu is still open after the first and gone one
    // second later.
    loop.runFor(3.5);  // five seconds after the press began
    EXPECT_EQ(c.inputSubmenuButtonsButton->frame().x(), 0);
    loop.runFor(1.0);
    EXPECT_EQ(c.inputSubmenuButtonsButton->frame().x(), -c.menusButtonSize);

    touch().longPress(*c.cameraOutputFormatButton[0]);
    loop.runFor(0.6);
    EXPECT_EQ(c.outputSubmenuButtonsView->frame().x(), 390 - c.outputSubmenuButtonsView->frame().width());
    // The two waits of 0.6 seconds stay well short of the five-second expiry, so it is the swipe
    // that closes the submenu. This one leaves over the right edge, at x 390.
    touch().swipe(*c.outputSubmenuButton[1], SwipeDirection::Right);
    loop.runFor(0.6);
    EXPECT_EQ(c.outputSubmenuButtonsView->frame().x(), 390);
}

// The output pressed picks the "multi" or "separate" key, the first tap picks a topic and the
// second a choice. Topics and choices share the same buttons, so each pass relies on the one
// before having put the four topics back.
TEST_F(InteractionTest, OutputChoicesAreStoredAndTheTopicsComeBack) {
    app::ViewController& c = start();
    struct Case {
        int output;
        int topic;
        int choice;
        std::string key, value, alert;
    };
    const std::vector<Case> cases = {
        {0, 0, 3, "multiPhotoFileRatio_preset1", "5/4", fnd::localized("multi ratio") + " 5/4"},
        {1, 1, 4, "separatePhotoFileFormat_preset1", "jpg min", fnd::localized("separate to jpg min")},
        {0, 2, 1, "multiPhotoBorder_preset1", "skin", fnd::localized("skin")},
        {1, 3, 1, "separatePhotoFilmulatorState_preset1", "on", "filmulator on"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        touch().longPress(*c.cameraOutputFormatButton[k.output]);
        loop.runFor(0.6);
        touch().tap(*c.outputSubmenuButton[k.topic]);
        touch().settle();
        EXPECT_EQ(c.outputSubmenuButtonsView->frame().x(), 390 - c.outputSubmenuButtonsView->frame().width());
        loop.runFor(0.6);
        touch().tap(*c.outputSubmenuButton[k.choice]);
        touch().settle();
        EXPECT_EQ(defaults.stringForKey(k.key), k.value);
        EXPECT_EQ(c.alertTextDisplayUITextView->text(), k.alert);
        loop.runFor(0.6);
        EXPECT_EQ(c.outputSubmenuButtonsView->frame().x(), 390);
        EXPECT_EQ(c.currentOutputPresetSubMenuChoicesStrings.size(), 4u);
        EXPECT_EQ(c.currentOutputPresetSubMenuChoicesStrings[0], "ratio");
    }
    // Left over from the first case, whose choice 3 was the "5/4" ratio; the later cases do not
    // touch it.
    EXPECT_EQ(c.currentPresetMultiOutputRatioNumber, 3);
    // The border chosen in the submenu also turns the stored frameskin switch on.
    EXPECT_EQ(defaults.stringForKey("frameskinButtonStateForPreset_preset1"), "on");
    EXPECT_TRUE(c.frameskinButton->isSelected());
}

TEST_F(InteractionTest, ALongPressActsOnceAndTheOutputTriangleOnlyTicks) {
    app::ViewController& c = start();
    touch().longPress(*c.outputButtonsDisplayButton);
    EXPECT_EQ(selections(), 1);
    EXPECT_FALSE(c.longPressStarted);
    EXPECT_EQ(c.outputSubmenuButtonsView->frame().x(), 390);
    // Held for four seconds, the press still adds a single haptic to the one from the triangle,
    // which makes two.
    touch().longPress(*c.cameraOutputFormatButton[1], 4.0);
    EXPECT_EQ(selections(), 2);
    EXPECT_EQ(c.longPressOutputButtonTapped, 1);
    EXPECT_EQ(c.alertTextDisplayUITextView->text(), fnd::localized("output settings"));
}

}  // namespace
}  // namespace interactiontest
