// The platform's gesture rules, played with injected touches on the virtual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "GestureTestSupport.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/GestureTrace.h"

namespace ui {
namespace {

using testing::GestureTest;
using testing::Heard;

// The bounds are inclusive, so counts(1, 3) gives {"1", "2", "3"}; a start above the end gives an
// empty list. The strings match the names the recognisers are given below, which lets whole lists
// be compared.
Heard counts(int from, int to) {
    Heard h;
    for (int n = from; n <= to; ++n) h.push_back(std::to_string(n));
    return h;
}

// Nine recognisers sit on one view with no failure requirement between them, so none holds another
// back. For a run of three taps the list grows {"1"}, {"1", "2"}, {"1", "2", "3"}, one entry at
// each lift.
TEST_F(GestureTest, IndependentTapCountsAllKeepCountingUpToNine) {
    for (int taps = 1; taps <= 9; ++taps) {
        heard.clear();
        auto view = add<View>(Rect(0, 0, 100, 100));
        // The loop variable hides the fixture's method of the same name; this-> is needed to reach
        // the method.
        for (int n = 1; n <= 9; ++n) this->taps(*view, n, std::to_string(n));
        for (int i = 1; i <= taps; ++i) {
            // The gap is waited out before the second and later taps, never after a tap, so the
            // check that follows sees what the lift itself fired.
            if (i > 1) touch.wait(TouchInjector::kTapGap);
            touch.tap(*view);
            EXPECT_EQ(heard, counts(1, i)) << "tap " << i << " of " << taps << ": its count fires at its lift";
        }
        // Higher counts can still be possible after the last lift. Settling lets them run out
        // before the list is compared again and the sequences are expected to be gone.
        touch.settle();
        EXPECT_EQ(heard, counts(1, taps)) << taps << " taps: the higher counts fail, nothing fires twice";
        EXPECT_EQ(window->gestures().sequenceCount(), 0u);
        // The next round adds its view at the same place, so the old one and its nine recognisers
        // must be gone first.
        view->removeFromSuperview();
    }
}

TEST_F(GestureTest, MultiTapWindowRunsFromALiftToTheNextTouchDown) {
    struct Case {
        double gap;
        Heard expected;
    };
    // The gaps lie 0.01 on either side of the limit. Above it the second tap starts a new count
    // and is heard as "1" again instead of "2".
    for (const Case& c : {Case{0.0, {"1", "2"}}, Case{kMultiTapInterval - 0.01, {"1", "2"}},
                          Case{kMultiTapInterval + 0.01, {"1", "1"}}}) {
        heard.clear();
        auto view = add<View>(Rect(0, 0, 100, 100));
        taps(*view, 1, "1");
        taps(*view, 2, "2");
        touch.down({50, 50});
        touch.wait(0.3);  // a slow tap still counts: only the gap between taps is timed
        touch.up();
        // Only this wait is the gap. In the second case the two touch-downs lie kMultiTapInterval
        // + 0.29 apart (0.3 held, then the gap), and the taps still make a double.
        touch.wait(c.gap);
        touch.tap({50, 50});
        touch.settle();
        EXPECT_EQ(heard, c.expected) << "gap " << c.gap;
        view->removeFromSuperview();
    }
}

TEST_F(GestureTest, AWaitingCountFailsWhenAFurtherTapComes) {
    // Two taps wait for three; the third tap wanders off, so three taps fail
    // too: nothing fires, the two taps do not come back.
    auto view = add<View>(Rect(0, 0, 200, 200));
    auto two = taps(*view, 2, "2");
    auto three = taps(*view, 3, "3");
    // This requirement keeps the double silent after the second lift; without it "2" would be
    // heard at once and the list could not stay empty.
    two->requireGestureRecognizerToFail(three);
    touch.tap({50, 50}, 2);
    touch.wait(TouchInjector::kTapGap);
    // The state is read before the finger moves, which shows that the touch-down alone ends the
    // wait, whatever the third tap turns into.
    touch.down({50, 50});
    EXPECT_EQ(two->state(), GestureState::Failed) << "the further touch fails the waiting double";
    // Five points past the allowance, so three taps can no longer recognise. Their failure would
    // release a double that was still waiting, but this one has already failed.
    touch.move({50 + kTapAllowableMovement + 5, 50});
    touch.up();
    touch.settle();
    EXPECT_TRUE(heard.empty());
}

TEST_F(GestureTest, LensChainGivesEachCountOnlyItsOwnHandler) {
    // One tap waits for two, two for three: the handlers of the lower counts
    // fire only when no further tap comes; a fourth tap starts a new count.
    auto lens = add<View>(Rect(0, 0, 100, 100));
    auto one = taps(*lens, 1, "1");
    auto two = taps(*lens, 2, "2");
    auto three = taps(*lens, 3, "3");
    // The requirements form a chain, so a single tap is also held up by the triple: two cannot
    // settle before three has, and one cannot fire before two has failed.
    one->requireGestureRecognizerToFail(two);
    two->requireGestureRecognizerToFail(three);
    struct Case {
        int taps;
        Heard expected;
    };
    // Four taps give "3" at the third lift, then the fourth counts as a new single, heard once two
    // has failed. Six taps are two full triples. The cases share one lens, so each must settle
    // before the next begins.
    for (const Case& c : {Case{1, {"1"}}, Case{2, {"2"}}, Case{3, {"3"}}, Case{4, {"3", "1"}}, Case{6, {"3", "3"}}}) {
        heard.clear();
        touch.tap(*lens, c.taps);
        touch.settle();
        EXPECT_EQ(heard, c.expected) << c.taps << " taps";
    }
}

TEST_F(GestureTest, ControlTouchUpIsHeldForTapsAndCancelledByAnyWinner) {
    // A button with its own touch-up, a long press, two and three taps that
    // wait for nothing, and a swipe.
    struct Case {
        std::string name;
        std::function<void(TouchInjector&, const View&)> play;
        Heard expected;
    };
    // Three taps hear the cancel twice: two taps recognise at the second lift and three at the
    // third, and each win brings the control a cancel ahead of its own name. With a requirement
    // between the two counts there would be one.
    const std::vector<Case> cases = {
        {"tap", [](TouchInjector& t, const View& v) { t.tap(v); }, {"touch up"}},
        {"double tap", [](TouchInjector& t, const View& v) { t.tap(v, 2); }, {"touch cancelled", "2"}},
        {"triple tap",
         [](TouchInjector& t, const View& v) { t.tap(v, 3); },
         {"touch cancelled", "2", "touch cancelled", "3"}},
        {"long press",
         [](TouchInjector& t, const View& v) { t.longPress(v); },
         {"touch cancelled", "long began", "long ended"}},
        {"swipe",
         [](TouchInjector& t, const View& v) { t.swipe(v, SwipeDirection::Left); },
         {"touch cancelled", "swipe left"}},
    };
    for (const Case& c : cases) {
        heard.clear();
        auto b = add<Button>(Rect(100, 100, 130, 130));
        b->addTarget(ControlEvents::TouchUpInside, [this](Control&) { heard.push_back("touch up"); });
        b->addTarget(ControlEvents::TouchCancel, [this](Control&) { heard.push_back("touch cancelled"); });
        longPress(*b);
        taps(*b, 2, "2");
        taps(*b, 3, "3");
        swipe(*b, SwipeDirection::Left, "swipe left");
        c.play(touch, *b);
        // Checked before settling, as the held touch-up comes only once the multi-taps have
        // failed. In the other cases a winner has been heard by now, so the check is for the plain
        // tap alone.
        if (c.name == "tap") {
            EXPECT_TRUE(heard.empty()) << "held while two taps may still come";
        }
        touch.settle();
        EXPECT_EQ(heard, c.expected) << c.name;
        // A cancelled button gets no touch-up action, so its highlight must be cleared on the
        // cancel path as well.
        EXPECT_FALSE(b->isHighlighted()) << c.name;
        b->removeFromSuperview();
    }
}

TEST_F(GestureTest, OneFingersDecisionNeverFailsAnothersRecogniser) {
    auto a = add<View>(Rect(0, 0, 150, 150));
    auto b = add<View>(Rect(200, 0, 150, 150));
    longPress(*a);
    taps(*a, 1, "a tap");
    swipe(*b, SwipeDirection::Left, "b swipe");
    taps(*b, 1, "b tap");
    // A second finger on the same window, with its own index; the fixture's injector stays down on
    // a while this one plays on b.
    TouchInjector second(*window, 1);

    // A finger holds on a while another taps b twice, then swipes on it: b's
    // gestures decide b's touches only, each tap its own sequence; the press
    // on a goes on to a long press.
    touch.down(TouchInjector::centreOf(*a));
    second.tap(*b);
    // Short enough for the two taps to count as a double, yet b has only a single-tap recogniser
    // and hears "b tap" twice. The second finger's whole play must also stay below the long press
    // duration, since the next check expects no "long began".
    second.wait(kMultiTapInterval / 2);
    second.tap(*b);
    second.swipe(*b, SwipeDirection::Left);
    EXPECT_EQ(heard, (Heard{"b tap", "b tap", "b swipe"}));
    EXPECT_EQ(window->gestures().sequenceCount(), 1u) << "a's sequence is its own";
    // The finger has already been down during b's gestures, so waiting one more full minimum
    // duration is sure to pass the limit.
    touch.wait(kLongPressMinimumDuration);
    EXPECT_EQ(heard, (Heard{"b tap", "b tap", "b swipe", "long began"}));
    touch.up();
    touch.settle();

    // Two fingers tapping two views at once: both taps recognise.
    heard.clear();
    touch.down(TouchInjector::centreOf(*a));
    second.down(TouchInjector::centreOf(*b));
    EXPECT_EQ(window->gestures().sequenceCount(), 2u);
    touch.wait(0.05);
    // The second finger lifts first though it came down last; the expected order, b before a,
    // follows the lifts.
    second.up();
    touch.up();
    touch.settle();
    EXPECT_EQ(heard, (Heard{"b tap", "a tap"}));
}

TEST_F(GestureTest, SwipesReadInTheAxesOfTheirTurnedView) {
    // Turned a quarter clockwise, the view's right is the screen's down.
    struct Case {
        SwipeDirection onScreen;
        std::string heardAs;
    };
    auto view = add<View>(Rect(100, 100, 200, 200));
    // The view is square, so a quarter turn about its centre leaves it covering the same part of
    // the screen and the swipes still land on it.
    view->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    swipe(*view, SwipeDirection::Right, "right");
    swipe(*view, SwipeDirection::Left, "left");
    swipe(*view, SwipeDirection::Up, "up");
    swipe(*view, SwipeDirection::Down, "down");
    // The turn carries the view's x axis (1, 0) to (0, 1), down on the screen, and its up (0, -1)
    // to (1, 0), the screen's right. So a swipe down is heard as "right" and one to the right as
    // "up".
    for (const Case& c : {Case{SwipeDirection::Down, "right"}, Case{SwipeDirection::Up, "left"},
                          Case{SwipeDirection::Right, "up"}, Case{SwipeDirection::Left, "down"}}) {
        heard.clear();
        touch.swipe(*view, c.onScreen);
        touch.settle();
        EXPECT_EQ(heard, Heard{c.heardAs}) << c.heardAs;
    }
}

TEST_F(GestureTest, TouchesNoViewTakesReachTheControllersHandlers) {
    Heard controller;
    // Builds one handler per phase, all writing to the same list, so the order across phases is
    // kept. The phase is a pointer to a string literal and can be copied into the handler.
    auto note = [&controller](const char* phase) {
        return [&controller, phase](const Touch& t, const Event& e) {
            // Gives text such as "began 20,30 x1": the location cut to whole points, then the
            // number of touches in the event.
            controller.push_back(std::string(phase) + " " + std::to_string(int(t.location.x)) + "," +
                                 std::to_string(int(t.location.y)) + " x" + std::to_string(e.touches.size()));
        };
    };
    window->setControllerTouchHandlers({note("began"), note("moved"), note("ended"), note("cancelled")});
    auto plain = add<View>(Rect(0, 0, 100, 100));
    auto button = add<Button>(Rect(200, 0, 100, 100));
    auto swiped = add<View>(Rect(0, 200, 200, 200));
    swipe(*swiped, SwipeDirection::Left, "swipe");

    touch.tap({20, 30});
    EXPECT_EQ(controller, (Heard{"began 20,30 x1", "ended 20,30 x1"})) << "through the plain view and the root";

    controller.clear();
    touch.tap(*button);
    EXPECT_TRUE(controller.empty()) << "the button takes its touches";

    controller.clear();
    touch.swipe({150, 300}, SwipeDirection::Left);
    // Stops the test here when nothing was heard, because front() and back() on an empty vector
    // are undefined.
    ASSERT_FALSE(controller.empty());
    EXPECT_EQ(controller.front(), "began 150,300 x1");
    // Only the nine letters of "cancelled" are compared; the location after them depends on how
    // far the finger had come when the swipe won.
    EXPECT_EQ(controller.back().substr(0, 9), "cancelled") << "a recogniser that wins takes the touch back";
    EXPECT_EQ(heard, Heard{"swipe"});
}

TEST_F(GestureTest, TheTraceTellsWhoWonAndWhyTheOthersFailed) {
    auto button = trigger();
    {
        // The capture lives in its own block so that it ends before the second one starts.
        fnd::LogCapture quiet;
        touch.tap(*button, 3);
        touch.settle();
        EXPECT_TRUE(quiet.lines().empty()) << "off by default";
    }
    // The switch belongs to no window or view, so it is turned off again after the taps; otherwise
    // later gestures would be traced too.
    setGestureTraceEnabled(true);
    fnd::LogCapture log;
    touch.wait(1);
    touch.tap(*button, 3);
    touch.settle();
    setGestureTraceEnabled(false);
    // These follow three taps on the trigger: the long press and the swipe fail at a lift, the
    // double is complete at the second lift but waits, the third touch fails it, and the triple
    // wins. The number after "view" is the view's tag, 0 while none is set.
    for (const char* line :
         {"gesture: long press on view 0 failed: lifted before the minimum duration",
          "gesture: tap x2 on view 0 has its gesture, waits for others to fail",
          "gesture: tap x2 on view 0 failed: a further touch came while it waited",
          "gesture: tap x3 on view 0 recognised", "gesture: swipe up on view 0 failed: lifted before a swipe"})
        EXPECT_TRUE(log.contains(line)) << line;
    const auto lines = log.lines();
    // The text between the two ends names the touch and is left open; only the recogniser and the
    // view are fixed.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("gesture: tap x3 on view 0 cancels touch ") && l.ends_with(" of view 0");
    })) << "the winner takes the button's touch";

    log.clear();
    auto lens = add<View>(Rect(0, 300, 100, 100));
    lens->setTag(4);
    auto one = taps(*lens, 1, "1");
    auto two = taps(*lens, 2, "2");
    one->requireGestureRecognizerToFail(two);
    setGestureTraceEnabled(true);
    touch.tap(*lens, 2);
    setGestureTraceEnabled(false);
    EXPECT_TRUE(log.contains("gesture: tap x2 on view 4 recognised"));
    EXPECT_TRUE(log.contains("gesture: tap x1 on view 4 failed: a further touch came while it waited"));
    touch.settle();
}

// Run once as it comes and once more by CTest with VORDEL_GESTURE_TRACE=1.
TEST(GestureTraceEnvironment, FollowsTheVariable) {
    // An unset variable counts as off, and so does any value other than exactly "1", such as "0"
    // or "10".
    const char* value = std::getenv("VORDEL_GESTURE_TRACE");
    EXPECT_EQ(isGestureTraceEnabled(), value && std::strcmp(value, "1") == 0);
}

TEST_F(GestureTest, ViewsStayTouchableWhileTheirAnimationsRun) {
    struct Case {
        std::string name;
        std::function<void(View&)> change;
        Point tapAt;
        bool hit;
    };
    const std::vector<Case> cases = {
        {"slid in",
         [](View& v) {
             v.setCenter({300, 450});
         },
         {300, 450},
         true},
        {"left its old place",
         [](View& v) {
             v.setCenter({300, 450});
         },
         {50, 450},
         false},
        {"fading in", [](View& v) { v.setAlpha(1); }, {50, 450}, true},
        {"fading out", [](View& v) { v.setAlpha(0); }, {50, 450}, false},
    };
    for (const Case& c : cases) {
        heard.clear();
        auto view = add<View>(Rect(0, 400, 100, 100));
        // A new view is opaque, so it must be made transparent before the animation for the fade
        // to have something to change.
        if (c.name == "fading in") view->setAlpha(0);
        taps(*view, 1, "tap");
        animate(1.0, [&] { c.change(*view); });
        // The tap comes 0.3 into a one-second animation, while the drawn view is still on its way.
        // The new centre and alpha already count, so (300, 450) hits and (50, 450) misses.
        touch.wait(0.3);
        touch.tap(c.tapAt);
        EXPECT_EQ(heard.size(), c.hit ? 1u : 0u) << c.name << ": hit-testing reads the model values";
        // With the 0.3 already waited this passes the animation's end, so no animation is left
        // running on the view when it is removed.
        touch.wait(1.0);
        view->removeFromSuperview();
    }
}

TEST_F(GestureTest, LongPressesBeginAtTheirConfiguredDuration) {
    for (double minimum : {0.2, kLongPressMinimumDuration, 1.5}) {
        heard.clear();
        auto view = add<View>(Rect(0, 0, 100, 100));
        longPress(*view)->setMinimumPressDuration(minimum);
        taps(*view, 1, "tap");
        touch.down({50, 50});
        // The two waits straddle the limit: for a minimum of 0.2 nothing may be heard at 0.19, and
        // the press must have begun at 0.21.
        touch.wait(minimum - 0.01);
        EXPECT_TRUE(heard.empty()) << minimum;
        touch.wait(0.02);
        EXPECT_EQ(heard, Heard{"long began"}) << minimum;
        touch.up();
        touch.settle();
        EXPECT_EQ(heard, (Heard{"long began", "long ended"})) << minimum << ": the tap lost to the press";
        view->removeFromSuperview();
    }
}

}  // namespace
}  // namespace ui
