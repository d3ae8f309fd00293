// The filter button's tap counts and swipes pick insaturator rows.

#include "InteractionFixture.h"
#include "interaction/QuickSelectionRules.h"

namespace interactiontest {
namespace {

TEST(QuickSelectionRules, RowsWrapAtBothEnds) {
    struct Case {
        int row, wrapped;
    };
    // With 32 rows, -1 becomes 31 and 32 becomes 0; rows already inside stay as they are.
    for (const Case& k : std::vector<Case>{{-1, 31}, {32, 0}, {0, 0}, {31, 31}, {4, 4}})
        EXPECT_EQ(interaction::wrappedInsaturatorRow(k.row, 32), k.wrapped) << k.row;
}

TEST_F(InteractionTest, TapCountsAndSwipesPickAndStoreTheRow) {
    app::ViewController& c = start();
    // The trigger lies over the filter button's centre: touch the filter button where it shows.
    const ui::Point p = visiblePointOf(*c.cameraFilterButton);
    ASSERT_EQ(c.view->hitTest(p).get(), c.cameraFilterButton.get());
    struct Step {
        int taps;
        std::optional<SwipeDirection> swipe;
        int row;
    };
    // A tap count picks the row of that number, whatever came before. The swipes are relative or
    // fixed: down goes to row 0, right steps back from 0 to 31, and left steps on from 31 to 0.
    const std::vector<Step> steps = {{4, {}, 4},
                                     {1, {}, 1},
                                     {2, {}, 2},
                                     {9, {}, 9},
                                     {0, SwipeDirection::Down, 0},
                                     {0, SwipeDirection::Right, 31},
                                     {0, SwipeDirection::Left, 0},
                                     {3, {}, 3}};
    for (const Step& s : steps) {
        if (s.swipe) touch().swipe(p, *s.swipe);
        else touch().tap(p, s.taps);
        // Lets the gesture be decided before the row is read, as a tap count is known for sure
        // once no further tap follows.
        touch().settle();
        EXPECT_EQ(c.currentFilterPresetNumber, s.row) << s.taps;
        EXPECT_EQ(defaults.integerForKey("insaturator_0"), s.row) << s.taps;
    }
    // Taps and the swipe down add nothing to this count, which covers all eight steps.
    EXPECT_EQ(selections(), 2) << "the two row-stepping swipes";
}

}  // namespace
}  // namespace interactiontest
