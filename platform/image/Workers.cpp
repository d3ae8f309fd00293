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
// Sleeping threads wait on a counter of news, not under the lock: woken
// together under a lock, each went back to sleep on it and was woken again
// by the one before, one after another, and a short call waited for the last.
class WorkerPool {
public:
    void run(int count, const std::function<void(int, int)>& task, int helpers, int active) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            grow(active);
            helpers_ = std::min(helpers, static_cast<int>(threads_.size()));
            active_.store(std::min(active, static_cast<int>(threads_.size())));
            task_ = &task;
            count_ = count;
            next_.store(0, std::memory_order_relaxed);
            unfinished_.store(count, std::memory_order_relaxed);
            generation_.fetch_add(1);
            open_.store(true);
        }
        tell();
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
                done_.wait(lock);
            }
            // Every task is done: a helper that has not joined by now never
            // will, so only those that did are waited for (they are leaving).
            open_.store(false);
            done_.wait(lock, [&] { return joined_.load() == 0; });
        }
        task_ = nullptr;
    }

    // A call made inside a task on a thread of the pool: it is offered to the
    // others, taken up by those idle now or left idle while it runs (a batch's
    // last cells start while every thread is busy), and done when every task
    // is. False (nothing run) on a thread outside the pool.
    bool offer(int count, const std::function<void(int, int)>& task, int workers) {
        if (!ofThePool) return false;
        Offer offer{&task, count, std::min(count, workers) - 1};
        offer.unfinished.store(count, std::memory_order_relaxed);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            offers_.push_back(&offer);
        }
        tell();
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

    // News for the sleeping threads: a call, or an offer.
    void tell() {
        news_.fetch_add(1, std::memory_order_release);
        news_.notify_all();
    }

    // Joins the call numbered `call`, as helper `index`, if it still hands
    // out tasks: counted as joined first, so the call cannot close between
    // the look and the join, then backed out of if it has closed or moved on.
    void join(std::uint64_t call, int index) {
        joined_.fetch_add(1);
        if (open_.load() && generation_.load() == call && index < helpers_) work(index + 1);
        if (joined_.fetch_sub(1) == 1) wakeCaller();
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
        for (;;) {
            // Read before looking for work: news told after the look ends the wait below at once.
            const unsigned news = news_.load(std::memory_order_acquire);
            const std::uint64_t call = generation_.load();
            if (call != seen) {
                seen = call;
                join(call, index);
                continue;
            }
            // A pool grown for more workers than are now allowed keeps the rest asleep.
            if (index < active_.load(std::memory_order_relaxed)) {
                std::unique_lock<std::mutex> lock(mutex_);
                if (Offer* offer = openOffer()) {
                    help(*offer, lock);
                    continue;
                }
            }
            news_.wait(news, std::memory_order_acquire);
        }
    }

    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<std::thread> threads_;
    const std::function<void(int, int)>* task_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0}, unfinished_{0}, joined_{0};
    int helpers_ = 0;
    std::atomic<int> active_{0};
    // The call's number and whether it hands out tasks; sequentially
    // consistent with joined_, as join() needs.
    std::atomic<bool> open_{false};
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<unsigned> news_{0};
    std::vector<Offer*> offers_;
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
