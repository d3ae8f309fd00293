/*
 * Turns a kind name into a haptic pattern and plays it. The name is looked up in a fixed table,
 * and the controller's method switches on the resulting pattern to create the matching generator
 * and fire it. The lookup has no failure result, so a misspelt kind is still felt, as the
 * selection tick.
 */
#include "interaction/HapticFeedback.h"

#include <array>
#include <utility>

#include "app/ViewController.h"
#include "platform/device/Haptics.h"

namespace interaction {

HapticPattern hapticPatternForKind(std::string_view kind) {
    // The count is fixed by hand. With an entry removed and 7 kept, the last slot would hold an
    // empty name paired with Selection, the enum's zero value.
    static constexpr std::array<std::pair<std::string_view, HapticPattern>, 7> kinds{{
        {"select", HapticPattern::Selection},
        {"heavy impact", HapticPattern::HeavyImpact},
        {"medium impact", HapticPattern::MediumImpact},
        {"light impact", HapticPattern::LightImpact},
        {"success", HapticPattern::Success},
        {"warning", HapticPattern::Warning},
        {"error", HapticPattern::Error},
    }};
    for (const auto& [name, pattern] : kinds)
        if (name == kind) return pattern;
    return HapticPattern::Selection;
}

}  // namespace interaction

namespace app {

// A new generator for every call, played once and let go: nothing is kept between calls.
void ViewController::hapticFeedback(const std::string& kind) {
    using interaction::HapticPattern;
    // There is no default case: a pattern added to the enum stays silent until it gets a case
    // here.
    switch (interaction::hapticPatternForKind(kind)) {
    case HapticPattern::Selection: dev::SelectionFeedbackGenerator().selectionChanged(); break;
    case HapticPattern::HeavyImpact: dev::ImpactFeedbackGenerator(dev::ImpactStyle::Heavy).impactOccurred(); break;
    case HapticPattern::MediumImpact: dev::ImpactFeedbackGenerator(dev::ImpactStyle::Medium).impactOccurred(); break;
    case HapticPattern::LightImpact: dev::ImpactFeedbackGenerator(dev::ImpactStyle::Light).impactOccurred(); break;
    case HapticPattern::Success:
        dev::NotificationFeedbackGenerator().notificationOccurred(dev::NotificationFeedbackType::Success);
        break;
    case HapticPattern::Warning:
        dev::NotificationFeedbackGenerator().notificationOccurred(dev::NotificationFeedbackType::Warning);
        break;
    case HapticPattern::Error:
        dev::NotificationFeedbackGenerator().notificationOccurred(dev::NotificationFeedbackType::Error);
        break;
    }
}

}  // namespace app
