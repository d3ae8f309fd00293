// The image workers: every task runs once, however the tasks are shared out,
// nested and concurrent calls included.

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/image/Image.h"
#include "platform/image/Workers.h"
#include "tests/image/ImageFixtures.h"

namespace {

using imgtest::Concurrency;

// The tasks of one call running under each worker number: a number in
// range, and no two tasks at once under one.
class WorkerNumbers {
public:
    WorkerNumbers() : busy_(static_cast<std::size_t>(img::workerCount())) {}
    // Runs `task` counted under `worker`.
    template <class Task>
    void run(int worker, Task&& task) {
        if (worker < 0 || worker >= static_cast<int>(busy_.size())) {
            wrong_ = true;
            return;
        }
        if (busy_[static_cast<std::size_t>(worker)]++ != 0) wrong_ = true;
        task();
        --busy_[static_cast<std::size_t>(worker)];
    }
    bool wrong() const { return wrong_; }

private:
    std::vector<std::atomic<int>> busy_;
    std::atomic<bool> wrong_{false};
};

}  // namespace

TEST(Workers, EveryTaskRunsOnceOnAWorkerOfItsOwn) {
    img::ensureVips();
    for (int threads : {1, 3, 8}) {
        Concurrency concurrency(threads);
        for (int count : {0, 1, 2, 7, 500}) {
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
            WorkerNumbers numbers;
            img::inParallel(count, [&](int task, int worker) {
                numbers.run(worker, [&] { ++runs[static_cast<std::size_t>(task)]; });
            });
            for (int i = 0; i < count; ++i) EXPECT_EQ(runs[static_cast<std::size_t>(i)], 1) << threads << " " << count;
            EXPECT_FALSE(numbers.wrong());
        }
    }
}

TEST(Workers, NestedAndConcurrentCallsFinishEveryTask) {
    img::ensureVips();
    Concurrency concurrency(4);
    std::atomic<int> inner{0}, outer{0};
    std::atomic<bool> shared{false};
    auto nested = [&] {
        img::inParallel(20, [&](int, int) {
            ++outer;
            // Inside a task: the calling thread, and idle workers under numbers of their own.
            WorkerNumbers numbers;
            img::inParallel(5, [&](int, int worker) { numbers.run(worker, [&] { ++inner; }); });
            if (numbers.wrong()) shared = true;
        });
    };
    std::thread other(nested);
    nested();
    other.join();
    EXPECT_EQ(outer, 40);
    EXPECT_EQ(inner, 200);
    EXPECT_FALSE(shared);
}

TEST(Workers, ACallInsideATaskIsSharedWithIdleWorkers) {
    img::ensureVips();
    Concurrency concurrency(4);
    // Two outer tasks on four threads leave two idle: the first nested task
    // holds on a while for a second thread to take one of the others. A call
    // made while no worker is idle yet (they are still starting, or waking)
    // runs on its caller alone, so a few tries are allowed.
    std::atomic<int> ran{0}, sharedOut{0};
    std::atomic<bool> numbersShared{false};
    for (int attempt = 0; attempt < 50 && sharedOut == 0; ++attempt) {
        ran = 0;
        img::inParallel(2, [&](int outer, int) {
            if (outer != 0) return;
            const std::thread::id caller = std::this_thread::get_id();
            std::atomic<bool> joined{false};
            WorkerNumbers numbers;
            img::inParallel(64, [&](int task, int worker) {
                numbers.run(worker, [&] {
                    if (std::this_thread::get_id() != caller) joined = true;
                    if (task == 0) {
                        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
                        while (!joined && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
                    }
                    ++ran;
                });
            });
            if (numbers.wrong()) numbersShared = true;
            if (joined) ++sharedOut;
        });
        EXPECT_EQ(ran, 64);
    }
    EXPECT_EQ(sharedOut, 1);
    EXPECT_FALSE(numbersShared);
}
