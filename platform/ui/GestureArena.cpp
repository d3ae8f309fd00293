#include "platform/ui/GestureArena.h"

#include <algorithm>
#include <string>

#include "platform/ui/GestureTrace.h"
#include "platform/ui/View.h"

namespace ui {
namespace {

bool contains(const std::vector<std::shared_ptr<GestureRecognizer>>& list, const GestureRecognizer* r) {
    return std::any_of(list.begin(), list.end(), [r](const auto& x) { return x.get() == r; });
}

bool sharesTouch(const std::vector<int>& a, const std::vector<int>& b) {
    return std::any_of(a.begin(), a.end(), [&b](int id) { return std::find(b.begin(), b.end(), id) != b.end(); });
}

bool waitsFor(const std::vector<std::weak_ptr<GestureRecognizer>>& required, const GestureRecognizer* r) {
    return std::any_of(required.begin(), required.end(), [r](const auto& w) { return w.lock().get() == r; });
}

}  // namespace

GestureArena::~GestureArena() {
    auto members = std::move(members_);
    for (auto& m : members) resetMember(*m);
}

// Still taking touches for itself: undecided (and not merely waiting for
// others), or a continuous gesture under way.
bool GestureArena::isActive(const GestureRecognizer& r) {
    return (r.state_ == GestureState::Possible && !r.waitingToRecognize_) || r.state_ == GestureState::Began ||
           r.state_ == GestureState::Changed;
}

GestureArena::TrackedTouch* GestureArena::find(int id) {
    for (auto& t : touches_)
        if (t.touch.id == id) return &t;
    return nullptr;
}

bool GestureArena::tracks(int touchId) const {
    return std::any_of(touches_.begin(), touches_.end(), [touchId](const auto& t) { return t.touch.id == touchId; });
}

std::vector<std::shared_ptr<GestureRecognizer>> GestureArena::waitingForMoreTouches() const {
    std::vector<std::shared_ptr<GestureRecognizer>> waiting;
    for (const auto& m : members_) {
        if (m->state_ != GestureState::Possible || m->waitingToRecognize_) continue;
        bool fingerDown = std::any_of(touches_.begin(), touches_.end(),
                                      [&m](const auto& t) { return t.down && contains(t.recognizers, m.get()); });
        if (!fingerDown) waiting.push_back(m);
    }
    return waiting;
}

void GestureArena::absorb(GestureArena& other) {
    for (auto& m : other.members_) {
        m->arena_ = this;
        members_.push_back(std::move(m));
    }
    other.members_.clear();
    for (auto& t : other.touches_) touches_.push_back(std::move(t));
    other.touches_.clear();
}

void GestureArena::touchBegan(const Touch& touch, const std::shared_ptr<View>& hit,
                              const std::vector<std::shared_ptr<GestureRecognizer>>& chain) {
    // A recogniser that has its count but waits for another's failure is
    // overtaken by a further touch (a third tap is no double tap).
    {
        Busy busy(*this);
        for (auto& r : chain) {
            if (r->arena_ == this && r->state_ == GestureState::Possible && r->waitingToRecognize_)
                fail(*r, "a further touch came while it waited");
        }
    }
    settle();

    {
        Busy busy(*this);
        TrackedTouch tracked{touch, hit, {}};
        for (auto& r : chain) {
            // Recognisers that have decided sit out the rest of the sequence.
            if (r->state_ != GestureState::Possible || r->waitingToRecognize_) continue;
            if (r->arena_ != this) {
                if (r->arena_) continue;  // watching another window or sequence
                r->arena_ = this;
                members_.push_back(r);
            }
            tracked.recognizers.push_back(r);
            r->touchesSeen_.push_back(touch.id);
        }
        touches_.push_back(tracked);
        for (auto& r : tracked.recognizers) {
            if (r->arena_ != this || !isActive(*r)) continue;
            r->lastLocation_ = touch.location;
            r->touchBegan(touch);
        }
        if (TrackedTouch* t = find(touch.id); t && !t->takenFromView && hit) {
            t->viewTracks = true;
            hit->touchBegan(touch, eventFor(touch));
        }
    }
    settle();
}

void GestureArena::touchMoved(const Touch& touch) {
    dispatchMoved(touch);
    settle();
}

void GestureArena::dispatchMoved(const Touch& touch) {
    Busy busy(*this);
    TrackedTouch* t = find(touch.id);
    if (!t || !t->down) return;
    t->touch = touch;
    for (auto& r : std::vector(t->recognizers)) {
        if (r->arena_ != this || !isActive(*r)) continue;
        r->lastLocation_ = touch.location;
        r->touchMoved(touch);
    }
    t = find(touch.id);
    if (t && !t->takenFromView && t->view) {
        auto view = t->view;
        view->touchMoved(touch, eventFor(touch));
    }
}

void GestureArena::touchEnded(const Touch& touch) {
    dispatchEnded(touch);
    settle();
}

bool GestureArena::undecidedFor(const TrackedTouch& t) const {
    return std::any_of(t.recognizers.begin(), t.recognizers.end(),
                       [this](const auto& r) { return r->arena_ == this && r->state_ == GestureState::Possible; });
}

void GestureArena::dispatchEnded(const Touch& touch) {
    Busy busy(*this);
    TrackedTouch* t = find(touch.id);
    if (!t || !t->down) return;
    t->touch = touch;
    t->down = false;
    for (auto& r : std::vector(t->recognizers)) {
        if (r->arena_ != this || !isActive(*r)) continue;
        r->lastLocation_ = touch.location;
        r->touchEnded(touch);
    }
    t = find(touch.id);
    if (t && !t->takenFromView && t->view) {
        if (undecidedFor(*t)) {
            t->endHeld = true;
        } else {
            t->viewTracks = false;
            auto view = t->view;
            view->touchEnded(touch, eventFor(touch));
        }
    }
}

void GestureArena::touchCancelled(const Touch& touch) {
    dispatchCancelled(touch);
    settle();
}

void GestureArena::dispatchCancelled(const Touch& touch) {
    Busy busy(*this);
    TrackedTouch* t = find(touch.id);
    if (!t || !t->down) return;
    t->touch = touch;
    t->down = false;
    for (auto& r : std::vector(t->recognizers)) {
        if (r->arena_ != this || !isActive(*r)) continue;
        r->touchCancelled(touch);
    }
    t = find(touch.id);
    if (t && !t->takenFromView && t->view) {
        t->takenFromView = true;
        t->viewTracks = false;
        auto view = t->view;
        view->touchCancelled(touch, eventFor(touch));
    }
}

bool GestureArena::waitsForOthers(const GestureRecognizer& r) const {
    for (const auto& weak : r.requiredToFail_) {
        auto other = weak.lock();
        // A recogniser that is not watching this sequence counts as failed.
        if (other && other->arena_ == this && other->state_ == GestureState::Possible) return true;
    }
    return false;
}

void GestureArena::requestState(GestureRecognizer& r, GestureState state, std::string_view why) {
    auto self = r.shared_from_this();
    {
        Busy busy(*this);
        switch (state) {
        case GestureState::Failed:
            if (r.state_ == GestureState::Possible) fail(r, why.empty() ? "its own rule" : why);
            break;
        case GestureState::Began:
        case GestureState::Ended:
            if (r.state_ == GestureState::Possible) {
                if (r.waitingToRecognize_) break;
                if (waitsForOthers(r)) {
                    r.waitingToRecognize_ = state;
                    if (isGestureTraceEnabled())
                        traceGesture(traceName(r) + " has its gesture, waits for others to fail");
                } else {
                    recognize(self, state);
                }
                break;
            }
            [[fallthrough]];
        case GestureState::Changed:
        case GestureState::Cancelled:
            if (r.state_ == GestureState::Began || r.state_ == GestureState::Changed) {
                r.state_ = state;
                fire(self);
            }
            break;
        case GestureState::Possible: break;
        }
    }
    settle();
}

void GestureArena::fail(GestureRecognizer& r, std::string_view why) {
    if (isGestureTraceEnabled()) traceGesture(traceName(r) + " failed: " + std::string(why));
    r.state_ = GestureState::Failed;
    r.waitingToRecognize_.reset();
    resolveWaiting();
}

// Recognisers that waited only for the ones that have now failed recognise.
void GestureArena::resolveWaiting() {
    for (bool changed = true; changed;) {
        changed = false;
        for (auto& m : std::vector(members_)) {
            if (m->arena_ == this && m->state_ == GestureState::Possible && m->waitingToRecognize_ &&
                !waitsForOthers(*m)) {
                recognize(m, *m->waitingToRecognize_);
                changed = true;
                break;
            }
        }
    }
}

void GestureArena::recognize(const std::shared_ptr<GestureRecognizer>& r, GestureState state) {
    r->state_ = state;
    r->waitingToRecognize_.reset();
    const bool tracing = isGestureTraceEnabled();
    if (tracing) traceGesture(traceName(*r) + " recognised");
    // Those that waited for it fail; so do the rivals it can prevent among
    // those that watched one of its touches. Other fingers' recognisers go on.
    for (auto& m : std::vector(members_)) {
        if (m == r || m->state_ != GestureState::Possible) continue;
        if (waitsFor(m->requiredToFail_, r.get())) {
            if (tracing)
                traceGesture(traceName(*m) + " failed: " + traceName(*r) + ", which it waited for, recognised");
        } else if (sharesTouch(m->touchesSeen_, r->touchesSeen_) && r->canPrevent(*m)) {
            if (tracing) traceGesture(traceName(*m) + " failed: prevented by " + traceName(*r));
        } else {
            continue;
        }
        m->state_ = GestureState::Failed;
        m->waitingToRecognize_.reset();
    }
    if (r->cancelsTouchesInView_) {
        for (std::size_t i = 0; i < touches_.size(); ++i) {
            TrackedTouch& t = touches_[i];
            if (t.takenFromView || !contains(t.recognizers, r.get())) continue;
            t.takenFromView = true;
            bool viewKnowsIt = t.viewTracks;
            t.viewTracks = false;
            t.endHeld = false;
            if (viewKnowsIt && t.view) {
                if (tracing)
                    traceGesture(traceName(*r) + " cancels touch " + std::to_string(t.touch.id) + " of view " +
                                 std::to_string(t.view->tag()));
                Touch cancelled = t.touch;
                cancelled.phase = TouchPhase::Cancelled;
                auto view = t.view;
                view->touchCancelled(cancelled, eventFor(cancelled));
            }
        }
    }
    fire(r);
    resolveWaiting();
}

void GestureArena::fire(const std::shared_ptr<GestureRecognizer>& r) {
    auto actions = r->actions_;
    for (auto& action : actions) action(*r);
}

void GestureArena::settle() {
    if (settling_ || busy_ > 0) return;
    settling_ = true;
    ++busy_;
    resolveWaiting();
    --busy_;
    // Tell views the ends they were kept from once nothing that saw the touch
    // can still recognise.
    for (bool delivered = true; delivered;) {
        delivered = false;
        for (std::size_t i = 0; i < touches_.size(); ++i) {
            TrackedTouch& t = touches_[i];
            if (!t.endHeld || t.takenFromView || undecidedFor(t)) continue;
            t.endHeld = false;
            t.viewTracks = false;
            Touch ended = t.touch;
            auto view = t.view;
            if (view) view->touchEnded(ended, eventFor(ended));
            delivered = true;
            break;
        }
    }
    std::erase_if(touches_, [](const TrackedTouch& t) { return !t.down && !t.endHeld; });
    bool undecided = std::any_of(members_.begin(), members_.end(),
                                 [](const auto& m) { return m->state_ == GestureState::Possible; });
    if (touches_.empty() && !undecided) {
        auto members = std::move(members_);
        members_.clear();
        for (auto& m : members) resetMember(*m);
    }
    settling_ = false;
}

void GestureArena::resetMember(GestureRecognizer& r) {
    r.arena_ = nullptr;
    r.state_ = GestureState::Possible;
    r.waitingToRecognize_.reset();
    r.touchesSeen_.clear();
    r.reset();
}

void GestureArena::forgetRecognizer(GestureRecognizer* r, bool viewDying) {
    std::erase_if(members_, [r](const auto& m) { return m.get() == r; });
    for (auto& t : touches_) std::erase_if(t.recognizers, [r](const auto& m) { return m.get() == r; });
    resetMember(*r);
    // Those that waited for it go on as if it had failed, at once, or at the
    // next settling when its view is being destroyed (no action runs inside a
    // destructor).
    if (!viewDying) settle();
}

}  // namespace ui
