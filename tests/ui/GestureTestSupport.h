#pragma once
// The gesture tests' window: recognisers that note what they heard by name,
// and a button wired like the camera's trigger.

#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui::testing {

using Heard = std::vector<std::string>;

class GestureTest : public WindowTest {
protected:
    std::shared_ptr<TapGestureRecognizer> taps(View& v, int n, const std::string& name) {
        auto r = std::make_shared<TapGestureRecognizer>([this, name](GestureRecognizer&) { heard.push_back(name); }, n);
        v.addGestureRecognizer(r);
        return r;
    }
    std::shared_ptr<LongPressGestureRecognizer> longPress(View& v) {
        auto r = std::make_shared<LongPressGestureRecognizer>([this](GestureRecognizer& g) {
            if (g.state() == GestureState::Began) heard.push_back("long began");
            if (g.state() == GestureState::Ended) heard.push_back("long ended");
            if (g.state() == GestureState::Cancelled) heard.push_back("long cancelled");
        });
        v.addGestureRecognizer(r);
        return r;
    }
    std::shared_ptr<SwipeGestureRecognizer> swipe(View& v, SwipeDirection d, const std::string& name) {
        auto r =
            std::make_shared<SwipeGestureRecognizer>([this, name](GestureRecognizer&) { heard.push_back(name); }, d);
        v.addGestureRecognizer(r);
        return r;
    }
    // A button wired like the trigger: a touch-up action, a long press, two taps
    // that wait for three, three taps, and swipes.
    std::shared_ptr<Button> trigger() {
        auto b = add<Button>(Rect(100, 100, 130, 130));
        b->addTarget(ControlEvents::TouchUpInside, [this](Control&) { heard.push_back("touch up"); });
        b->addTarget(ControlEvents::TouchCancel, [this](Control&) { heard.push_back("touch cancelled"); });
        longPress(*b);
        auto two = taps(*b, 2, "double");
        auto three = taps(*b, 3, "triple");
        two->requireGestureRecognizerToFail(three);
        swipe(*b, SwipeDirection::Up, "swipe up");
        swipe(*b, SwipeDirection::Left, "swipe left");
        return b;
    }
};

}  // namespace ui::testing
