// The frameskin and filmulator panel: revealed by a long press, stepped by
// swipes on its photo and logo, closed by a tap.

#include "InteractionFixture.h"
#include "interaction/PanelRules.h"

namespace interactiontest {
namespace {

TEST(PanelRules, StepsWrapAtBothEnds) {
    struct Case {
        int row, step, stepped;
    };
    // With 21 rows, a step down from 0 gives 20 and a step up from 20 gives 0. The last case
    // starts outside the table: 25 + 1 = 26 would fold to 5 under a plain modulo, but the rule
    // restarts at row 0.
    for (const Case& k : std::vector<Case>{{0, -1, 20}, {20, +1, 0}, {5, +1, 6}, {5, -1, 4}, {25, +1, 0}})
        EXPECT_EQ(interaction::steppedPanelRow(k.row, 21, k.step), k.stepped) << k.row << " " << k.step;
}

// The helpers go through c(), so a test must call start() before using them.
class FramePanelTest : public InteractionTest {
protected:
    ui::View& panel() { return *c().frameskinFilmulatorPanelView; }
    void reveal() { revealFrom(*c().cameraFilterButton); }
    void revealFrom(const ui::View& button) {
        // The press goes to a point where the button itself is hit, since other controls can lie
        // over its centre. The 0.6 s afterwards lets the slide finish before a test reads the
        // panel.
        touch().longPress(visiblePointOf(button));
        touch().settle();
        loop.runFor(0.6);
    }
    // A swipe on a panel control, then the deferred step.
    void swipe(const ui::View& v, SwipeDirection direction) {
        touch().swipe(visiblePointOf(v), direction);
        loop.runFor(0.2);
    }
    // Column 0 holds the code that goes into the settings; column 1 of the same row names the
    // logo's folder. The row is not range-checked here.
    const std::string& filmCode(int row) { return c().outputPresetFilmulatorTypesMatrix[row][0]; }
};

TEST_F(FramePanelTest, ALongPressRevealsItOnceAndATapHidesIt) {
    app::ViewController& c = start();
    // Taken before the reveal, so that the later check shows the panel moves without being
    // resized. The hidden position is derived from it as well.
    const double height = panel().frame().height();
    reveal();
    EXPECT_EQ(panel().alpha(), 1.0);
    EXPECT_EQ(panel().frame().y(), -12);
    EXPECT_EQ(panel().frame().height(), height);
    // start() cleared the recorder last of all, so this one selection belongs to the long press.
    EXPECT_EQ(selections(), 1);
    reveal();  // already shown: nothing, not even a haptic
    EXPECT_EQ(selections(), 1);

    touch().tap(visiblePointOf(*c.closeFrameskinFilmulatorPanelButton));
    EXPECT_EQ(panel().alpha(), 1.0) << "shown while it slides up";
    // The frame reads its end position right after the tap, while alpha stays 1 until the slide is
    // over. A panel 300 high would read -315 here.
    EXPECT_EQ(panel().frame().y(), -(height + 15));
    loop.runFor(0.6);
    EXPECT_EQ(panel().alpha(), 0.0);
    revealFrom(*c.cameraTimerButton);  // a long press on the timer button reveals it too
    EXPECT_EQ(panel().alpha(), 1.0);
}

TEST_F(FramePanelTest, PhotoSwipesStepTheFrameskinAndStoreIt) {
    app::ViewController& c = start();
    reveal();
    // Set by hand so that the first swipe starts from row 0 whatever the settings loaded.
    c.currentFrameskinSelectionNumber = 0;
    struct Step {
        SwipeDirection direction;
        int row;
    };
    const int last = static_cast<int>(c.cameraFrameskinMatrix.size()) - 1;
    for (const Step& s : std::vector<Step>{{SwipeDirection::Right, last},  // "none" wraps to the last
                                           {SwipeDirection::Left, 0},      // and back to "none"
                                           {SwipeDirection::Left, 1}}) {
        haptics->clear();
        // The injector is called directly because the swipe() helper also runs the loop for 0.2 s,
        // and by then the indicator would have stopped.
        touch().swipe(visiblePointOf(*c.frameskinFilmulatorExamplePhotoButton), s.direction);
        EXPECT_TRUE(c.capturingPhotoProcessActivityIndicator->isAnimating()) << "until the step runs";
        loop.runFor(0.2);
        EXPECT_FALSE(c.capturingPhotoProcessActivityIndicator->isAnimating());
        EXPECT_EQ(c.currentFrameskinSelectionNumber, s.row);
        // The stored value is the row's code from column 0, not its number, under the key of the
        // current preset.
        EXPECT_EQ(defaults.stringForKey(key("frameFilmSkin")), c.cameraFrameskinMatrix[s.row][0]);
        EXPECT_EQ(selections(), 1);
    }
    EXPECT_TRUE(c.frameskinFilmulatorExamplePhotoButton->image(ui::ControlState::Normal).hasBitmap());
    EXPECT_EQ(panel().alpha(), 1.0) << "a swipe is no tap: the panel stays";
}

TEST_F(FramePanelTest, LogoSwipesStepTheFilmulatorAndStoreItsCodeOnly) {
    app::ViewController& c = start();
    reveal();
    c.currentFilmulatorIndex = 0;
    // Both states start as "off", so the check after the loop can tell a step that stores the name
    // from one that also switches the film on.
    defaults.setString(key("multiPhotoFilmulatorState"), "off");
    defaults.setString(key("separatePhotoFilmulatorState"), "off");
    const int last = static_cast<int>(c.outputPresetFilmulatorTypesMatrix.size()) - 1;
    struct Step {
        SwipeDirection direction;
        int row;
    };
    for (const Step& s :
         std::vector<Step>{{SwipeDirection::Right, last}, {SwipeDirection::Left, 0}, {SwipeDirection::Left, 1}}) {
        // Cleared in each round so that the count of two covers a single swipe.
        haptics->clear();
        swipe(*c.filmulatorLogoButton, s.direction);
        EXPECT_EQ(c.currentFilmulatorIndex, s.row);
        EXPECT_EQ(defaults.stringForKey(key("multiPhotoFilmulatorName")), filmCode(s.row));
        EXPECT_EQ(defaults.stringForKey(key("separatePhotoFilmulatorName")), filmCode(s.row));
        EXPECT_EQ(selections(), 2) << "one before the delay, one in the step";
    }
    EXPECT_EQ(filmCode(last), "shuffle");
    EXPECT_EQ(c.filmulatorLogoButton->currentImageName(),
              "filmulators/" + c.outputPresetFilmulatorTypesMatrix[1][1] + "/logo.jpg");
    EXPECT_EQ(defaults.stringForKey(key("multiPhotoFilmulatorState")), "off") << "closing turns it on, not a step";
    // While the panel is shown the trigger's swipes step the filmulator too.
    touch().swipe(visiblePointOf(*c.cameraTriggerButton), SwipeDirection::Left);
    loop.runFor(0.2);
    // The loop ended on row 1, so one more swipe to the left gives row 2.
    EXPECT_EQ(c.currentFilmulatorIndex, 2);
}

// Three controls close the panel, each tried with a different on/off pair of outputs. For an
// output that is on, closing stores the current film's code and the state "on"; for one that is
// off, both settings stay as they were.
TEST_F(FramePanelTest, ClosingTurnsThePanelFilmOnForTheOutputsThatAreOn) {
    app::ViewController& c = start();
    struct Case {
        // Borrowed from the controller, which owns the buttons and lives until the fixture is
        // destroyed.
        const ui::View* closer;
        const char* multiOn;
        const char* separateOn;
    };
    const std::vector<Case> cases = {{c.closeFrameskinFilmulatorPanelButton.get(), "off", "on"},
                                     {c.frameskinFilmulatorExamplePhotoButton.get(), "on", "on"},
                                     {c.filmulatorLogoButton.get(), "on", "off"}};
    int row = 3;
    for (const Case& k : cases) {
        reveal();
        c.cameraOutputModesState = {std::string(k.multiOn), std::string(k.separateOn)};
        // The rounds use rows 4, 5 and 6, so a film stored by an earlier round cannot satisfy a
        // later check.
        c.currentFilmulatorIndex = ++row;  // no step made: the current film is stored all the same
        for (const char* kind : {"multi", "separate"}) {
            // "kept" is a marker that is no film code: finding it afterwards proves that closing
            // did not write the name.
            defaults.setString(app::outputPresetKey(kind, "PhotoFilmulatorName", c.currentPresetName()), "kept");
            defaults.setString(app::outputPresetKey(kind, "PhotoFilmulatorState", c.currentPresetName()), "off");
        }
        touch().tap(visiblePointOf(*k.closer));
        touch().settle();
        loop.runFor(0.6);
        EXPECT_EQ(panel().alpha(), 0.0);
        // In the first round multi is off and must still read "kept" and "off", while separate is
        // on and must read the code of row 4 and "on".
        for (const auto& [kind, on] : {std::pair{"multi", k.multiOn}, std::pair{"separate", k.separateOn}}) {
            const bool active = std::string(on) == "on";
            EXPECT_EQ(defaults.stringForKey(app::outputPresetKey(kind, "PhotoFilmulatorName", c.currentPresetName())),
                      active ? filmCode(row) : "kept")
                << kind << " " << on;
            EXPECT_EQ(defaults.stringForKey(app::outputPresetKey(kind, "PhotoFilmulatorState", c.currentPresetName())),
                      active ? "on" : "off")
                << kind << " " << on;
        }
    }
}

TEST_F(FramePanelTest, ASecondHideWhileItSlidesUpRunsAgainAndStoresTheSame) {
    app::ViewController& c = start();
    reveal();
    // The reveal played a selection haptic; dropping it lets the zero count below speak for hiding
    // alone.
    haptics->clear();
    c.currentFilmulatorIndex = 6;
    touch().tap(visiblePointOf(*c.closeFrameskinFilmulatorPanelButton));
    // Short enough to land in the middle of the slide, where the panel still counts as shown and a
    // second hide is not ignored.
    touch().wait(0.2);
    // The close button has already left the screen: a capture's start hides it the second time.
    c.HideFrameFilmPanel();
    loop.runFor(0.6);
    EXPECT_EQ(panel().alpha(), 0.0);
    EXPECT_EQ(defaults.stringForKey(key("multiPhotoFilmulatorName")), filmCode(6));
    EXPECT_EQ(defaults.stringForKey(key("separatePhotoFilmulatorState")), "on");
    // Two log entries show that the second call did its work instead of returning early. The call
    // after the slide has ended adds none, so the count stays at two.
    EXPECT_EQ(log.count("hiding frame film panel"), 2u);
    EXPECT_EQ(selections(), 0) << "hiding plays no haptic";
    c.HideFrameFilmPanel();  // hidden: nothing
    EXPECT_EQ(log.count("hiding frame film panel"), 2u);
}

}  // namespace
}  // namespace interactiontest
