// The insaturator, filmulator and frameskin buttons, tapped.

#include "InteractionFixture.h"
#include "interaction/EffectSwitchRules.h"

namespace interactiontest {
namespace {

using interaction::FilmulatorOutput;
using Text = std::optional<std::string>;

// Checks the pure rules behind the switches. Only "off" flips to "on"; every other filmulator
// state tried, a missing one included, becomes "off". For borders only "no" is kept, and the
// others tried become "skin".
TEST(EffectSwitchRules, StatesBordersAndTheButtonSelection) {
    for (const auto& [state, flipped] : std::vector<std::pair<Text, std::string>>{
             {"off", "on"}, {"on", "off"}, {"select", "off"}, {std::nullopt, "off"}})
        EXPECT_EQ(interaction::flippedFilmulatorState(state), flipped) << state.value_or("(none)");
    for (const auto& [border, switched] : std::vector<std::pair<Text, std::string>>{
             {"no", "no"}, {"simple", "skin"}, {"skin", "skin"}, {std::nullopt, "skin"}, {"none", "skin"}})
        EXPECT_EQ(interaction::frameskinSwitchedBorder(border), switched) << border.value_or("(none)");
    // Each output is a pair of whether it is on and its filmulator state. The multi output decides
    // when it is on, otherwise the separate one does. A missing state counts as on, and with
    // neither output on there is no answer, so the caller can leave the button as it is.
    struct Case {
        FilmulatorOutput separate, multi;
        std::optional<bool> selected;
    };
    for (const Case& k : std::vector<Case>{{{true, "on"}, {true, "off"}, false},  // multi decides
                                           {{true, "off"}, {true, "on"}, true},
                                           {{true, "on"}, {false, "off"}, true},
                                           {{false, "on"}, {true, std::nullopt}, true},
                                           {{false, "on"}, {false, "on"}, std::nullopt}})
        EXPECT_EQ(interaction::filmulatorButtonSelected(k.separate, k.multi), k.selected);
}

// The bypass lives in the controller and not in the store, so a new controller on the same store
// has to start with it off.
TEST_F(InteractionTest, TheInsaturatorSwitchBypassesInMemoryOnly) {
    {
        app::ViewController& c = start();
        EXPECT_EQ(c.insaturatorButton->currentImageName(), "lightbulb");
        // Three taps and not two, so that the bypass is on when the relaunch comes; ending with it
        // off would prove nothing about what is kept.
        for (bool bypassed : {true, false, true}) {
            touch().tap(visiblePointOf(*c.insaturatorButton));
            EXPECT_EQ(c.inputSaturatorBypass, bypassed);
            EXPECT_EQ(c.insaturatorButton->currentImageName(), bypassed ? "lightbulb.slash" : "lightbulb");
            EXPECT_EQ(c.insaturatorButton->backgroundColor(),
                      (bypassed ? cg::Color::white() : cg::Color::blue()).withAlpha(0.2));
        }
        EXPECT_EQ(selections(), 3);
    }
    // A relaunch on the same store: not bypassed.
    app::ViewController& again = start();
    EXPECT_FALSE(again.inputSaturatorBypass);
    EXPECT_EQ(again.insaturatorButton->currentImageName(), "lightbulb");
}

// Each output that is on flips its own state, so two outputs with different states trade them
// instead of becoming equal. The button then follows the multi output if it is on, else the
// separate one. In the third case "select" becomes "off", and the multi state stays "on" because
// that output is off.
TEST_F(InteractionTest, TheFilmulatorSwitchFlipsTheStatesOfTheOutputsThatAreOn) {
    app::ViewController& c = start();
    struct Case {
        const char* multiOn;
        const char* separateOn;
        Text multi, separate;            // stored before the tap
        Text multiAfter, separateAfter;  // stored after it
        bool selectedBefore, selectedAfter;
    };
    const std::vector<Case> cases = {
        {"on", "on", "off", "on", "on", "off", false, true},  // the multi state is applied last
        {"on", "off", "on", "on", "off", "on", true, false},
        {"off", "on", "on", "select", "on", "off", true, false},
        {"off", "on", "on", "off", "on", "on", false, true},
        {"off", "off", "off", "off", "off", "off", true, true},  // nothing stored, the button kept
    };
    for (const Case& k : cases) {
        c.cameraOutputModesState = {std::string(k.multiOn), std::string(k.separateOn)};
        defaults.setString(key("multiPhotoFilmulatorState"), *k.multi);
        defaults.setString(key("separatePhotoFilmulatorState"), *k.separate);
        // Set to the opposite of the expected result, so that a missing refresh shows. The last
        // case sets the expected value itself, since there the button must not change.
        c.filmulatorButton->setSelected(k.selectedBefore);
        haptics->clear();
        touch().tap(visiblePointOf(*c.filmulatorButton));
        const std::string which = std::string(k.multiOn) + "," + k.separateOn + " " + *k.multi + "," + *k.separate;
        EXPECT_EQ(defaults.stringForKey(key("multiPhotoFilmulatorState")), k.multiAfter) << which;
        EXPECT_EQ(defaults.stringForKey(key("separatePhotoFilmulatorState")), k.separateAfter) << which;
        EXPECT_EQ(c.filmulatorButton->isSelected(), k.selectedAfter) << which;
        // The tap is felt once in every case, also when no output is on and nothing is stored.
        EXPECT_EQ(selections(), 1) << which;
    }
    // The refresh paints the background of the state it shows.
    EXPECT_EQ(c.filmulatorButton->backgroundColor(), cg::Color::blue().withAlpha(0.2));
}

// Two stores change here by different rules. A tap turns the borders of active outputs into "skin"
// and never back, while the switch state flips each time. The three taps take the switch from
// "off" to "on", "off" and "on".
TEST_F(InteractionTest, TheFrameskinSwitchSkinsTheActiveBordersAndFlipsItsStoredState) {
    app::ViewController& c = start();
    defaults.setString(key("separatePhotoBorder"), "no");
    defaults.setString(key("multiPhotoBorder"), "simple");
    defaults.setString(key("frameskinButtonStateForPreset"), "off");
    c.frameskinButton->setSelected(false);
    const ui::Point p = visiblePointOf(*c.frameskinButton);
    // The same point serves all three taps, so it must reach the button and not a view lying over
    // it.
    ASSERT_EQ(c.view->hitTest(p).get(), c.frameskinButton.get());

    touch().tap(p);
    EXPECT_EQ(defaults.stringForKey(key("separatePhotoBorder")), "no") << "a border \"no\" survives";
    EXPECT_EQ(defaults.stringForKey(key("multiPhotoBorder")), "skin");
    EXPECT_EQ(defaults.stringForKey(key("frameskinButtonStateForPreset")), "on");
    EXPECT_TRUE(c.frameskinButton->isSelected());
    // The button for the current picture mirrors the switch and has to change along with it, here
    // and when switched off.
    EXPECT_TRUE(c.currentPictureFrameskinButton->isSelected());
    EXPECT_EQ(c.frameskinButton->backgroundColor(), cg::Color::blue().withAlpha(0.2));

    // Switched off again: the borders stay "skin", only the switch state returns.
    defaults.removeObjectForKey(key("separatePhotoBorder"));  // a missing border is made "simple", then "skin"
    touch().tap(p);
    EXPECT_EQ(defaults.stringForKey(key("separatePhotoBorder")), "skin");
    EXPECT_EQ(defaults.stringForKey(key("multiPhotoBorder")), "skin");
    EXPECT_EQ(defaults.stringForKey(key("frameskinButtonStateForPreset")), "off");
    EXPECT_FALSE(c.frameskinButton->isSelected());
    EXPECT_FALSE(c.currentPictureFrameskinButton->isSelected());
    EXPECT_EQ(c.frameskinButton->backgroundColor(), cg::Color::white().withAlpha(0.2));
    EXPECT_EQ(selections(), 2);

    // With no output on the borders are left alone; the switch still flips and is stored.
    c.cameraOutputModesState = {std::string("off"), std::string("off")};
    // "simple" would turn into "skin" if the border of an output that is off were touched.
    defaults.setString(key("separatePhotoBorder"), "simple");
    touch().tap(p);
    EXPECT_EQ(defaults.stringForKey(key("separatePhotoBorder")), "simple");
    EXPECT_EQ(defaults.stringForKey(key("frameskinButtonStateForPreset")), "on");
    // A second store object reads the settings file itself, so the value must have been written to
    // disk and not just held in memory.
    fnd::UserDefaults reread{home.path() / "settings.json"};
    EXPECT_EQ(reread.stringForKey(key("frameskinButtonStateForPreset")), "on") << "synchronised";
}

// Sets the states behind the buttons' backs, leaving both switches out of date, and then taps an
// output. The tap has to redraw both from the current values.
TEST_F(InteractionTest, ATapOnAnOutputRedrawsTheSwitchesFromItsState) {
    app::ViewController& c = start();
    defaults.setString(key("multiPhotoFilmulatorState"), "off");
    defaults.setString(key("separatePhotoFilmulatorState"), "on");
    c.filmulatorButton->setSelected(false);
    c.inputSaturatorBypass = true;
    touch().tap(visiblePointOf(*c.cameraOutputFormatButton[1]));  // the separate output alone
    touch().settle();
    // The checks after this depend on it: with the separate output alone on, its "on" decides the
    // button. Had the multi output stayed on, its "off" would have won.
    ASSERT_EQ(c.cameraOutputModesState, (std::vector<std::optional<std::string>>{"off", "on"}));
    EXPECT_TRUE(c.filmulatorButton->isSelected());
    EXPECT_EQ(c.insaturatorButton->currentImageName(), "lightbulb.slash");
}

}  // namespace
}  // namespace interactiontest
