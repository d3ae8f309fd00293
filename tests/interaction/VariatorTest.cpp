// The variator's sliders and the shuffle freeze.

#include <cmath>

#include "InteractionFixture.h"
#include "interaction/VariatorRules.h"

namespace interactiontest {
namespace {

// Checks the variator's rounding, landmark, colour and shuffle rules as plain functions, then the
// same rules through the controller. The drag tests play real touches on the camera slider, whose
// raw position is rounded to tenths; the rounded value sets the haptics, the track colours and the
// editor's slider. The editor slider is driven by calling its handler with hand-made events, and
// its moves take effect after the loop has run. The last test freezes a shuffled choice to the row
// it last picked.
TEST(VariatorRules, RoundsInSinglePrecisionWhereDoublesWouldRoundDown) {
    struct Case {
        float raw, rounded;
        bool doubleDiffers;  // whether the same formula in double arithmetic gives another step
    };
    for (const Case& k : std::vector<Case>{{0.44f, 0.4f, false},
                                           {0.45f, 0.5f, true},
                                           {0.95f, 1.0f, true},
                                           {0.35f, 0.4f, true},
                                           {0.25f, 0.3f, false},  // a tie, away from zero
                                           {0.04f, 0.0f, false},
                                           {0.0f, 0.0f, false},
                                           {1.0f, 1.0f, false}}) {
        EXPECT_EQ(interaction::roundedVariatorValue(k.raw), k.rounded) << k.raw;
        // As a float, 0.45 is slightly below 0.45. Times ten in double that is 4.4999999, which
        // rounds to 4 and gives 0.4; in single precision the product becomes exactly 4.5, which
        // rounds to 5 and gives 0.5.
        const double reference = std::round(static_cast<double>(k.raw) * 10.0) / 10.0;
        // The reference is brought back to float before comparing, as 0.4 in double and 0.4f
        // differ and every such row would look like a disagreement.
        EXPECT_EQ(static_cast<float>(reference) != k.rounded, k.doubleDiffers) << k.raw;
    }
}

TEST(VariatorRules, LandmarksAndTrackBands) {
    using interaction::variatorLandmarkHaptic;
    EXPECT_EQ(variatorLandmarkHaptic(0.5f), "medium impact");
    EXPECT_EQ(variatorLandmarkHaptic(1.0f), "heavy impact");
    EXPECT_EQ(variatorLandmarkHaptic(0.0f), "light impact");
    // Values between the landmarks give no haptic at all, not an empty name.
    EXPECT_EQ(variatorLandmarkHaptic(0.4f), std::nullopt);
    struct Case {
        float v;
        const char *minimum, *maximum;
    };
    // The minimum side takes the colour of the band that holds the value and the maximum side that
    // of the next band: 0.45 lies in the band starting at 0.4, so teal and then green. At 0 and at
    // 1 both sides have the same colour.
    for (const Case& k : std::vector<Case>{{0.0f, "darkGray", "darkGray"},
                                           {0.05f, "darkGray", "systemPurple"},
                                           {0.1f, "systemPurple", "systemIndigo"},  // a step begins its band
                                           {0.3f, "systemBlue", "systemTeal"},
                                           {0.45f, "systemTeal", "systemGreen"},
                                           {0.5f, "systemGreen", "systemYellow"},
                                           {0.8f, "systemRed", "lightGray"},
                                           {0.9f, "lightGray", "white"},
                                           {0.99f, "lightGray", "white"},
                                           {1.0f, "white", "white"}}) {
        const interaction::VariatorTrackColors colours = interaction::variatorTrackColors(k.v);
        EXPECT_EQ(colours.minimum.name, k.minimum) << k.v;
        EXPECT_EQ(colours.maximum.name, k.maximum) << k.v;
    }
}

TEST(VariatorRules, TheShuffleFreezeFindsTheRowOfTheLastPick) {
    const app::NameTable table = {{"none"}, {"a"}, {"b"}, {"shuffle"}};
    struct Case {
        int current;
        std::string lastShuffle;
        int row;
        std::string name;
    };
    // The last pick matters when the current row is the shuffle row, the last of the table. A pick
    // that the table no longer has falls back to row 0 but keeps its name, so "gone" gives row 0
    // and "gone".
    for (const Case& k : std::vector<Case>{{3, "b", 2, "b"},
                                           {1, "b", 1, "a"},  // not shuffle: its own row
                                           {3, "", 0, ""},    // no pick yet
                                           {3, "gone", 0, "gone"},
                                           {9, "b", 0, ""}}) {  // a row the table does not have
        const interaction::ShuffleFreeze f = interaction::shuffleFreezeChoice(table, k.current, k.lastShuffle);
        EXPECT_EQ(f.row, k.row) << k.current << " " << k.lastShuffle;
        EXPECT_EQ(f.name, k.name) << k.current << " " << k.lastShuffle;
    }
}

class VariatorTest : public InteractionTest {
protected:
    // Reads the current controller, so start() has to come before this and the helpers built on
    // it.
    ui::Slider& slider() { return *c().variatorSlider; }
    // The window point at which the thumb's centre shows `value` (the thumb taken at its centre).
    ui::Point pointFor(float value) {
        const ui::Rect thumb = slider().thumbRect();
        // The thumb's centre runs from half a thumb inside the left end to half a thumb inside the
        // right end. With a slider of 230 and a thumb of 30 the travel is 200, and the value 0.5
        // lies at 15 + 100 = 115.
        const double travel = slider().bounds().width() - thumb.width();
        return slider().convertPoint({thumb.width() / 2 + travel * value, slider().bounds().height() / 2}, nullptr);
    }
    ui::Point thumbCentre() {
        const ui::Rect thumb = slider().thumbRect();
        return slider().convertPoint({thumb.midX(), thumb.midY()}, nullptr);
    }
    // Takes the thumb, moves it to `from` (its haptics forgotten), then to `to`, and lets go.
    void drag(float from, float to) {
        // Grabbing the thumb at its centre leaves no offset between finger and thumb, which is
        // what makes pointFor() exact for the moves that follow.
        touch().down(thumbCentre());
        touch().move(pointFor(from));
        // Lets the first move be applied before the haptics are cleared; otherwise its feedback
        // could be counted with that of the second move.
        loop.runFor(0.02);
        haptics->clear();
        touch().move(pointFor(to));
        touch().up();
        loop.runFor(0.02);
    }
};

TEST_F(VariatorTest, DragsRoundToTenthsAndMarkTheLandmarks) {
    app::ViewController& c = start();
    // Makes sure that no other view covers the thumb, since the drags below would then land
    // elsewhere.
    ASSERT_EQ(c.view->hitTest(thumbCentre()).get(), c.variatorSlider.get());
    EXPECT_EQ(c.variatorSliderValue, 1.0f);
    struct Case {
        float from, to, value;
        int medium, heavy, light;
        const char *minimum, *maximum;
    };
    // A landmark is felt when the rounded step changes to it. Going from 0.2 to 0.45 arrives at
    // 0.5 and gives one medium impact, while 0.45 to 0.54 stays on 0.5 and gives none.
    for (const Case& k : std::vector<Case>{{0.2f, 0.44f, 0.4f, 0, 0, 0, "systemTeal", "systemGreen"},
                                           {0.2f, 0.45f, 0.5f, 1, 0, 0, "systemGreen", "systemYellow"},
                                           {0.45f, 0.54f, 0.5f, 0, 0, 0, "systemGreen", "systemYellow"},
                                           {0.2f, 0.95f, 1.0f, 0, 1, 0, "white", "white"},
                                           {0.6f, 1.0f, 1.0f, 0, 1, 0, "white", "white"},
                                           {0.5f, 0.0f, 0.0f, 0, 0, 1, "darkGray", "darkGray"},
                                           {0.4f, 0.1f, 0.1f, 0, 0, 0, "systemPurple", "systemIndigo"},
                                           {0.4f, 0.9f, 0.9f, 0, 0, 0, "lightGray", "white"}}) {
        drag(k.from, k.to);
        const std::string which = std::to_string(k.from) + " -> " + std::to_string(k.to);
        EXPECT_EQ(c.variatorSliderValue, k.value) << which;
        EXPECT_EQ(impacts(dev::ImpactStyle::Medium), k.medium) << which;
        EXPECT_EQ(impacts(dev::ImpactStyle::Heavy), k.heavy) << which;
        EXPECT_EQ(impacts(dev::ImpactStyle::Light), k.light) << which;
        EXPECT_EQ(selections(), 0) << which;
        // Both sliders carry the colours of the rounded step, not of the raw position: a drag to
        // 0.95 rounds to 1.0 and shows white on both sides, where 0.95 itself would show light
        // grey and white.
        for (ui::Slider* s : {c.variatorSlider.get(), c.currentPictureVariatorSlider.get()}) {
            EXPECT_EQ(s->minimumTrackTintColor().name, k.minimum) << which;
            EXPECT_EQ(s->maximumTrackTintColor().name, k.maximum) << which;
        }
        EXPECT_EQ(c.currentPictureVariatorSlider->value(), k.value) << "the editor's slider shows the step";
        EXPECT_FLOAT_EQ(slider().value(), k.to) << "the camera slider keeps its raw position";
    }
}

TEST_F(VariatorTest, ATouchThatDoesNotMoveChangesNothing) {
    app::ViewController& c = start();
    // Moves away from the starting value of 1.0 first, so that a reset to the default would be
    // noticed.
    drag(0.3f, 0.3f);
    ASSERT_EQ(c.variatorSliderValue, 0.3f);
    log.clear();
    touch().down(thumbCentre());
    touch().up();
    loop.runFor(0.02);
    EXPECT_EQ(c.variatorSliderValue, 0.3f);
    EXPECT_TRUE(log.contains("began"));
    EXPECT_TRUE(log.contains("ended"));
    EXPECT_FALSE(log.contains("moved"));
    // drag() cleared the haptics before its last move, so an empty list covers that move, which
    // changed nothing, and the plain touch after it.
    EXPECT_TRUE(haptics->events().empty());
}

TEST_F(VariatorTest, TheEditorSliderAppliesItsMovesAndHandsItsValueOnWhenLetGo) {
    app::ViewController& c = start();
    // Builds an event with a single finger in the given phase and hands it to the controller's
    // handler directly; the slider's value has to be set beforehand.
    auto send = [&](ui::TouchPhase phase) {
        ui::Event event;
        ui::Touch finger;
        finger.phase = phase;
        event.touches.push_back(finger);
        c.updateEditorVariatorMetaSliderContextWithSender(*c.currentPictureVariatorSlider, event);
    };
    c.currentPictureVariatorSlider->setValue(0.45f);
    send(ui::TouchPhase::Moved);
    EXPECT_EQ(c.variatorSliderValue, 1.0f) << "applied after the current event";
    loop.runFor(0.01);
    EXPECT_EQ(c.variatorSliderValue, 0.5f);
    EXPECT_EQ(impacts(dev::ImpactStyle::Medium), 1);
    // The log line gives the rounded step first and the raw position second.
    EXPECT_TRUE(log.contains("editor slider value = 0.5 - 0.45"));
    EXPECT_FLOAT_EQ(c.variatorSlider->value(), 1.0f) << "the camera slider waits for the touch to end";
    send(ui::TouchPhase::Ended);
    // When the touch ends, the camera slider receives the raw 0.45 and not the rounded 0.5.
    EXPECT_FLOAT_EQ(c.variatorSlider->value(), 0.45f);
    c.updateEditorVariatorMetaSliderContextWithSender(*c.currentPictureVariatorSlider, ui::Event{});
    loop.runFor(0.5);
    EXPECT_EQ(c.variatorSliderValue, 0.5f) << "an event without touches does nothing";
}

TEST_F(VariatorTest, TheShuffleFreezeAppliesTheLastPickWithoutStoringIt) {
    app::ViewController& c = start();
    // The shuffle entry is the last row of each table, so its index follows from the size.
    const int shuffleRow = static_cast<int>(c.insaturatorPresetNames.size()) - 1;
    const int filmShuffleRow = static_cast<int>(c.outputPresetFilmulatorTypesMatrix.size()) - 1;
    // Stores the shuffle row beforehand, so that a freeze which wrote the picked row over it would
    // show up below.
    defaults.setInteger("insaturator_0", shuffleRow);
    struct Case {
        int current;
        std::string lastShuffle;
        int row;
    };
    // The last case stands on the ordinary row 7 while the last pick names row 5: a row that is
    // not shuffle stays as it is.
    for (const Case& k : std::vector<Case>{{shuffleRow, "", 0},  // before any shuffle: row 0 and " Set"
                                           {shuffleRow, c.insaturatorPresetNames[5][0], 5},
                                           {7, c.insaturatorPresetNames[5][0], 7}}) {
        c.currentFilterPresetNumber = k.current;
        c.lastShuffleInsaturatorName = k.lastShuffle;
        haptics->clear();
        c.FreezeShuffleValueForInsaturator();
        EXPECT_EQ(c.currentFilterPresetNumber, k.row);
        // Among these cases row 0 comes up just when there was no pick, and then the alert has an
        // empty name in front of " Set".
        const std::string name = k.row == 0 ? "" : c.insaturatorPresetNames[k.row][0];
        EXPECT_EQ(c.alertTextDisplayUITextView->text(), name + " Set");
        EXPECT_EQ(selections(), 1);
        EXPECT_EQ(defaults.integerForKey("insaturator_0"), shuffleRow) << "the stored row stays";
    }
    // The filmulator follows the same three situations: no pick yet, a pick found at row 4, and
    // the ordinary row 9 left alone.
    for (const Case& k : std::vector<Case>{{filmShuffleRow, "", 0},
                                           {filmShuffleRow, c.outputPresetFilmulatorTypesMatrix[4][0], 4},
                                           {9, c.outputPresetFilmulatorTypesMatrix[4][0], 9}}) {
        c.currentFilmulatorIndex = k.current;
        c.lastShuffleFilmulatorName = k.lastShuffle;
        c.FreezeShuffleValueForFilmulator();
        EXPECT_EQ(c.currentFilmulatorIndex, k.row);
        const std::string code = k.row == 0 && k.lastShuffle.empty() ? ""
                                                                     : c.outputPresetFilmulatorTypesMatrix[k.row][0];
        EXPECT_EQ(c.alertTextDisplayUITextView->text(), code + " Set");
    }
}

}  // namespace
}  // namespace interactiontest
