/*
 * Plays taps, holds and swipes on a test window and compares what was heard with an expected list.
 * Recogniser handlers and button actions push names onto one list shared through the fixture, so a
 * comparison covers order and unwanted extras as well as the result. A check made straight after a
 * lift shows what fires at once; one made after settling shows what had to wait for another
 * recogniser to fail. Tests that play several rounds clear the list between them, as it otherwise
 * keeps growing.
 */
#include <gtest/gtest.h>

#include "GestureTestSupport.h"

namespace ui {
namespace {

using testing::GestureTest;
using testing::Heard;

TEST_F(GestureTest, TriggerTellsSingleDoubleAndTripleTapsApart) {
    struct Case {
        int taps;
        Heard expected;
    };
    // A single tap has no recogniser here; it is the button's own touch-up. Three taps hear one
    // cancel, not two, because the double waits for the triple and fails at the third touch
    // without ever winning.
    for (const Case& c :
         {Case{1, {"touch up"}}, Case{2, {"touch cancelled", "double"}}, Case{3, {"touch cancelled", "triple"}}}) {
        heard.clear();
        auto button = trigger();
        touch.tap(*button, c.taps);
        touch.settle();
        EXPECT_EQ(heard, c.expected) << c.taps << " taps";
        button->removeFromSuperview();
    }
}

TEST_F(GestureTest, ButtonTouchUpWaitsWhileAMultiTapCouldStillRecognise) {
    auto button = trigger();
    touch.tap(*button);
    EXPECT_TRUE(heard.empty()) << "the touch-up is held while two taps are still possible";
    // The checks lie 0.01 before and 0.01 after the end of the interval. The touch-up then arrives
    // without a cancel, since no recogniser won.
    touch.wait(kMultiTapInterval - 0.01);
    EXPECT_TRUE(heard.empty());
    touch.wait(0.02);
    EXPECT_EQ(heard, Heard{"touch up"});
}

TEST_F(GestureTest, TripleTapRecognisesAtOnceAndDoubleWaitsForItsFailure) {
    auto button = trigger();
    touch.tap(*button, 3);
    EXPECT_EQ(heard, (Heard{"touch cancelled", "triple"})) << "three taps wait for nothing";

    heard.clear();
    // Keeps the next two taps from being counted together with the three before them.
    touch.wait(1);
    touch.tap(*button, 2);
    // Even the cancel is missing at this point: the button loses its touch when the double
    // recognises, not when its second tap is complete.
    EXPECT_TRUE(heard.empty()) << "two taps wait until three taps have failed";
    touch.settle();
    EXPECT_EQ(heard, (Heard{"touch cancelled", "double"}));
}

TEST_F(GestureTest, LongPressBeginsAfterHalfASecondAndTakesTheTouch) {
    auto button = trigger();
    touch.down(TouchInjector::centreOf(*button));
    touch.wait(kLongPressMinimumDuration - 0.01);
    EXPECT_TRUE(heard.empty());
    touch.wait(0.02);
    EXPECT_EQ(heard, (Heard{"touch cancelled", "long began"}));
    // Holding on adds nothing to the list; the press begins once, and the next entry comes from
    // the lift.
    touch.wait(2);
    touch.up();
    touch.settle();
    EXPECT_EQ(heard, (Heard{"touch cancelled", "long began", "long ended"})) << "no touch-up after a long press";
}

TEST_F(GestureTest, LongPressFailsWhenTheFingerWandersAndAQuickTapIsNotHeld) {
    auto button = add<Button>(Rect(0, 0, 100, 100));
    button->addTarget(ControlEvents::TouchUpInside, [this](Control&) { heard.push_back("touch up"); });
    longPress(*button);
    touch.tap(*button);
    // No settling is needed first. The button has no multi-tap recogniser, so once the long press
    // has failed nothing keeps the touch-up back.
    EXPECT_EQ(heard, Heard{"touch up"}) << "a long press that failed at the lift holds nothing";

    heard.clear();
    touch.down({50, 50});
    // One point past the allowance fails the press for good: the one-second hold that follows does
    // not begin it, and the lift on the button still gives a touch-up.
    touch.move({50, 50 + kLongPressAllowableMovement + 1});
    touch.wait(1);
    touch.up();
    EXPECT_EQ(heard, Heard{"touch up"});
}

TEST_F(GestureTest, SwipesRecogniseByDirectionAndBeatTaps) {
    auto button = trigger();
    touch.swipe(*button, SwipeDirection::Up);
    touch.settle();
    EXPECT_EQ(heard, (Heard{"touch cancelled", "swipe up"}));

    heard.clear();
    // From the centre of a button 130 points wide, 80 points end 15 past its edge (80 - 65), so
    // there is no touch-up inside either. No cancel is heard, because no recogniser won.
    touch.swipe(*button, SwipeDirection::Right);
    touch.settle();
    EXPECT_TRUE(heard.empty()) << "no recogniser for the right; a drag of 80 points is no tap either";

    heard.clear();
    // The distance is the same as for a swipe that succeeds; only the time, three times the
    // maximum, makes it fail.
    touch.swipe(*button, SwipeDirection::Left, 80, kSwipeMaximumDuration * 3);
    touch.settle();
    EXPECT_EQ(heard, Heard{}) << "too slow for a swipe";

    heard.clear();
    touch.swipe(*button, SwipeDirection::Left, kSwipeMinimumDistance / 2);
    touch.settle();
    EXPECT_EQ(heard, Heard{"touch up"}) << "too short for a swipe; the finger lifts on the button";
}

TEST_F(GestureTest, EachCountReachesOnlyItsOwnHandlerWithAWaitChain) {
    // Lens buttons: one tap waits for two, two wait for three.
    auto lens = add<View>(Rect(0, 0, 100, 100));
    auto one = taps(*lens, 1, "1");
    auto two = taps(*lens, 2, "2");
    auto three = taps(*lens, 3, "3");
    // With two taps, the second touch fails one, and two fires only after three has run out. That
    // is why the list is compared after settling.
    one->requireGestureRecognizerToFail(two);
    two->requireGestureRecognizerToFail(three);
    for (int n = 1; n <= 3; ++n) {
        heard.clear();
        touch.tap(*lens, n);
        touch.settle();
        EXPECT_EQ(heard, Heard{std::to_string(n)}) << n << " taps";
    }
}

TEST_F(GestureTest, FilterButtonCountsUpToNineTaps) {
    // The filter button: its touch-up is one tap; 2 to 9 taps, the 2- to 5-tap
    // recognisers each waiting for the next count to fail; a long press and swipes. From six taps on
    // nothing waits, so each further tap adds its own count.
    auto filter = add<Button>(Rect(0, 0, 100, 100));
    // This is heard for one tap only. From two taps on a winning recogniser cancels the button's
    // touches, and as no action is set for the cancel, it leaves no entry.
    filter->addTarget(ControlEvents::TouchUpInside, [this](Control&) { heard.push_back("1"); });
    // Ten slots let the count itself be the index; slots 0 and 1 stay null and are not used.
    std::vector<std::shared_ptr<TapGestureRecognizer>> byCount(10);
    for (int n = 2; n <= 9; ++n) byCount[n] = taps(*filter, n, std::to_string(n));
    // A separate loop, because each recogniser needs the next one to exist. The last link is 5
    // waiting for 6.
    for (int n = 2; n <= 5; ++n) byCount[n]->requireGestureRecognizerToFail(byCount[n + 1]);
    longPress(*filter);
    swipe(*filter, SwipeDirection::Right, "swipe right");
    swipe(*filter, SwipeDirection::Left, "swipe left");
    swipe(*filter, SwipeDirection::Down, "swipe down");
    // Indexed by the number of taps, with an unused entry at 0. Seven taps give "6" at the sixth
    // lift and "7" at the seventh, while 2 to 5 have each failed at a further touch.
    const std::vector<Heard> expected = {{},    {"1"}, {"2"},      {"3"},           {"4"},
                                         {"5"}, {"6"}, {"6", "7"}, {"6", "7", "8"}, {"6", "7", "8", "9"}};
    for (int n = 1; n <= 9; ++n) {
        heard.clear();
        touch.tap(*filter, n);
        touch.settle();
        EXPECT_EQ(heard, expected[n]) << n << " taps";
    }
}

TEST_F(GestureTest, RecognisersWithoutWaitsEachFireAtTheirOwnCount) {
    // Output buttons: two and three taps, neither waiting for the other.
    auto output = add<View>(Rect(0, 0, 100, 100));
    taps(*output, 2, "2");
    taps(*output, 3, "3");
    touch.tap(*output, 2);
    EXPECT_EQ(heard, Heard{"2"}) << "two taps recognise at the second lift";
    touch.settle();
    EXPECT_EQ(heard, Heard{"2"}) << "three taps fail once no third tap comes";

    heard.clear();
    touch.wait(1);
    touch.tap(*output, 3);
    EXPECT_EQ(heard, (Heard{"2", "3"})) << "two taps do not prevent three";
}

TEST_F(GestureTest, TapsFailWhenTheyMoveOrComeTooLate) {
    auto view = add<View>(Rect(0, 0, 200, 200));
    taps(*view, 1, "1");
    taps(*view, 2, "2");
    touch.down({50, 50});
    // One point too far fails both counts, so settling brings no late single either.
    touch.move({50 + kTapAllowableMovement + 1, 50});
    touch.up();
    touch.settle();
    EXPECT_TRUE(heard.empty());

    touch.tap({50, 50});
    touch.wait(kMultiTapInterval + 0.01);
    touch.tap({50, 50});
    EXPECT_EQ(heard, (Heard{"1", "1"})) << "the second tap came too late to make a double";
}

TEST_F(GestureTest, AncestorRecognisersSeeTouchesOnChildrenAndCancelTheirControls) {
    auto plane = add<View>(Rect(0, 0, 300, 100));
    plane->setTag(7);
    auto button = std::make_shared<Button>(Rect(10, 10, 60, 60));
    plane->addSubview(button);
    button->addTarget(ControlEvents::TouchUpInside, [this](Control&) { heard.push_back("touch up"); });
    int tagSeen = -1;
    GestureState stateSeen = GestureState::Possible;
    plane->addGestureRecognizer(std::make_shared<SwipeGestureRecognizer>(
        [&](GestureRecognizer& g) {
            // The view is the one the recogniser was added to, the plane with tag 7, and not the
            // button under the finger.
            tagSeen = g.view()->tag();
            stateSeen = g.state();
            heard.push_back("plane swipe");
        },
        SwipeDirection::Left));
    touch.swipe(TouchInjector::centreOf(*button), SwipeDirection::Left);
    EXPECT_EQ(heard, Heard{"plane swipe"});
    EXPECT_EQ(tagSeen, 7);
    EXPECT_EQ(stateSeen, kGestureRecognized);

    heard.clear();
    // The swipe fails at the lift, so the touch-up is there without settling.
    touch.tap(*button);
    EXPECT_EQ(heard, Heard{"touch up"}) << "a failed swipe leaves the button its tap";
}

TEST_F(GestureTest, AWaitingTapRecognisesWhenTheNextTouchLandsElsewhere) {
    auto a = add<View>(Rect(0, 0, 100, 100));
    auto b = add<View>(Rect(200, 0, 100, 100));
    auto one = taps(*a, 1, "a1");
    auto two = taps(*a, 2, "a2");
    one->requireGestureRecognizerToFail(two);
    taps(*b, 1, "b1");
    touch.tap(*a);
    EXPECT_TRUE(heard.empty());
    // No time is waited after the tap on a. The touch on b rules out a second tap there, so a's
    // double fails and its single is heard before b's own tap.
    touch.tap(*b);
    EXPECT_EQ(heard, (Heard{"a1", "b1"}));
}

TEST_F(GestureTest, DisabledRecognisersAndRemovedViewsHearNothing) {
    auto view = add<View>(Rect(0, 0, 100, 100));
    auto r = taps(*view, 1, "tap");
    r->setEnabled(false);
    touch.tap(*view);
    EXPECT_TRUE(heard.empty());
    r->setEnabled(true);
    touch.down({50, 50});
    // The recogniser is taken away while a finger is down on its view, and the lift must not reach
    // it. The local pointer keeps it alive, so its view can still be asked for afterwards.
    view->removeGestureRecognizer(r.get());
    touch.up();
    touch.settle();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(r->view(), nullptr);
}

}  // namespace
}  // namespace ui
