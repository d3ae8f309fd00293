#pragma once
// The main run loop: timers, deferred blocks and the one thread-safe entry.
// Everything the application does runs on the thread that drives the loop;
// only post() and quit() may be called from other threads (timer handles too
// belong to the loop's thread).

#include <cstdint>
#include <functional>
#include <memory>

namespace fnd {

using Seconds = double;

// Time source of a run loop, in seconds from an arbitrary origin.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Seconds now() const = 0;
    // A virtual clock jumps to `t`; a steady clock cannot be moved and ignores it.
    virtual void advanceTo(Seconds t) = 0;
    virtual bool isVirtual() const = 0;
};

class SteadyClock final : public Clock {
public:
    Seconds now() const override;
    void advanceTo(Seconds) override {}
    bool isVirtual() const override { return false; }
};

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(Seconds start = 0.0) : now_(start) {}
    Seconds now() const override { return now_; }
    void advanceTo(Seconds t) override {
        if (t > now_) now_ = t;
    }
    bool isVirtual() const override { return true; }
private:
    Seconds now_;
};

namespace detail {
struct TimerState;
}

// Handle of a scheduled timer. Copying, replacing or dropping a handle never
// cancels the timer; only invalidate() does. A default handle is inert.
// A one-shot timer stays valid during its own callback and is invalid after it.
class Timer {
public:
    Timer() = default;
    bool isValid() const;
    void invalidate();
    Seconds interval() const;
    bool repeats() const;
private:
    friend class RunLoop;
    explicit Timer(std::shared_ptr<detail::TimerState> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::TimerState> state_;
};

class RunLoop {
public:
    explicit RunLoop(std::shared_ptr<Clock> clock = std::make_shared<VirtualClock>());
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The loop the application runs on. Tests install their own with setMain
    // (or ScopedMain); without one, a loop on the steady clock is made.
    static RunLoop& main();
    static void setMain(RunLoop* loop);
    struct ScopedMain {
        explicit ScopedMain(RunLoop& loop);
        ~ScopedMain();
        RunLoop* previous;
    };

    Clock& clock() { return *clock_; }
    Seconds now() const { return clock_->now(); }

    // A timer due `seconds` from now; a repeating one is due again at its
    // previous due time plus the interval (re-armed after its callback returns,
    // so it counts as scheduled then). Non-finite or negative seconds count as 0.
    // A repeating interval below kMinimumRepeatInterval is raised to it, so a
    // zero interval cannot stall the loop. On a steady clock a repeating timer
    // that fell behind skips the firings it missed and keeps its phase.
    static constexpr Seconds kMinimumRepeatInterval = 1e-4;
    Timer schedule(Seconds seconds, bool repeats, std::function<void()> fn);
    // The main queue's delayed block.
    void after(Seconds seconds, std::function<void()> fn);
    // The next turn of the loop.
    void async(std::function<void()> fn);
    // The one entry that other threads may call; runs on a later turn.
    void post(std::function<void()> fn);

    // Drive the loop: everything due up to now + d (or t) runs in order of
    // (due time, order of scheduling); a virtual clock is moved to each due time
    // and ends at the target.
    void runFor(Seconds d);
    void runUntil(Seconds t);
    // Runs whatever is due now (posted blocks included) without moving the clock.
    void runPending();
    // Runs due work and posted blocks until `done` holds, waiting up to
    // `realTimeout` seconds of real time for other threads to post. For tests
    // of work finished on worker threads. A virtual clock is not moved.
    bool waitFor(const std::function<bool()>& done, double realTimeout = 10.0);

    // Items scheduled and not yet run or cancelled (posted blocks included).
    std::size_t pending() const;
    // Due time of the earliest item, if any.
    bool nextDue(Seconds& due) const;

    // Real time: runs until quit(). With a virtual clock, jumps from item to
    // item, and waits for posts when nothing is scheduled.
    void run();
    // One turn for a program that also polls other events: runs what was due
    // when the turn began; when nothing was, waits up to `maxWait` seconds for
    // work (a virtual clock jumps instead) and runs it. Work scheduled during a
    // turn, even for now, runs on the next one.
    void runOnce(Seconds maxWait);
    // Called on the loop's thread at the end of every turn that ran something,
    // and before runUntil, runFor or runPending return or wait (a window
    // commits its layer tree there). Observers run in the order added; one
    // that drives the loop itself does not call them again.
    std::uint64_t addEndOfTurnObserver(std::function<void()> observer);
    void removeEndOfTurnObserver(std::uint64_t id);

    // Thread-safe. Ends run(); a quit before run() makes it return at once.
    void quit();
    bool quitRequested() const;

private:
    struct Impl;
    std::shared_ptr<Clock> clock_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace fnd
