#pragma once
// The window's gesture engine: hands each touch to the arena of its touch
// sequence (a new one, or the one whose recognisers still wait for more
// touches on the touched view), so that one finger's gesture never decides
// another's. A touch that lands elsewhere ends the counts of the multi-taps
// that waited between taps.

#include <memory>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/GestureArena.h"
#include "platform/ui/Touch.h"

namespace ui {

class GestureEngine {
public:
    explicit GestureEngine(fnd::RunLoop& loop) : loop_(loop) {}
    GestureEngine(const GestureEngine&) = delete;
    GestureEngine& operator=(const GestureEngine&) = delete;

    fnd::RunLoop& runLoop() const { return loop_; }

    // `hit` is the view the touch began on (none: only recognisers waiting for
    // more touches hear of it).
    void touchBegan(const Touch& touch, const std::shared_ptr<View>& hit);
    void touchMoved(const Touch& touch);
    void touchEnded(const Touch& touch);
    void touchCancelled(const Touch& touch);

    // Touch sequences under way (touches down, or recognisers undecided).
    std::size_t sequenceCount() const;

private:
    GestureArena* arenaTracking(int touchId) const;
    bool owns(const GestureArena* arena) const;
    void prune();

    fnd::RunLoop& loop_;
    std::vector<std::unique_ptr<GestureArena>> arenas_;
    int depth_ = 0;  // nested touch calls; arenas are dropped only outside them
    struct Depth {
        explicit Depth(GestureEngine& e) : engine(e) { ++engine.depth_; }
        ~Depth() { --engine.depth_; }
        GestureEngine& engine;
    };
};

}  // namespace ui
