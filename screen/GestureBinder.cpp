/*
 * Connects a view to controller methods as described by binding rows. Each row's handler name is
 * looked up once at binding time; the row then becomes either a target on the control or a
 * recogniser added to the view, and its closure passes a Sender to the handler. Tap dependencies
 * are set in a second pass, when all recognisers exist.
 */
#include "screen/GestureBinder.h"

#include <map>

#include "platform/foundation/Log.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "screen/GestureBindings.h"
#include "screen/GestureHandlers.h"

namespace screen {
namespace {

// Gives null for the control-event gestures, which bindGestures has handled before it gets here.
// Both long-press kinds share one recogniser class; shouldAct makes the difference between them.
std::shared_ptr<ui::GestureRecognizer> makeRecognizer(const GestureBinding& row, ui::GestureRecognizer::Action action) {
    switch (row.gesture) {
    case Gesture::Tap: return std::make_shared<ui::TapGestureRecognizer>(std::move(action), row.taps);
    case Gesture::LongPress:
    case Gesture::LongPressEveryReport: return std::make_shared<ui::LongPressGestureRecognizer>(std::move(action));
    case Gesture::SwipeUp:
        return std::make_shared<ui::SwipeGestureRecognizer>(std::move(action), ui::SwipeDirection::Up);
    case Gesture::SwipeDown:
        return std::make_shared<ui::SwipeGestureRecognizer>(std::move(action), ui::SwipeDirection::Down);
    case Gesture::SwipeLeft:
        return std::make_shared<ui::SwipeGestureRecognizer>(std::move(action), ui::SwipeDirection::Left);
    case Gesture::SwipeRight:
        return std::make_shared<ui::SwipeGestureRecognizer>(std::move(action), ui::SwipeDirection::Right);
    default: return nullptr;
    }
}

// Discrete recognisers act when they recognise; a long press when it begins
// and when it ends, since its handler clears its once-per-press flag at the end.
bool shouldAct(const GestureBinding& row, ui::GestureState state) {
    if (row.gesture == Gesture::LongPress) return state == ui::GestureState::Began || state == ui::GestureState::Ended;
    // Lets movement through as well, so a handler can follow the finger during the press.
    if (row.gesture == Gesture::LongPressEveryReport)
        return state == ui::GestureState::Began || state == ui::GestureState::Changed ||
               state == ui::GestureState::Ended;
    return state == ui::kGestureRecognized;
}

}  // namespace

void bindGestures(app::ViewController& controller, ui::View& view, const std::string& control) {
    bindGestures(controller, view, control, gestureBindingsOf(control), &gestureHandler);
}

// The closures keep the raw controller pointer and the handler pointer, so the controller and
// whatever `lookup` points into must outlive the view's actions. gestureHandler meets this with a
// static table.
void bindGestures(app::ViewController& controller, ui::View& view, const std::string& control,
                  const std::vector<GestureBinding>& rows, HandlerLookup lookup) {
    std::map<int, std::shared_ptr<ui::GestureRecognizer>> tapsByCount;
    std::vector<std::pair<std::shared_ptr<ui::GestureRecognizer>, int>> waits;
    for (const GestureBinding& row : rows) {
        const HandlerCall* handler = lookup(row.handler);
        if (!handler) {
            fnd::log("no handler " + row.handler + " for " + control);
            continue;
        }
        app::ViewController* c = &controller;
        if (row.gesture == Gesture::TouchUpInside || row.gesture == Gesture::AllEvents ||
            row.gesture == Gesture::ValueChanged) {
            // Control events need a ui::Control; for a plain view such a row is dropped without a
            // log line.
            auto* button = dynamic_cast<ui::Control*>(&view);
            if (!button) continue;
            const ui::ControlEvents events = row.gesture == Gesture::TouchUpInside ? ui::ControlEvents::TouchUpInside
                                             : row.gesture == Gesture::AllEvents   ? ui::ControlEvents::AllEvents
                                                                                   : ui::ControlEvents::ValueChanged;
            button->addTarget(events, [c, handler](ui::Control& sender, const ui::Event& event) {
                (*handler)(*c, Sender{nullptr, &sender, &event});
            });
            continue;
        }
        // The row is captured by value because the rows may be a temporary list that is gone once
        // binding ends.
        auto recognizer = makeRecognizer(row, [c, handler, row](ui::GestureRecognizer& sender) {
            if (shouldAct(row, sender.state())) (*handler)(*c, Sender{&sender, nullptr, nullptr});
        });
        if (!recognizer) continue;
        // If two rows have the same tap count, the later one is the one others wait for.
        if (row.gesture == Gesture::Tap) tapsByCount[row.taps] = recognizer;
        if (row.waitsForTaps > 0) waits.emplace_back(recognizer, row.waitsForTaps);
        view.addGestureRecognizer(recognizer);
    }
    // Runs after the loop because a row may wait for one further down: the trigger's double tap
    // waits for the triple tap listed after it. A count with no recogniser, perhaps because its
    // handler was not found, adds no wait.
    for (auto& [recognizer, taps] : waits) {
        if (auto other = tapsByCount.find(taps); other != tapsByCount.end())
            recognizer->requireGestureRecognizerToFail(other->second);
    }
}

}  // namespace screen
