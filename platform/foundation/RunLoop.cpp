#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <vector>

namespace fnd {

namespace detail {
// Timers, delayed and deferred blocks are all one kind of item; blocks simply
// have no handle.
struct TimerState {
    std::function<void()> fn;
    Seconds interval = 0;
    bool repeats = false;
    bool valid = true;
    bool running = false;  // inside its callback: invalidate must not destroy the running closure

    void release() {
        valid = false;
        if (!running) {
            auto dropped = std::move(fn);
            fn = nullptr;
        }
    }
};
}  // namespace detail

using detail::TimerState;

namespace {

constexpr std::uint64_t kNoSequenceLimit = std::numeric_limits<std::uint64_t>::max();
constexpr Seconds kForever = std::numeric_limits<Seconds>::infinity();

Seconds sanitizedDelay(Seconds s) { return std::isfinite(s) && s > 0 ? s : 0.0; }

std::atomic<RunLoop*> installedMain{nullptr};

}  // namespace

Seconds SteadyClock::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool Timer::isValid() const { return state_ && state_->valid; }

void Timer::invalidate() {
    if (state_) state_->release();
}

Seconds Timer::interval() const { return state_ ? state_->interval : 0.0; }

bool Timer::repeats() const { return state_ && state_->repeats; }

struct RunLoop::Impl {
    struct Item {
        Seconds due;
        std::uint64_t sequence;
        std::shared_ptr<TimerState> timer;
    };
    // std::*_heap keep the largest first: "larger" means due later.
    static bool runsLater(const Item& a, const Item& b) {
        return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
    }

    std::vector<Item> heap;
    std::uint64_t nextSequence = 0;

    mutable std::mutex postMutex;
    std::condition_variable postSignal;
    std::vector<std::function<void()>> posted;
    bool quitFlag = false;

    std::vector<std::pair<std::uint64_t, std::function<void()>>> endOfTurn;
    std::uint64_t nextObserver = 1;
    bool endingTurn = false;

    void endTurn() {
        if (endingTurn || endOfTurn.empty()) return;
        endingTurn = true;
        auto observers = endOfTurn;  // an observer may add or remove observers
        for (auto& [id, fn] : observers) fn();
        endingTurn = false;
    }

    void push(Seconds due, std::shared_ptr<TimerState> timer) {
        heap.push_back({due, nextSequence++, std::move(timer)});
        std::push_heap(heap.begin(), heap.end(), runsLater);
    }

    Item pop() {
        std::pop_heap(heap.begin(), heap.end(), runsLater);
        Item item = std::move(heap.back());
        heap.pop_back();
        return item;
    }

    // Posted blocks join the queue as due now, in the order they were posted.
    void takePosted(Seconds now) {
        std::vector<std::function<void()>> arrived;
        {
            std::lock_guard lock(postMutex);
            arrived.swap(posted);
        }
        for (auto& fn : arrived) {
            auto block = std::make_shared<TimerState>();
            block->fn = std::move(fn);
            push(now, std::move(block));
        }
    }

    void dropCancelledFront() {
        while (!heap.empty() && !heap.front().timer->valid) pop();
    }

    bool hasPosted() const {
        std::lock_guard lock(postMutex);
        return !posted.empty();
    }

    bool earliestDue(Seconds& due) const {
        bool found = false;
        for (const Item& item : heap) {
            if (item.timer->valid && (!found || item.due < due)) {
                due = item.due;
                found = true;
            }
        }
        return found;
    }

    // Runs the first item due by `target` and scheduled before `sequenceLimit`.
    bool runNext(Clock& clock, Seconds target, std::uint64_t sequenceLimit) {
        takePosted(clock.now());
        dropCancelledFront();
        if (heap.empty()) return false;
        const Item& first = heap.front();
        if (first.due > target || first.sequence >= sequenceLimit) return false;
        Item item = pop();
        clock.advanceTo(item.due);
        fire(clock, item);
        return true;
    }

    void fire(Clock& clock, const Item& item) {
        TimerState& timer = *item.timer;
        timer.running = true;
        if (timer.fn) timer.fn();
        timer.running = false;

        if (timer.repeats && timer.valid) {
            Seconds next = item.due + timer.interval;
            const Seconds now = clock.now();
            if (!clock.isVirtual() && next <= now)
                next = item.due + timer.interval * (std::floor((now - item.due) / timer.interval) + 1.0);
            push(next, item.timer);
        } else {
            timer.release();
        }
    }

    // Blocks until another thread posts (or asks to quit), for at most `realSeconds`.
    void waitForPost(Seconds realSeconds, bool wakeOnQuit) {
        std::unique_lock lock(postMutex);
        auto ready = [&] { return !posted.empty() || (wakeOnQuit && quitFlag); };
        if (realSeconds == kForever) {
            postSignal.wait(lock, ready);
        } else if (realSeconds > 0) {
            // Bounded so the conversion to the clock's ticks cannot overflow.
            const Seconds bounded = std::min(realSeconds, 86400.0);
            postSignal.wait_for(lock, std::chrono::duration<double>(bounded), ready);
        }
    }

    // Waits for the next work: a posted block, or the next due item (a virtual
    // clock jumps to it). A virtual wait without a due item within `maxWait`
    // moves the clock by `maxWait`; an endless one waits for a post.
    void waitForWork(Clock& clock, Seconds maxWait) {
        if (hasPosted()) return;
        Seconds due = 0;
        const bool scheduled = earliestDue(due);
        const Seconds untilDue = scheduled ? std::max(0.0, due - clock.now()) : kForever;
        if (clock.isVirtual()) {
            if (untilDue <= maxWait) clock.advanceTo(clock.now() + untilDue);
            else if (maxWait != kForever) clock.advanceTo(clock.now() + maxWait);
            else waitForPost(kForever, true);
            return;
        }
        waitForPost(std::min(untilDue, maxWait), true);
    }

    // One turn: what was due and scheduled when it began.
    bool runTurn(Clock& clock) {
        takePosted(clock.now());
        const Seconds target = clock.now();
        const std::uint64_t limit = nextSequence;
        bool ran = false;
        while (runNext(clock, target, limit)) ran = true;
        if (ran) endTurn();
        return ran;
    }
};

RunLoop::RunLoop(std::shared_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_shared<VirtualClock>()), impl_(std::make_unique<Impl>()) {}

RunLoop::~RunLoop() {
    RunLoop* self = this;
    installedMain.compare_exchange_strong(self, nullptr);
    // Handles outlive the loop: they must read as invalid, and the closures go now.
    for (auto& item : impl_->heap) item.timer->release();
}

RunLoop& RunLoop::main() {
    if (RunLoop* loop = installedMain.load()) return *loop;
    static RunLoop processLoop(std::make_shared<SteadyClock>());
    return processLoop;
}

void RunLoop::setMain(RunLoop* loop) { installedMain.store(loop); }

RunLoop::ScopedMain::ScopedMain(RunLoop& loop) : previous(installedMain.load()) { setMain(&loop); }

RunLoop::ScopedMain::~ScopedMain() { setMain(previous); }

Timer RunLoop::schedule(Seconds seconds, bool repeats, std::function<void()> fn) {
    auto timer = std::make_shared<TimerState>();
    const Seconds delay = sanitizedDelay(seconds);
    timer->fn = std::move(fn);
    timer->repeats = repeats;
    timer->interval = repeats ? std::max(delay, kMinimumRepeatInterval) : delay;
    impl_->push(now() + timer->interval, timer);
    return Timer(std::move(timer));
}

void RunLoop::after(Seconds seconds, std::function<void()> fn) {
    auto block = std::make_shared<TimerState>();
    block->fn = std::move(fn);
    impl_->push(now() + sanitizedDelay(seconds), std::move(block));
}

void RunLoop::async(std::function<void()> fn) { after(0, std::move(fn)); }

void RunLoop::post(std::function<void()> fn) {
    {
        std::lock_guard lock(impl_->postMutex);
        impl_->posted.push_back(std::move(fn));
    }
    impl_->postSignal.notify_all();
}

void RunLoop::runFor(Seconds d) { runUntil(now() + sanitizedDelay(d)); }

void RunLoop::runUntil(Seconds t) {
    if (clock_->isVirtual()) {
        const Seconds target = std::isnan(t) ? now() : std::max(t, now());
        while (impl_->runNext(*clock_, target, kNoSequenceLimit)) {
        }
        clock_->advanceTo(target);
        impl_->endTurn();
        return;
    }
    for (;;) {
        while (impl_->runNext(*clock_, std::min(t, now()), kNoSequenceLimit)) {
        }
        impl_->endTurn();
        const Seconds left = t - now();
        if (!(left > 0)) return;
        impl_->waitForWork(*clock_, left);
    }
}

void RunLoop::runPending() {
    while (impl_->runNext(*clock_, now(), kNoSequenceLimit)) {
    }
    impl_->endTurn();
}

std::uint64_t RunLoop::addEndOfTurnObserver(std::function<void()> observer) {
    const std::uint64_t id = impl_->nextObserver++;
    if (observer) impl_->endOfTurn.emplace_back(id, std::move(observer));
    return id;
}

void RunLoop::removeEndOfTurnObserver(std::uint64_t id) {
    std::erase_if(impl_->endOfTurn, [id](const auto& entry) { return entry.first == id; });
}

bool RunLoop::waitFor(const std::function<bool()>& done, double realTimeout) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(sanitizedDelay(realTimeout));
    for (;;) {
        runPending();
        if (done()) return true;
        const Seconds left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        Seconds wait = left;
        Seconds due = 0;
        if (!clock_->isVirtual() && impl_->earliestDue(due)) wait = std::min(wait, std::max(0.0, due - now()));
        impl_->waitForPost(wait, false);
    }
}

std::size_t RunLoop::pending() const {
    std::size_t count = 0;
    {
        std::lock_guard lock(impl_->postMutex);
        count = impl_->posted.size();
    }
    for (const auto& item : impl_->heap)
        if (item.timer->valid) ++count;
    return count;
}

bool RunLoop::nextDue(Seconds& due) const {
    if (impl_->hasPosted()) {
        due = now();
        return true;
    }
    return impl_->earliestDue(due);
}

void RunLoop::run() {
    while (!quitRequested()) {
        impl_->runTurn(*clock_);
        if (quitRequested()) break;
        impl_->waitForWork(*clock_, kForever);
    }
    std::lock_guard lock(impl_->postMutex);
    impl_->quitFlag = false;
}

void RunLoop::runOnce(Seconds maxWait) {
    if (impl_->runTurn(*clock_)) return;
    impl_->waitForWork(*clock_, std::isnan(maxWait) ? 0.0 : std::max(0.0, maxWait));
    impl_->runTurn(*clock_);
}

void RunLoop::quit() {
    {
        std::lock_guard lock(impl_->postMutex);
        impl_->quitFlag = true;
    }
    impl_->postSignal.notify_all();
}

bool RunLoop::quitRequested() const {
    std::lock_guard lock(impl_->postMutex);
    return impl_->quitFlag;
}

}  // namespace fnd
