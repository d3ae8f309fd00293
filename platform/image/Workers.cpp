#include "platform/image/Workers.h"

#include <vips/vips.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/image/Image.h"

namespace img {

namespace {

thread_local bool insideTask = false;

// The kept threads. One call holds them at a time: it wakes the first
// `helpers` of them, which join it while it has tasks to hand out and take
// tasks until none is left; the call returns once every task is done and
// every helper that joined has left. A helper slow to wake does not hold up
// a call whose tasks are already done.
class WorkerPool {
public:
    void run(int count, const std::function<void(int, int)>& task, int helpers) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            grow(helpers);
            helpers_ = std::min(helpers, static_cast<int>(threads_.size()));
            task_ = &task;
            count_ = count;
            next_.store(0, std::memory_order_relaxed);
            unfinished_.store(count, std::memory_order_relaxed);
            open_ = true;
            generation_.fetch_add(1, std::memory_order_release);
        }
        wake_.notify_all();
        work(0);
        waitFor([&] { return unfinished_.load(std::memory_order_acquire) == 0; });
        // Every task is done: a helper that has not joined by now never will,
        // so only those that did are waited for (they are leaving).
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = false;
        }
        waitFor([&] { return joined_.load(std::memory_order_acquire) == 0; });
        task_ = nullptr;
    }

private:
    void grow(int helpers) {
        while (static_cast<int>(threads_.size()) < helpers) {
            try {
                threads_.emplace_back([this, index = static_cast<int>(threads_.size())] { serve(index); });
            } catch (const std::system_error&) {
                return;  // no more threads to be had: fewer helpers
            }
        }
    }

    template <typename Ready>
    void waitFor(const Ready& ready) {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, ready);
    }

    // Takes tasks until none is left.
    void work(int worker) {
        insideTask = true;
        int finished = 0;
        for (int i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < count_;) {
            (*task_)(i, worker);
            ++finished;
        }
        insideTask = false;
        if (finished != 0 && unfinished_.fetch_sub(finished, std::memory_order_acq_rel) == finished) wakeCaller();
    }

    // Told under the lock, so the news cannot fall between the caller's check
    // and its sleep.
    void wakeCaller() {
        std::lock_guard<std::mutex> lock(mutex_);
        done_.notify_all();
    }

    void serve(int index) {
        std::uint64_t seen = 0;
        const auto called = [&] { return generation_.load(std::memory_order_acquire) != seen; };
        for (;;) {
            {
                // Joins the call only while it still hands out tasks.
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, called);
                seen = generation_.load(std::memory_order_relaxed);
                if (!open_ || index >= helpers_) continue;
                joined_.fetch_add(1, std::memory_order_relaxed);
            }
            work(index + 1);
            if (joined_.fetch_sub(1, std::memory_order_acq_rel) == 1) wakeCaller();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    const std::function<void(int, int)>* task_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0}, unfinished_{0}, joined_{0};
    int helpers_ = 0;
    bool open_ = false;
    std::atomic<std::uint64_t> generation_{0};
};

}  // namespace

int workerCount() {
    ensureVips();
    return std::max(1, vips_concurrency_get());
}

void inParallel(int count, const std::function<void(int, int)>& task) {
    if (count <= 0) return;
    const int helpers = std::min(count, workerCount()) - 1;
    static std::mutex calls;
    std::unique_lock<std::mutex> held(calls, std::try_to_lock);
    if (insideTask || helpers == 0 || !held.owns_lock()) {
        // These tasks count as inside a call too: what they start runs here as well.
        const bool outer = insideTask;
        insideTask = true;
        for (int i = 0; i < count; ++i) task(i, 0);
        insideTask = outer;
        return;
    }
    // Kept for the program's life: its threads sleep between calls.
    static WorkerPool* pool = new WorkerPool;
    pool->run(count, task, helpers);
}

}  // namespace img
