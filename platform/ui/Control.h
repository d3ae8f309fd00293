#pragma once
// Controls: views that track a touch themselves and send actions for control
// events to their targets. Targets are callbacks that receive the sender (and,
// if they ask, the event with its touch and phase).

#include <functional>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

enum class ControlEvents : unsigned {
    None = 0,
    TouchDown = 1u << 0,
    TouchDragInside = 1u << 2,
    TouchDragOutside = 1u << 3,
    TouchUpInside = 1u << 6,
    TouchUpOutside = 1u << 7,
    TouchCancel = 1u << 8,
    ValueChanged = 1u << 12,
    AllTouchEvents = 0x0FFFu,
    AllEvents = 0xFFFFFFFFu,
};
constexpr ControlEvents operator|(ControlEvents a, ControlEvents b) {
    return static_cast<ControlEvents>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool any(ControlEvents a, ControlEvents b) {
    return (static_cast<unsigned>(a) & static_cast<unsigned>(b)) != 0;
}

// States that per-state values (titles, images) are kept for. Values of a
// state that has none fall back to Normal.
enum class ControlState : unsigned { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };
constexpr ControlState operator|(ControlState a, ControlState b) {
    return static_cast<ControlState>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool has(ControlState s, ControlState flag) {
    return (static_cast<unsigned>(s) & static_cast<unsigned>(flag)) != 0;
}

// How a control places its content (a button's image and title).
enum class ContentAlignment { Center, Fill };

class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;
    using EventAction = std::function<void(Control& sender, const Event& event)>;

    explicit Control(const Rect& frame = Rect()) : View(frame) {}

    void addTarget(ControlEvents events, Action action);
    void addTarget(ControlEvents events, EventAction action);
    void removeAllTargets() { targets_.clear(); }
    // Calls the targets of these events, in the order they were added.
    void sendActions(ControlEvents events, const Event& event);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    ControlState state() const;

    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    ContentAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
    void setContentHorizontalAlignment(ContentAlignment a) {
        horizontalAlignment_ = a;
        setNeedsLayout();
    }
    ContentAlignment contentVerticalAlignment() const { return verticalAlignment_; }
    void setContentVerticalAlignment(ContentAlignment a) {
        verticalAlignment_ = a;
        setNeedsLayout();
    }

    void touchBegan(const Touch& touch, const Event& event) override;
    void touchMoved(const Touch& touch, const Event& event) override;
    void touchEnded(const Touch& touch, const Event& event) override;
    void touchCancelled(const Touch& touch, const Event& event) override;

protected:
    // Tracking hooks, in the control's coordinates. beginTracking refuses a
    // touch by returning false (a slider touched beside its thumb).
    virtual bool beginTracking(Point, const Event&) { return true; }
    virtual void continueTracking(Point, const Event&) {}
    virtual void endTracking(Point, const Event&) {}
    virtual void cancelTracking(const Event&) {}
    // A change of the state (selected, highlighted, enabled).
    virtual void stateDidChange() {}

private:
    struct Target {
        ControlEvents events;
        EventAction action;
    };
    std::vector<Target> targets_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    int trackedTouch_ = -1;
    ContentAlignment horizontalAlignment_ = ContentAlignment::Center;
    ContentAlignment verticalAlignment_ = ContentAlignment::Center;
};

}  // namespace ui
