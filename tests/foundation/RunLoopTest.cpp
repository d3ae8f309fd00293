#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using fnd::RunLoop;
using fnd::Timer;
using fnd::VirtualClock;

struct RunLoopTest : ::testing::Test {
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    RunLoop loop{clock};
    std::vector<std::string> events;

    // Records the name and the clock at which it ran.
    std::function<void()> record(std::string name) {
        return [this, name] { events.push_back(name + "@" + std::to_string(loop.now()).substr(0, 4)); };
    }
};

TEST_F(RunLoopTest, NothingRunsUntilDriven) {
    loop.async(record("a"));
    loop.after(0, record("b"));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(loop.pending(), 2u);
    loop.runFor(0);
    EXPECT_EQ(events, (std::vector<std::string>{"a@0.00", "b@0.00"}));
    EXPECT_EQ(loop.pending(), 0u);
}

TEST_F(RunLoopTest, RunsByDueTimeThenSchedulingOrder) {
    loop.after(2.0, record("late"));
    loop.schedule(1.0, false, record("timer"));
    loop.after(1.0, record("block"));
    loop.async(record("now"));
    loop.after(-5.0, record("negative"));  // counts as 0
    loop.after(std::numeric_limits<double>::quiet_NaN(), record("nan"));
    loop.runFor(1.5);
    EXPECT_EQ(events, (std::vector<std::string>{"now@0.00", "negative@0.00", "nan@0.00", "timer@1.00", "block@1.00"}));
    EXPECT_DOUBLE_EQ(loop.now(), 1.5);
    loop.runUntil(2.0);
    EXPECT_EQ(events.back(), "late@2.00");
}

TEST_F(RunLoopTest, RepeatingTimerKeepsItsPhase) {
    loop.runFor(0.3);
    int fired = 0;
    std::vector<double> times;
    Timer timer = loop.schedule(1.0, true, [&] {
        times.push_back(loop.now());
        ++fired;
    });
    loop.runFor(3.0);  // until 3.3
    ASSERT_EQ(times.size(), 3u);
    EXPECT_DOUBLE_EQ(times[0], 1.3);
    EXPECT_DOUBLE_EQ(times[1], 2.3);
    EXPECT_DOUBLE_EQ(times[2], 3.3);
    EXPECT_TRUE(timer.isValid());
    EXPECT_TRUE(timer.repeats());
    EXPECT_DOUBLE_EQ(timer.interval(), 1.0);
    timer.invalidate();
    loop.runFor(5.0);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(loop.pending(), 0u);
}

TEST_F(RunLoopTest, OneShotIsValidInItsCallbackAndInvalidAfter) {
    Timer timer;
    bool validInside = false;
    timer = loop.schedule(0.5, false, [&] { validInside = timer.isValid(); });
    EXPECT_TRUE(timer.isValid());
    loop.runFor(1.0);
    EXPECT_TRUE(validInside);
    EXPECT_FALSE(timer.isValid());
}

TEST_F(RunLoopTest, ReplacingOrDroppingAHandleNeverCancels) {
    int fired = 0;
    Timer kept = loop.schedule(0.2, false, [&] { ++fired; });
    kept = loop.schedule(0.2, false, [&] { ++fired; });  // the first one still fires
    {
        Timer dropped = loop.schedule(0.2, false, [&] { ++fired; });
    }
    Timer copy = kept;
    loop.runFor(1.0);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(copy.isValid());
}

TEST_F(RunLoopTest, DefaultHandleIsInert) {
    Timer none;
    EXPECT_FALSE(none.isValid());
    EXPECT_FALSE(none.repeats());
    EXPECT_EQ(none.interval(), 0.0);
    none.invalidate();
    none.invalidate();
    EXPECT_FALSE(none.isValid());
}

TEST_F(RunLoopTest, InvalidateFromCallbacks) {
    int ownFirings = 0, otherFirings = 0;
    Timer own, other;
    own = loop.schedule(1.0, true, [&] {
        if (++ownFirings == 2) own.invalidate();
    });
    other = loop.schedule(1.5, false, [&] { ++otherFirings; });
    loop.after(1.0, [&] { other.invalidate(); });
    loop.runFor(10.0);
    EXPECT_EQ(ownFirings, 2);
    EXPECT_EQ(otherFirings, 0);
    EXPECT_FALSE(own.isValid());
    EXPECT_FALSE(other.isValid());
    EXPECT_EQ(loop.pending(), 0u);
}

TEST_F(RunLoopTest, InvalidateReleasesTheClosureButNotWhileItRuns) {
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    Timer timer;
    timer = loop.schedule(1.0, true, [&timer, token, watch] {
        timer.invalidate();
        EXPECT_FALSE(watch.expired());  // the running closure keeps its captures
        ++*token;
    });
    token.reset();
    loop.runFor(1.0);
    EXPECT_TRUE(watch.expired());

    auto other = std::make_shared<int>(0);
    std::weak_ptr<int> otherWatch = other;
    Timer waiting = loop.schedule(5.0, false, [other] {});
    other.reset();
    waiting.invalidate();
    EXPECT_TRUE(otherWatch.expired());
}

TEST_F(RunLoopTest, CallbackWorkRunsInTheSameRunIfDue) {
    loop.after(1.0, [&] {
        record("first")();
        loop.async(record("async"));
        loop.after(0.5, record("inside"));
        loop.after(5.0, record("beyond"));
    });
    loop.runFor(2.0);
    EXPECT_EQ(events, (std::vector<std::string>{"first@1.00", "async@1.00", "inside@1.50"}));
    EXPECT_EQ(loop.pending(), 1u);
    fnd::Seconds due = 0;
    ASSERT_TRUE(loop.nextDue(due));
    EXPECT_DOUBLE_EQ(due, 6.0);
}

TEST_F(RunLoopTest, ZeroIntervalRepeatingTimerDoesNotStall) {
    int fired = 0;
    Timer timer = loop.schedule(0, true, [&] { ++fired; });
    EXPECT_DOUBLE_EQ(timer.interval(), RunLoop::kMinimumRepeatInterval);
    loop.runFor(0.01);
    EXPECT_GE(fired, 99);
    EXPECT_LE(fired, 101);
    timer.invalidate();
}

TEST_F(RunLoopTest, RepeatingTimerReArmsAfterEarlierScheduledWork) {
    // Re-armed when it fires at 1.0, so a block scheduled at 0.5 for 2.0 goes first.
    Timer timer = loop.schedule(1.0, true, record("tick"));
    loop.runFor(0.5);
    loop.after(1.5, record("block"));
    loop.runFor(1.5);
    EXPECT_EQ(events, (std::vector<std::string>{"tick@1.00", "block@2.00", "tick@2.00"}));
    timer.invalidate();
}

TEST_F(RunLoopTest, PostFromAnotherThreadAndWaitFor) {
    std::atomic<int> posted{0};
    int ranOnLoop = 0;
    const auto loopThread = std::this_thread::get_id();
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            loop.post([&] {
                EXPECT_EQ(std::this_thread::get_id(), loopThread);
                ++ranOnLoop;
            });
            ++posted;
        }
    });
    EXPECT_TRUE(loop.waitFor([&] { return ranOnLoop == 100; }, 10.0));
    worker.join();
    EXPECT_EQ(ranOnLoop, 100);
    EXPECT_DOUBLE_EQ(loop.now(), 0.0);  // the virtual clock did not move
    EXPECT_FALSE(loop.waitFor([] { return false; }, 0.01));
}

TEST_F(RunLoopTest, PostedBlocksCountAsPendingAndRunInOrder) {
    loop.post(record("p1"));
    loop.async(record("a"));
    loop.post(record("p2"));
    EXPECT_EQ(loop.pending(), 3u);
    loop.runPending();
    // Posted blocks join the queue when the loop next looks, after what was already there.
    EXPECT_EQ(events, (std::vector<std::string>{"a@0.00", "p1@0.00", "p2@0.00"}));
}

TEST_F(RunLoopTest, DestroyedLoopLeavesInvalidHandles) {
    Timer timer;
    {
        RunLoop local(std::make_shared<VirtualClock>());
        timer = local.schedule(1.0, true, [] {});
        EXPECT_TRUE(timer.isValid());
    }
    EXPECT_FALSE(timer.isValid());
    timer.invalidate();
}

TEST_F(RunLoopTest, RunJumpsFromItemToItemUntilQuit) {
    loop.after(3.0, record("a"));
    loop.after(7.0, [&] { loop.quit(); });
    loop.after(9.0, record("never"));
    loop.run();
    EXPECT_EQ(events, (std::vector<std::string>{"a@3.00"}));
    EXPECT_DOUBLE_EQ(loop.now(), 7.0);
    EXPECT_FALSE(loop.quitRequested());
}

TEST_F(RunLoopTest, RunOnceRunsOneTurn) {
    loop.async([&] {
        record("a")();
        loop.async(record("next turn"));
    });
    loop.runOnce(1.0);
    EXPECT_EQ(events, (std::vector<std::string>{"a@0.00"}));
    loop.runOnce(1.0);
    EXPECT_EQ(events.back(), "next turn@0.00");
    loop.after(0.5, record("b"));
    loop.runOnce(1.0);  // nothing due now: the virtual clock jumps to the next item
    EXPECT_EQ(events.back(), "b@0.50");
    loop.runOnce(2.0);  // nothing at all: waiting moves the clock
    EXPECT_DOUBLE_EQ(loop.now(), 2.5);
}

TEST_F(RunLoopTest, EndOfTurnObserversRunAfterEachTurnThatRanSomething) {
    int commits = 0;
    const auto id = loop.addEndOfTurnObserver([&] {
        events.push_back("commit");
        ++commits;
        loop.runPending();  // driving the loop from an observer does not call it again
    });
    loop.async(record("a"));
    loop.runOnce(0);
    EXPECT_EQ(events, (std::vector<std::string>{"a@0.00", "commit"}));
    loop.runOnce(0);  // nothing ran: no commit
    EXPECT_EQ(commits, 1);
    loop.after(1, record("b"));
    loop.runFor(2);
    EXPECT_EQ(events.back(), "commit");
    EXPECT_EQ(commits, 2);
    loop.removeEndOfTurnObserver(id);
    loop.async(record("c"));
    loop.runPending();
    EXPECT_EQ(events.back(), "c@2.00");
}

TEST(RunLoopMain, ScopedMainInstallsAndRestores) {
    RunLoop& process = RunLoop::main();
    EXPECT_FALSE(process.clock().isVirtual());
    {
        RunLoop test;
        RunLoop::ScopedMain scope(test);
        EXPECT_EQ(&RunLoop::main(), &test);
        {
            RunLoop inner;
            RunLoop::ScopedMain innerScope(inner);
            EXPECT_EQ(&RunLoop::main(), &inner);
        }
        EXPECT_EQ(&RunLoop::main(), &test);
    }
    EXPECT_EQ(&RunLoop::main(), &process);
}

TEST(RunLoopSteady, RunForWaitsInRealTimeAndTakesPosts) {
    RunLoop loop(std::make_shared<fnd::SteadyClock>());
    const double start = loop.now();
    bool timerRan = false, postRan = false;
    loop.schedule(0.02, false, [&] { timerRan = true; });
    // Posted from another thread before the wait begins: a loaded machine may
    // start the thread later than the wait lasts.
    std::thread worker([&] { loop.post([&] { postRan = true; }); });
    worker.join();
    loop.runFor(0.05);
    EXPECT_TRUE(timerRan);
    EXPECT_TRUE(postRan);
    EXPECT_GE(loop.now() - start, 0.05);
}

}  // namespace
