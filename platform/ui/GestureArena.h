#pragma once
// One touch sequence's arena: the touches of one gesture (the taps of a
// multi-tap included) and the recognisers that watch them. It resolves who
// recognises (waits for failures, fails the rivals that shared a touch with
// the winner and that it can prevent), and holds a view's touch end while a
// recogniser that saw the touch could still recognise, so that a button's
// touch-up is sent only once no gesture took the touch. Once every touch has
// lifted and every recogniser has decided, its recognisers reset and it is empty.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Touch.h"

namespace ui {

class GestureArena {
public:
    explicit GestureArena(fnd::RunLoop& loop) : loop_(loop) {}
    ~GestureArena();
    GestureArena(const GestureArena&) = delete;
    GestureArena& operator=(const GestureArena&) = delete;

    fnd::RunLoop& runLoop() const { return loop_; }

    // `chain` are the enabled recognisers of the hit view and its ancestors,
    // nearest first; `hit` is the view the touch began on.
    void touchBegan(const Touch& touch, const std::shared_ptr<View>& hit,
                    const std::vector<std::shared_ptr<GestureRecognizer>>& chain);
    void touchMoved(const Touch& touch);
    void touchEnded(const Touch& touch);
    void touchCancelled(const Touch& touch);

    bool tracks(int touchId) const;
    bool isEmpty() const { return members_.empty() && touches_.empty(); }
    bool isBusy() const { return busy_ > 0 || settling_; }
    // Recognisers undecided with no finger of theirs down: between the taps of a multi-tap.
    std::vector<std::shared_ptr<GestureRecognizer>> waitingForMoreTouches() const;
    // Takes over another arena's touches and recognisers (a touch that both watch).
    void absorb(GestureArena& other);
    // Lets views have the ends they were kept from, and resets the recognisers
    // once the sequence is over.
    void settle();

private:
    friend class GestureRecognizer;
    struct TrackedTouch {
        Touch touch;
        std::shared_ptr<View> view;
        std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
        bool down = true;
        bool takenFromView = false;  // cancelled for the view by a recogniser
        bool viewTracks = false;     // the view heard the start and not yet the end
        bool endHeld = false;        // ended, not yet told to the view
    };

    void dispatchMoved(const Touch& touch);
    void dispatchEnded(const Touch& touch);
    void dispatchCancelled(const Touch& touch);
    void requestState(GestureRecognizer& recognizer, GestureState state, std::string_view why);
    void recognize(const std::shared_ptr<GestureRecognizer>& recognizer, GestureState state);
    void fail(GestureRecognizer& recognizer, std::string_view why);
    bool waitsForOthers(const GestureRecognizer& recognizer) const;
    void resolveWaiting();
    bool undecidedFor(const TrackedTouch& touch) const;
    void forgetRecognizer(GestureRecognizer* recognizer, bool viewDying);
    void resetMember(GestureRecognizer& recognizer);
    void fire(const std::shared_ptr<GestureRecognizer>& recognizer);
    TrackedTouch* find(int id);
    static bool isActive(const GestureRecognizer& r);
    static Event eventFor(const Touch& touch) { return Event{touch.timestamp, {touch}}; }

    fnd::RunLoop& loop_;
    std::vector<std::shared_ptr<GestureRecognizer>> members_;
    std::vector<TrackedTouch> touches_;
    // While a touch or a state change is being handed out, settling waits for
    // its end, so the touch records stay put under the callers.
    int busy_ = 0;
    bool settling_ = false;
    struct Busy {
        explicit Busy(GestureArena& a) : arena(a) { ++arena.busy_; }
        ~Busy() { --arena.busy_; }
        GestureArena& arena;
    };
};

}  // namespace ui
