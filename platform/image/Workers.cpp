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
// The kept threads, and the thread whose call holds them while it runs: what
// they start inside a task can be offered to those of them left idle.
thread_local bool ofThePool = false;

// Sets a thread-local flag for a scope.
class Flag {
public:
    Flag(bool& flag, bool value) : flag_(flag), saved_(flag) { flag = value; }
    ~Flag() { flag_ = saved_; }
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;

private:
    bool& flag_;
    bool saved_;
};

// The tasks of a call made inside a task: its caller takes them in turn, and
// threads of the pool with nothing to do join it meanwhile (a batch's last
// cells then get the workers the others have left).
struct Offer {
    const std::function<void(int, int)>* task;
    int count;
    int mostHelpers;                 // worker numbers 1 ... mostHelpers
    std::atomic<int> next{0};        // the next task to take
    std::atomic<int> unfinished{0};  // tasks not done yet
    int helpers = 0;                 // joined so far (under the pool's lock)
    std::atomic<int> inside{0};      // helpers not left yet
};

// The kept threads. One call holds them at a time: it wakes the first
// `helpers` of them, which join it while it has tasks to hand out and take
// tasks until none is left; the call returns once every task is done and
// every helper that joined has left. A helper slow to wake does not hold up
// a call whose tasks are already done. Threads without a task of the call
// (and its caller once its own tasks are taken) help the calls its tasks make.
class WorkerPool {
public:
    void run(int count, const std::function<void(int, int)>& task, int helpers, int active) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            grow(active);
            helpers_ = std::min(helpers, static_cast<int>(threads_.size()));
            active_ = std::min(active, static_cast<int>(threads_.size()));
            task_ = &task;
            count_ = count;
            next_.store(0, std::memory_order_relaxed);
            unfinished_.store(count, std::memory_order_relaxed);
            open_ = true;
            generation_.fetch_add(1, std::memory_order_release);
        }
        wake_.notify_all();
        const Flag inPool(ofThePool, true);
        work(0);
        {
            // Helps the calls the tasks still running make, until all are done.
            std::unique_lock<std::mutex> lock(mutex_);
            while (unfinished_.load(std::memory_order_acquire) != 0) {
                if (Offer* offer = openOffer()) {
                    help(*offer, lock);
                    continue;
                }
                ++idle_;
                done_.wait(lock);
                --idle_;
            }
            // Every task is done: a helper that has not joined by now never
            // will, so only those that did are waited for (they are leaving).
            open_ = false;
            done_.wait(lock, [&] { return joined_.load(std::memory_order_acquire) == 0; });
        }
        task_ = nullptr;
    }

    // A call made inside a task on a thread of the pool, while some of them
    // are idle: it is offered to them, and done when every task is. False
    // (nothing run) when no thread is idle: the caller runs the tasks itself.
    bool offer(int count, const std::function<void(int, int)>& task, int workers) {
        if (!ofThePool || idle_.load(std::memory_order_relaxed) == 0) return false;
        Offer offer{&task, count, std::min(count, workers) - 1};
        offer.unfinished.store(count, std::memory_order_relaxed);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            offers_.push_back(&offer);
        }
        wake_.notify_all();
        done_.notify_all();
        int finished = 0;
        for (int i; (i = offer.next.fetch_add(1, std::memory_order_relaxed)) < count;) {
            task(i, 0);
            ++finished;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        offers_.erase(std::find(offers_.begin(), offers_.end(), &offer));
        offer.unfinished.fetch_sub(finished, std::memory_order_acq_rel);
        done_.wait(lock, [&] {
            return offer.unfinished.load(std::memory_order_acquire) == 0 &&
                   offer.inside.load(std::memory_order_acquire) == 0;
        });
        return true;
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

    // Takes tasks until none is left.
    void work(int worker) {
        const Flag inside(insideTask, true);
        int finished = 0;
        for (int i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < count_;) {
            (*task_)(i, worker);
            ++finished;
        }
        if (finished != 0 && unfinished_.fetch_sub(finished, std::memory_order_acq_rel) == finished) wakeCaller();
    }

    // An offered call with tasks left and room for one more helper (under the lock).
    Offer* openOffer() {
        for (auto it = offers_.rbegin(); it != offers_.rend(); ++it) {
            Offer& offer = **it;
            if (offer.helpers < offer.mostHelpers && offer.next.load(std::memory_order_relaxed) < offer.count)
                return &offer;
        }
        return nullptr;
    }

    // Joins an offered call under the lock, takes its tasks until none is
    // left, and returns with the lock held again.
    void help(Offer& offer, std::unique_lock<std::mutex>& lock) {
        const int worker = ++offer.helpers;
        offer.inside.fetch_add(1, std::memory_order_relaxed);
        lock.unlock();
        int finished = 0;
        {
            const Flag inside(insideTask, true);
            for (int i; (i = offer.next.fetch_add(1, std::memory_order_relaxed)) < offer.count;) {
                (*offer.task)(i, worker);
                ++finished;
            }
        }
        offer.unfinished.fetch_sub(finished, std::memory_order_acq_rel);
        // The offer can end once the last helper has left: not touched after.
        offer.inside.fetch_sub(1, std::memory_order_acq_rel);
        lock.lock();
        done_.notify_all();
    }

    // Told under the lock, so the news cannot fall between the caller's check
    // and its sleep.
    void wakeCaller() {
        std::lock_guard<std::mutex> lock(mutex_);
        done_.notify_all();
    }

    void serve(int index) {
        ofThePool = true;
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            const std::uint64_t call = generation_.load(std::memory_order_relaxed);
            if (call != seen) {
                seen = call;
                // Joins the call only while it still hands out tasks.
                if (open_ && index < helpers_) {
                    joined_.fetch_add(1, std::memory_order_relaxed);
                    lock.unlock();
                    work(index + 1);
                    if (joined_.fetch_sub(1, std::memory_order_acq_rel) == 1) wakeCaller();
                    lock.lock();
                    continue;
                }
            }
            if (index < active_)
                if (Offer* offer = openOffer()) {
                    help(*offer, lock);
                    continue;
                }
            // Counted idle only when it may help: a pool grown for more
            // workers than are now allowed keeps the rest asleep.
            const bool helps = index < active_;
            if (helps) ++idle_;
            wake_.wait(lock);
            if (helps) --idle_;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    const std::function<void(int, int)>* task_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0}, unfinished_{0}, joined_{0};
    int helpers_ = 0, active_ = 0;
    bool open_ = false;
    std::atomic<std::uint64_t> generation_{0};
    std::vector<Offer*> offers_;
    std::atomic<int> idle_{0};  // threads waiting for something to help with
};

// Kept for the program's life: its threads sleep between calls.
WorkerPool& pool() {
    static WorkerPool* pool = new WorkerPool;
    return *pool;
}

}  // namespace

int workerCount() {
    ensureVips();
    return std::max(1, vips_concurrency_get());
}

void inParallel(int count, const std::function<void(int, int)>& task) {
    if (count <= 0) return;
    const int workers = workerCount();
    if (insideTask && count > 1 && pool().offer(count, task, workers)) return;
    const int helpers = std::min(count, workers) - 1;
    static std::mutex calls;
    std::unique_lock<std::mutex> held(calls, std::try_to_lock);
    if (insideTask || helpers == 0 || !held.owns_lock()) {
        // These tasks count as inside a call too: what they start runs here as well.
        const Flag inside(insideTask, true);
        for (int i = 0; i < count; ++i) task(i, 0);
        return;
    }
    pool().run(count, task, helpers, workers - 1);
}

}  // namespace img
