/*
 * Turns what a recogniser reports into requests to its arena, without writing its own state.
 * Outside an arena such reports are dropped, and timing falls back to the main run loop.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/GestureArena.h"
#include "platform/ui/View.h"

namespace ui {

GestureRecognizer::GestureRecognizer(Action action) {
    if (action) actions_.push_back(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(Action action) {
    if (action) actions_.push_back(std::move(action));
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
    // Held weakly, so two recognisers that name each other do not keep each other alive; null and
    // the recogniser itself are ignored.
    if (other && other.get() != this) requiredToFail_.push_back(other);
}

Point GestureRecognizer::locationInView(const View* view) const {
    return view ? view->convertPointFrom(lastLocation_, nullptr) : lastLocation_;
}

bool GestureRecognizer::canPrevent(const GestureRecognizer&) const { return true; }

void GestureRecognizer::setState(GestureState state) {
    if (arena_) arena_->requestState(*this, state, {});
}

void GestureRecognizer::fail(std::string_view why) {
    if (arena_) arena_->requestState(*this, GestureState::Failed, why);
}

fnd::RunLoop& GestureRecognizer::runLoop() const { return arena_ ? arena_->runLoop() : fnd::RunLoop::main(); }

void GestureRecognizer::detachFromView(bool viewDying) {
    // Cleared first, so the arena already finds no view while it forgets the recogniser.
    view_ = nullptr;
    if (arena_) arena_->forgetRecognizer(this, viewDying);
}

}  // namespace ui
