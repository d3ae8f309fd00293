#pragma once
// The recognisers a control carries, in the terms of the gesture tables, for
// tests that check a built control against its table rows.

#include <utility>
#include <vector>

#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "screen/GestureBindings.h"

namespace screentest {

// (gesture, taps) in the order the recognisers were added.
inline std::vector<std::pair<screen::Gesture, int>> recognizersOf(const ui::View& view) {
    using screen::Gesture;
    std::vector<std::pair<Gesture, int>> kinds;
    for (const auto& r : view.gestureRecognizers()) {
        if (auto* tap = dynamic_cast<const ui::TapGestureRecognizer*>(r.get()))
            kinds.emplace_back(Gesture::Tap, tap->numberOfTapsRequired());
        else if (dynamic_cast<const ui::LongPressGestureRecognizer*>(r.get()))
            kinds.emplace_back(Gesture::LongPress, 0);
        else if (auto* swipe = dynamic_cast<const ui::SwipeGestureRecognizer*>(r.get())) {
            switch (swipe->direction()) {
            case ui::SwipeDirection::Up: kinds.emplace_back(Gesture::SwipeUp, 0); break;
            case ui::SwipeDirection::Down: kinds.emplace_back(Gesture::SwipeDown, 0); break;
            case ui::SwipeDirection::Left: kinds.emplace_back(Gesture::SwipeLeft, 0); break;
            case ui::SwipeDirection::Right: kinds.emplace_back(Gesture::SwipeRight, 0); break;
            }
        }
    }
    return kinds;
}

}  // namespace screentest
