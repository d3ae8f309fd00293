#include "platform/ui/GestureEngine.h"

#include <algorithm>

#include "platform/ui/View.h"

namespace ui {

bool GestureEngine::owns(const GestureArena* arena) const {
    return std::any_of(arenas_.begin(), arenas_.end(), [arena](const auto& a) { return a.get() == arena; });
}

GestureArena* GestureEngine::arenaTracking(int touchId) const {
    for (const auto& a : arenas_)
        if (a->tracks(touchId)) return a.get();
    return nullptr;
}

std::size_t GestureEngine::sequenceCount() const {
    return static_cast<std::size_t>(
        std::count_if(arenas_.begin(), arenas_.end(), [](const auto& a) { return !a->isEmpty(); }));
}

void GestureEngine::touchBegan(const Touch& touch, const std::shared_ptr<View>& hit) {
    {
        Depth depth(*this);
        std::vector<std::shared_ptr<GestureRecognizer>> chain;
        for (View* v = hit.get(); v; v = v->superview())
            for (const auto& r : v->gestureRecognizers())
                if (r->isEnabled()) chain.push_back(r);

        // Multi-taps waiting between taps lose their count to a touch elsewhere.
        std::vector<GestureArena*> live;
        for (auto& a : arenas_) live.push_back(a.get());
        for (GestureArena* arena : live) {
            for (auto& m : arena->waitingForMoreTouches())
                if (std::find(chain.begin(), chain.end(), m) == chain.end()) m->touchBeganElsewhere();
            arena->settle();
        }

        // The touch joins the sequence its recognisers are part of (the next tap
        // of a multi-tap); a touch that two sequences watch joins them.
        GestureArena* home = nullptr;
        for (auto& r : chain) {
            GestureArena* arena = r->arena_;
            // An arena handing out a touch of its own (a touch played from inside
            // a handler) keeps its records; the touch goes without its recognisers.
            if (!arena || arena == home || !owns(arena) || arena->isBusy()) continue;
            if (!home) home = arena;
            else home->absorb(*arena);
        }
        if (!home) {
            arenas_.push_back(std::make_unique<GestureArena>(loop_));
            home = arenas_.back().get();
        }
        home->touchBegan(touch, hit, chain);
    }
    prune();
}

void GestureEngine::touchMoved(const Touch& touch) {
    if (GestureArena* arena = arenaTracking(touch.id)) {
        Depth depth(*this);
        arena->touchMoved(touch);
    }
    prune();
}

void GestureEngine::touchEnded(const Touch& touch) {
    if (GestureArena* arena = arenaTracking(touch.id)) {
        Depth depth(*this);
        arena->touchEnded(touch);
    }
    prune();
}

void GestureEngine::touchCancelled(const Touch& touch) {
    if (GestureArena* arena = arenaTracking(touch.id)) {
        Depth depth(*this);
        arena->touchCancelled(touch);
    }
    prune();
}

void GestureEngine::prune() {
    if (depth_ > 0) return;
    std::erase_if(arenas_, [](const auto& a) { return a->isEmpty() && !a->isBusy(); });
}

}  // namespace ui
